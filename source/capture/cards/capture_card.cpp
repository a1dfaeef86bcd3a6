#include "capture/cards/capture_card.h"

namespace vantu {
namespace {

// A card needs about a second to lock on to its input.
constexpr uint32_t kStartUpPictures = 31;
// The state is decided once for each window of pictures. It takes half of one to gain the signal, and all to lose it.
constexpr uint32_t kWindowPictures = 10;
constexpr uint32_t kRealPicturesForSignal = 5;

} // namespace

void CCaptureCard::BeginPictures()
{
    const CAutoLock lock(m_csPictures);
    m_bCapturing = true;
    m_ulPicturesToSkip = kStartUpPictures;
    m_ulInWindow = m_ulRealInWindow = 0;
}

void CCaptureCard::EndPictures(const char* szInactiveTrace)
{
    const CAutoLock lock(m_csPictures);
    m_bCapturing = false;
    if (!m_bActive.exchange(false))
        return;
    TraceObj(kTraceInfo, this, "%s", szInactiveTrace);
    if (m_pSink)
        m_pSink->OnVOPABOXASSourceChange(kCardNoSignal);
}

void CCaptureCard::OnPicture(const uint8_t* pYuy2, int32_t lPitch)
{
    const CAutoLock lock(m_csPictures);
    if (!m_bCapturing)
        return;
    if (m_ulPicturesToSkip > 0) {
        --m_ulPicturesToSkip;
        return;
    }
    const PictureView picture = PictureView::Packed(ColorSpace::kYUYV, pYuy2, lPitch, kWidth, kHeight);
    const bool bReal = !IsNoSignalPicture(picture);
    CountPicture(bReal);
    if (bReal && m_bActive && m_pSink)
        Deliver(picture);
}

void CCaptureCard::CountPicture(bool bReal)
{
    m_ulRealInWindow += bReal;
    if (++m_ulInWindow < kWindowPictures)
        return;
    if (m_bActive ? m_ulRealInWindow == 0 : m_ulRealInWindow >= kRealPicturesForSignal)
        ChangeState(!m_bActive);
    m_ulInWindow = m_ulRealInWindow = 0;
}

void CCaptureCard::ChangeState(bool bActive)
{
    m_bActive = bActive;
    TraceObj(kTraceInfo, this, "%s::OnVOPABOXASSourceChange %s Sink = 0x%x", m_szClass, bActive ? "Active" : "Inactive",
             TraceAddress(m_pSink));
    if (m_pSink)
        m_pSink->OnVOPABOXASSourceChange(bActive ? kCardSignalPresent : kCardNoSignal);
}

void CCaptureCard::Deliver(const PictureView& picture)
{
    constexpr uint32_t kI420Size = kWidth * kHeight * 3 / 2;
    if (!m_converted.Reallocate(kI420Size)) {
        CallSite(this, m_szClass, "VideoCaptureCallbackInternal").Error("out of memory! wantsize = %u.", kI420Size);
        return;
    }
    if (!m_process.ColorSpaceCvt(picture,
                                 PictureView::Contiguous(ColorSpace::kI420, m_converted.Data(), kWidth, kHeight))) {
        TraceObj(kTraceError, this, "%s::VideoCaptureCallbackInternal CVideoProcess::ColorSpaceCvt_YUYV_2_I420 failed!",
                 m_szClass);
        return;
    }
    m_pSink->OnVideoFrame(m_converted.Data(), kI420Size, kWidth, kHeight);
}

} // namespace vantu
