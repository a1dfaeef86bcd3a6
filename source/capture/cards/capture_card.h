#pragma once

#include <atomic>

#include "capture/call_site.h"
#include "capture/cards/engine_hold.h"
#include "core/memory/aligned_mem.h"
#include "core/os/lock.h"
#include "vantu/share_box.h"
#include "video/video_process.h"

namespace vantu {

// The numbers are also bits of the share box's mask of usable kinds.
enum CaptureCardType : uint32_t
{
    kNoCard = 0,
    kSdkCard = 2,        // AVCaptureMagewell
    kDirectShowCard = 4, // CAVCaptureCard
};

inline constexpr uint16_t kSdkCardVendor = 0x2935;
inline constexpr uint16_t kSdkCardProduct = 0x0001;
inline constexpr uint16_t kDirectShowCardVendor = 0x2997;
inline constexpr uint16_t kDirectShowCardProduct = 0x0004;

// What both kinds of card do with their YUY2 pictures: decide whether there is a signal, tell the sink when that
// changes, and hand it I420 while there is one. The creator starts and stops; pictures come on the card's thread.
class CCaptureCard
{
public:
    CCaptureCard(const CCaptureCard&) = delete;
    CCaptureCard& operator=(const CCaptureCard&) = delete;
    virtual ~CCaptureCard() = default;

    // Both 0 or 1. A kind of card that never has audio waits for none, and counts it as present.
    virtual int DeviceVideoCount() = 0;
    virtual int DeviceAudioCount() { return 1; }

    // 0, or a negative number that tells which step failed.
    virtual int StartCapture() = 0;
    virtual void StopCapture(bool bDeviceRemoved) = 0;

protected:
    static constexpr uint32_t kWidth = 1920;
    static constexpr uint32_t kHeight = 1080;
    static constexpr int32_t kLineBytes = kWidth * 2;

    CCaptureCard(const char* szClass, GContent& content, CaptureCardSink* pSink)
        : m_engine(content), m_pSink(pSink), m_szClass(szClass)
    {}

    void BeginPictures();
    // Once it has returned the sink gets no more pictures; it has been told if there was a signal.
    void EndPictures(const char* szInactiveTrace);
    void OnPicture(const uint8_t* pYuy2, int32_t lPitch);
    bool HasSignal() const { return m_bActive; }

    virtual bool IsNoSignalPicture(const PictureView& picture) const = 0;

    const CEngineHold m_engine;
    CaptureCardSink* const m_pSink;

private:
    void CountPicture(bool bReal) VANTU_REQUIRES(m_csPictures);
    void ChangeState(bool bActive) VANTU_REQUIRES(m_csPictures);
    void Deliver(const PictureView& picture) VANTU_REQUIRES(m_csPictures);

    const char* const m_szClass;

    CCriticalSection m_csPictures; // guards what follows, and is held while the sink has a picture
    bool m_bCapturing VANTU_GUARDED_BY(m_csPictures) = false;
    std::atomic<bool> m_bActive = false; // the audio thread reads it without the lock
    uint32_t m_ulPicturesToSkip VANTU_GUARDED_BY(m_csPictures) = 0;
    uint32_t m_ulInWindow VANTU_GUARDED_BY(m_csPictures) = 0;
    uint32_t m_ulRealInWindow VANTU_GUARDED_BY(m_csPictures) = 0;
    CVideoProcess m_process VANTU_GUARDED_BY(m_csPictures);
    CHeapMem m_converted VANTU_GUARDED_BY(m_csPictures);
};

} // namespace vantu
