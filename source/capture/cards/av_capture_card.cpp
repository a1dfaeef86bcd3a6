#include "capture/cards/av_capture_card.h"

#include <algorithm>
#include <new>

#include "capture/cards/no_signal.h"

namespace vantu {

struct CAVCaptureCard::Params
{
    uint32_t ulType;
    uint32_t ulNoSignalWord;
    uint32_t ulVendor;
    uint32_t ulProduct;
};

std::unique_ptr<CCaptureCard> CAVCaptureCard::Create(GContent& content, CaptureCardSink* pSink, uint32_t ulType)
{
    std::unique_ptr<CAVCaptureCard> pCard(new (std::nothrow) CAVCaptureCard(content, pSink));
    return pCard && pCard->Init(ulType) ? std::move(pCard) : nullptr;
}

bool CAVCaptureCard::Init(uint32_t ulType)
{
    // The DirectShow card's own picture without an input is made of this word; the other's is black.
    constexpr uint32_t kDirectShowCardNoSignalWord = 0x20202020;
    static constexpr Params kCards[] = {
        {kSdkCard, kBlackYuy2Word, kSdkCardVendor, kSdkCardProduct},
        {kDirectShowCard, kDirectShowCardNoSignalWord, kDirectShowCardVendor, kDirectShowCardProduct}};
    TraceObj(kTraceInfo, this, "CAVCaptureCard::Init");
    m_pParams = std::ranges::find(kCards, ulType, &Params::ulType);
    if (m_pParams == std::end(kCards)) {
        TraceObj(kTraceError, this, "Can't find %d card's params", ulType);
        return false;
    }
    if (!m_engine)
        return false;
    m_pDevice = GetVideoCapDevice();
    TraceObj(kTraceInfo, this, "CAVCaptureCard::Init CapCard's num = %d", DeviceVideoCount());
    return true;
}

CAVCaptureCard::~CAVCaptureCard()
{
    TraceObj(kTraceInfo, this, "CAVCaptureCard::UnInit");
    StopCapture(false);
}

RefPtr<IVideoCapDevice> CAVCaptureCard::GetVideoCapDevice() const
{
    RefPtr<IVideoCapDeviceMaker> pMaker;
    if (Failed(m_engine.Content().CreateVideoCapDeviceMaker(pMaker.Put()))) {
        TraceObj(kTraceError, this, "CAVCaptureCard::GetVideoCapDevice CreateVideoCapDeviceMaker failed");
        return nullptr;
    }
    RefPtr<IVideoCapDevice> pDevice;
    for (uint32_t ulIndex = 0; Succeeded(pMaker->GetDevice(ulIndex, pDevice.Put())); ++ulIndex) {
        uint32_t ulVendor = 0;
        uint32_t ulProduct = 0;
        if (Succeeded(pDevice->GetUsbVidPid(&ulVendor, &ulProduct)) && ulVendor == m_pParams->ulVendor &&
            ulProduct == m_pParams->ulProduct)
            return pDevice;
    }
    return nullptr;
}

int CAVCaptureCard::StartCapture()
{
    TraceObj(kTraceInfo, this, "CAVCaptureCard::StartCapture");
    const int nResult = m_pDevice && !m_pCapturer && StartCapturer() ? 0 : -1;
    if (nResult == 0)
        BeginPictures();
    TraceObj(kTraceInfo, this, "CAVCaptureCard::StartCapture retVal = %d", nResult);
    return nResult;
}

bool CAVCaptureCard::StartCapturer()
{
    constexpr VideoFormat kFormat{vtYUY2, kWidth, kHeight};
    constexpr float kFramesPerSecond = 30;
    const auto check = [this](KvResult result, const char* szFailure) {
        if (Failed(result))
            TraceObj(kTraceError, this, "CAVCaptureCard::StartCapture %s", szFailure);
        return Succeeded(result);
    };
    RefPtr<IVideoInput> pInput;
    return check(m_engine.Content().CreateVideoCapturer(m_pDevice.Get(), &kFormat, kFramesPerSecond, nullptr,
                                                        m_pCapturer.Put()),
                 "CreateVideoCapturer failed") &&
           check(m_engine.Content().CreateVideoDataGrabber(this, m_pVideoGrabber.Put()),
                 "CreateVideoDataGrabber failed") &&
           check(QueryInto(m_pVideoGrabber, pInput), "m_pVideoGrabber->QueryInterface failed") &&
           check(m_pCapturer->ConnectInput(pInput.Get()), "ConnectInput failed") &&
           check(m_pCapturer->Start(), "start failed");
}

void CAVCaptureCard::StopCapture(bool bDeviceRemoved)
{
    TraceObj(kTraceInfo, this, "CAVCaptureCard::StopCapture bDeviceRemoved = %d", bDeviceRemoved);
    if (m_pCapturer) {
        (void)m_pCapturer->Stop();            // stopping goes on whatever it answers
        (void)m_pCapturer->DisconnectInput(); // it always succeeds
    }
    m_pVideoGrabber.Reset();
    m_pCapturer.Reset();
    if (bDeviceRemoved)
        m_pDevice.Reset();
    EndPictures("StopCapture::StopDevice inactive");
}

KvResult CAVCaptureCard::OnVideoDataCB(const uint8_t* pData, uint32_t, const VideoFormat* pFormat, const VideoRegion*,
                                       uint32_t, uint32_t, const VideoFrameExtraInfo*)
{
    if (*pFormat != VideoFormat{vtYUY2, kWidth, kHeight}) {
        TraceObj(kTraceError, this, "CAVCaptureCard::OnVideoDataCB format isn't right w = %d, h = %d, vt = %d",
                 pFormat->ulWidth, pFormat->ulHeight, pFormat->videotype);
        return kFailed;
    }
    OnPicture(pData, kLineBytes);
    return kOk;
}

bool CAVCaptureCard::IsNoSignalPicture(const PictureView& picture) const
{
    return IsBlank(picture, m_pParams->ulNoSignalWord);
}

} // namespace vantu
