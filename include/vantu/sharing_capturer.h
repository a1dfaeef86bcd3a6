// The source of a share: a screen, a window, a process, the host's own frames or a mirroring device.
// GContent::CreateASCapturer creates it; its flag asks for translucent windows to be captured too. Besides the
// interfaces here it answers IASAnnoter and IASCapturer_MirrorServer. All operations may be called on any thread.
#pragma once

#include "vantu/sharing_annotation.h"
#include "vantu/sharing_data.h"
#include "vantu/sharing_mirror_server.h"

namespace vantu {

// Further results of IASCapturer::Start.
constexpr KvResult kCaptureLibraryError = static_cast<KvResult>(0x80010001);
constexpr KvResult kCaptureInvalidRole = static_cast<KvResult>(0x80010002);
constexpr KvResult kCaptureHostCallFailed = static_cast<KvResult>(0x80010003);

enum ASShareType : uint32_t
{
    kShareDevice = 0,
    kShareWindow = 1, // What other windows cover is blanked.
    kShareFrame = 2,
    kShareProcess = 3,      // The whole desktop, with all but the process's windows blanked.
    kShareData = 4,         // Frames fed through IASCapturer_ExternalSource.
    kShareWifiDevice = 5,   // Through a mirroring server of the library's own; the host must not have created one.
    kShareWifiDeviceHx = 6, // Through the server of IASCapturer_MirrorServer.
    kShareWiredDevice = 7,
};

struct ASShareInfo
{
    struct Process
    {
        uint32_t ulPid;
        uint32_t active_window; // Not 0: only its active window.
    };

    uint32_t st; // ASShareType
    union
    {
        const char* device; // A monitor's device name, such as \\.\DISPLAY1, in the thread's code page.
        WindowHandle window;
        ASRgn rgnFrame; // In screen pixels.
        Process proc;
    };
};

enum ASFilterMode : uint32_t
{
    kFilterAdd = 0,
    kFilterRemove = 1,
};

enum ASFilterType : uint32_t
{
    kFilterWindow = 0,  // The object is a window handle.
    kFilterProcess = 1, // The object is a process id.
};

// What keeps the shared content from being seen whole.
enum ASSourceFlags : uint32_t
{
    kSourceMinimised = 1,
    kSourceCovered = 2,
    kSourceHidden = 4,
    kSourceOffScreen = 8,
    kSourceHung = 16,
    kSourceFiltered = 32,
};

// Called on a thread of the library, without a lock; it may call the capturer, but not release it.
class IASCapturerObserver_RealTime
{
public:
    // Follows each Start. From then on a control player can be created.
    virtual KvResult OnInitCapturer(uint32_t bSucceed) = 0;
    // 1 capture has started, 0 it has stopped.
    virtual KvResult OnSharingMsg251(uint32_t ulState) = 0;
    // The ASSourceFlags that have come to hold; that have ceased to hold.
    virtual KvResult OnSharingMsg253(uint32_t ulFlags) = 0;
    virtual KvResult OnSharingMsg254(uint32_t ulFlags) = 0;
    // The shared window, process or monitor is gone.
    virtual KvResult OnSharingMsg256() = 0;
    // Where the shared area and its monitor lie on the desktop: at the start, and when that changes.
    virtual KvResult OnDeviceInfo(int32_t lX, int32_t lY, uint32_t ulWidth, uint32_t ulHeight,
                                  const ASRgn* prgnMonitor) = 0;
    // The screen cannot be read (ulError 1), with the system's error code.
    virtual KvResult OnSharingMsg259(uint32_t ulError, uint32_t ulCode) = 0;
    virtual KvResult OnSharingMsg261(uint32_t bPaused) = 0;
    // The content has a new size.
    virtual KvResult OnCapturedDataEvent(uint32_t ulWidth, uint32_t ulHeight) = 0;

protected:
    ~IASCapturerObserver_RealTime() = default;
};

// Frames and cursors leave through the IASOutput, on the library's capture thread.
class IASCapturer : public IASOutput
{
public:
    static constexpr InterfaceId<IASCapturer> kIid{"7167BC30-F357-47E8-8EC0-48690E000664"};

    // Before or after Start; a later call switches the source.
    virtual KvResult Share(const ASShareInfo* pInfo) = 0;
    // 1 to 60 frames a second. A still screen goes on delivering frames without changed regions.
    virtual KvResult Start(uint32_t ulUserid, uint32_t ulFramePerSec, bool bPaused) = 0;
    // Waits for a frame that is being delivered.
    virtual KvResult Stop() = 0;
    // Freezes the picture.
    virtual KvResult Pause() = 0;
    // active_win_only narrows a shared process to its active window.
    virtual KvResult Resume(bool active_win_only) = 0;
    // Stops and resumes the delivery of frames; the observer still hears of the source.
    virtual KvResult PauseSupply() = 0;
    virtual KvResult ResumeSupply() = 0;
    virtual KvResult SetFrameRate(uint32_t ulFramePerSec) = 0;
    // Stops reading the source altogether.
    virtual KvResult Suspend(uint8_t bValue) = 0;
    // For moving content: whole frames as I420.
    virtual KvResult SetVideoCapture(uint8_t bSet) = 0;
    // Blanks the objects given to SetFilterObject.
    virtual KvResult EnableFilter(uint8_t bEnable) = 0;
    // Draws a border around the shared area, outside what is captured.
    virtual KvResult EnableBorder(uint8_t bEnable) = 0;
    // An ASFilterMode and an ASFilterType.
    virtual KvResult SetFilterObject(uint32_t mode, uint32_t type, void* obj) = 0;
};

class IASCapturer_Misc : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASCapturer_Misc> kIid{"4A995C17-553C-4F25-B1E0-1C4F1FF904D4"};

    // The next frame counts the region as changed.
    virtual KvResult SetRefreshRect(const ASRgn* prgn) = 0;
};

class IASCapturerWin : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASCapturerWin> kIid{"5A03060A-E4B4-4404-8EB6-209F9FFCD23E"};

    // Switches desktop composition off while the capturer lives, on the systems that allow it.
    virtual KvResult DisableAero(uint8_t bDisable) = 0;
};

// The host's own frames, after Share with kShareData. They are copied, and the newest is delivered at the frame rate.
// RGB frames are cut to an even size and converted to I420; lStride is in bytes, and pData is the top row: the last
// in memory when lStride is negative. kInvalidArgument when ulDataLen does not cover all rows, or the valid region of
// an I420 frame passes its edge; kFailed while no data is shared. Any thread may feed.
class IASCapturer_ExternalSource : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASCapturer_ExternalSource> kIid{"B160F0D7-3170-40B6-B597-F6D183710F13"};

    virtual KvResult FeedASData_I420(const uint8_t* pData, uint32_t ulDataLen, const ASSize* pSize,
                                     const ASRgn* prgnValid) = 0;
    virtual KvResult FeedASData_RGBA8888(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride, const ASSize* pSize,
                                         const ASRgn* prgnValid) = 0;
    virtual KvResult FeedASData_RGB565(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride, const ASSize* pSize,
                                       const ASRgn* prgnValid) = 0;
    virtual KvResult FeedASData_RGBA4444(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride, const ASSize* pSize,
                                         const ASRgn* prgnValid) = 0;
    virtual KvResult FeedASData_BGRA8888(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride, const ASSize* pSize,
                                         const ASRgn* prgnValid) = 0;
};

// Called on a thread of the library, without a lock.
class IASControlPlayerSink
{
public:
    // Text that was copied here while the player was started, for the controlling view's Control_SyncClipboardData.
    virtual KvResult OnControlPlayerEvent(const void* pData, uint32_t ulDataLen) = 0;

protected:
    ~IASControlPlayerSink() = default;
};

// Replays a viewer's mouse and keyboard on what is shared, and on nothing else.
class IASControlPlayer : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASControlPlayer> kIid{"89321F98-1E80-4F08-A8D7-1713FF1545D3"};

    // Fails before the observer's OnInitCapturer, and when there is a player already.
    virtual KvResult CreateControlPlayer(IASControlPlayerSink* pSink) = 0;
    // Waits for the sink's calls that are under way.
    virtual KvResult DestroyControlPlayer() = 0;
    virtual KvResult StartControlPlayer() = 0;
    // Lets go of the keys and buttons that the viewer still holds.
    virtual KvResult StopControlPlayer() = 0;
    // A block from a view's IASControlSink. Fails while the player is stopped.
    virtual KvResult PlaybackControlData(const void* pData, uint32_t ulDataLen) = 0;
};

} // namespace vantu
