// Producers of video that need no camera. Each delivers from a thread of its own.
#pragma once

#include "vantu/base.h"
#include "vantu/video_filters.h"
#include "vantu/video_frame.h"

namespace vantu {

// One picture, copied at creation, as a stream.
class IStillImageSource : public IVideoOutput
{
public:
    static constexpr InterfaceId<IStillImageSource> kIid{"07E9DAF0-B1E5-46F0-8619-661E53072D7A"};

    // The first frame follows after one period. A source created with rate 0 delivers only through OneShot.
    virtual KvResult Start() = 0;
    // Waits for a delivery in progress.
    virtual KvResult Stop() = 0;
    // Delivers the picture once, on the calling thread, whether started or not.
    virtual KvResult OneShot() = 0;
};

// The message laid over a login screen.
enum HBLoginMessage : uint32_t
{
    kLoginNoMessage = 0,
    kLoginPleaseWait = 1,
    kLoginNetworkWebError = 2,
    kLoginMeetingEndedOrUnknown = 3,
    kLoginBridgeNotEnabled = 4,
    kLoginMeetingNotStarted = 5,
    kLoginNetworkZoneError = 6,
    kLoginUpgradeRequired = 7,
    kLoginMeetingFull = 8,
    kLoginMeetingLocked = 9,
    kLoginUnknownMeetingId = 10,
    kLoginNetworkServerError = 11,
    kLoginFreeMeetingEnded = 12,
    kLoginServiceError = 13,
    kLoginServerError = 14,
    kLoginNoFreePort = 15,
    kLoginEncryptionRequired = 16,
};

// The login dialogue of a room system, as BGR24 video at 25 frames per second. Each UI operation replaces the picture.
// Meeting ids, passwords and host keys are decimal digits (the last ones are shown when they do not all fit); a pairing
// code is at most five letters or digits; null counts as empty. Any other text gives kInvalidArgument and leaves the
// picture as it is. msgtype is an HBLoginMessage; an unknown one shows no message. Any thread may call.
class IHBLoginSource : public IVideoOutput
{
public:
    static constexpr InterfaceId<IHBLoginSource> kIid{"16F70C88-33D8-41F0-9AE8-211C0D899575"};

    virtual KvResult Start() = 0;
    // Waits for a delivery in progress.
    virtual KvResult Stop() = 0;
    virtual KvResult UIEnterMeetingID(const char* szMeetingID, const char* szPairingCode, uint32_t msgtype) = 0;
    virtual KvResult UIEnterMeetingIDError(const char* szMeetingID, const char* szPairingCode) = 0;
    virtual KvResult UIEnterPassword(const char* szMeetingID, const char* szPassword, bool bShowPassword,
                                     const char* szPairingCode, uint32_t msgtype) = 0;
    virtual KvResult UIEnterPasswordError(const char* szMeetingID, const char* szPassword, bool bShowPassword,
                                          const char* szPairingCode) = 0;
    virtual KvResult UIEnterHostKey(const char* szMeetingID, const char* szHostKey, const char* szPairingCode) = 0;
    virtual KvResult UIEnterHostKeyError(const char* szMeetingID, const char* szHostKey, const char* szPairingCode) = 0;
};

// The host's decoder of a screen-mirroring stream. It must outlive the source. Anything but kOk is a failure.
class ICastDockVideoPlugin
{
public:
    // Called once each, while the source is created and while it is destroyed.
    virtual KvResult Init() = 0;
    virtual KvResult Uninit() = 0;
    // One fed block, in feeding order, on the source's thread. Frames are to be taken from pAllocator.
    virtual KvResult InputData(const uint8_t* pData, uint32_t ulDataLen, uint32_t ulParam1, uint32_t ulParam2,
                               IVideoFrameAllocator* pAllocator) = 0;
    // Called after each InputData until it gives a null frame. The frame's reference passes to the caller.
    virtual KvResult OutputFrame(IVideoFrame** ppFrame, uint32_t* pulTimestampMs) = 0;
    // A block that was still queued when the source was destroyed.
    virtual KvResult DropData(const uint8_t* pData, uint32_t ulDataLen) = 0;

protected:
    ~ICastDockVideoPlugin() = default;
};

// It must outlive the source.
class ICastDockPlayTimeObserver
{
public:
    // The reference clock's reading for a frame about to be presented; on the source's thread.
    virtual void OnPlayTime(uint32_t ulPlayTimeMs) = 0;

protected:
    ~ICastDockPlayTimeObserver() = default;
};

// Presents the frames of a mirroring stream at their time stamps. A newly connected input gets the last frame at once.
class ICastDockVideoSource : public IVideoTeeOutput
{
public:
    static constexpr InterfaceId<ICastDockVideoSource> kIid{"1B0938AB-8683-4423-9EE4-F99ABF368865"};

    virtual KvResult Run() = 0;
    virtual KvResult Stop() = 0;
    // Copies and queues a block, also before Run. The two values reach the plug-in unchanged.
    virtual KvResult FeedData(const uint8_t* pData, uint32_t ulDataLen, uint32_t ulParam1, uint32_t ulParam2) = 0;
    // Says which time stamp is due now.
    virtual KvResult UpdateRefTimestamp(uint32_t ulRefTimestampMs) = 0;
    // Without a reference, as at first, frames are presented as soon as they are decoded.
    virtual KvResult ClearRefTimestamp() = 0;
};

} // namespace vantu
