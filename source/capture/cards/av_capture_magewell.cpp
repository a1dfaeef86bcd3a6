#include "capture/cards/av_capture_magewell.h"

#include <new>
#include <utility>

#include "capture/cards/no_signal.h"
#include "capture/device/device_path.h"
#include "core/os/windows/text.h"

namespace vantu {
namespace {

constexpr std::wstring_view kVendorMark = L"vid_2935";
constexpr std::wstring_view kBlackModelMark = L"pid_0001";

constexpr int32_t kFrameDuration = 330'000; // in 100 ns
constexpr CaptureCardAudioFormat kAudioFormat{48'000, 2, 2};
constexpr int32_t kAudioFrameBytes = 1920;
constexpr int32_t kAudioFrameCount = 10;

} // namespace

struct AVCaptureMagewell::Medium
{
    int32_t (*count)();
    bool (*getInfo)(int32_t, XisCaptureInfo*);
    XisCapture* (*open)(const wchar_t*);
    bool (*setFormat)(XisCapture*);
    bool (*setCallback)(XisCapture*, void* pContext);
    bool (*start)(XisCapture*);
    void (*stop)(XisCapture*);
    void (*close)(XisCapture*);
};

const AVCaptureMagewell::Medium AVCaptureMagewell::kVideo{
    XIS_GetVideoCaptureCount,
    XIS_GetVideoCaptureInfo,
    XIS_OpenVideoCapture,
    [](XisCapture* hDevice) {
        (void)XIS_SetVideoCaptureBuffering(hDevice, 0); // its result is not checked
        return XIS_SetVideoCaptureFormat(hDevice, kXisYuy2, kWidth, kHeight, kFrameDuration);
    },
    [](XisCapture* hDevice, void* pContext) { return XIS_SetVideoCaptureCallbackEx(hDevice, OnVideo, pContext, 0); },
    XIS_StartVideoCapture,
    XIS_StopVideoCapture,
    XIS_CloseVideoCapture,
};

const AVCaptureMagewell::Medium AVCaptureMagewell::kAudio{
    XIS_GetAudioCaptureCount,
    XIS_GetAudioCaptureInfoEx,
    XIS_OpenAudioCaptureEx,
    [](XisCapture* hDevice) {
        return XIS_SetAudioCaptureFormat(hDevice, kAudioFormat.ulSampleRate, kAudioFormat.ulChannels, kAudioFrameBytes,
                                         kAudioFrameCount);
    },
    [](XisCapture* hDevice, void* pContext) { return XIS_SetAudioCaptureCallbackEx(hDevice, OnAudio, pContext); },
    XIS_StartAudioCapture,
    XIS_StopAudioCapture,
    XIS_CloseAudioCapture,
};

std::unique_ptr<CCaptureCard> AVCaptureMagewell::Create(GContent& content, CaptureCardSink* pSink)
{
    std::unique_ptr<AVCaptureMagewell> pCard(new (std::nothrow) AVCaptureMagewell(content, pSink));
    return pCard && pCard->Init() ? std::move(pCard) : nullptr;
}

bool AVCaptureMagewell::Init()
{
    TraceObj(kTraceInfo, this, "AVCaptureMagewell::Init = 0x%x", TraceAddress(m_pSink));
    m_bHaveMagewell = m_engine && XIS_Initialize();
    TraceObj(kTraceInfo, this, "AVCaptureMagewell::Init returnVal = %d, m_bHaveMagewell = %d", m_bHaveMagewell ? 0 : -1,
             m_bHaveMagewell);
    return m_bHaveMagewell;
}

AVCaptureMagewell::~AVCaptureMagewell()
{
    TraceObj(kTraceInfo, this, "AVCaptureMagewell::UnInit");
    CloseMedium(kAudio, m_hAudioDevice);
    CloseMedium(kVideo, m_hVideoDevice);
    if (m_bHaveMagewell)
        (void)XIS_Uninitialize(); // teardown goes on whatever it answers
}

int AVCaptureMagewell::DeviceVideoCount()
{
    return CountDevices(kVideo, "DeviceVideoCount");
}

int AVCaptureMagewell::DeviceAudioCount()
{
    return CountDevices(kAudio, "DeviceAudioCount");
}

int AVCaptureMagewell::CountDevices(const Medium& medium, const char* szOperation) const
{
    const StartResult result = FindDevice(medium, szOperation).result;
    TraceObj(kTraceInfo, this, "AVCaptureMagewell::%s stateVal = %d", szOperation, result);
    return result == kStarted ? 1 : 0;
}

AVCaptureMagewell::Search AVCaptureMagewell::FindDevice(const Medium& medium, const char* szOperation) const
{
    const int32_t lCount = medium.count();
    for (int32_t lIndex = 0; lIndex < lCount; ++lIndex) {
        XisCaptureInfo info{};
        if (!medium.getInfo(lIndex, &info))
            continue;
        TraceObj(kTraceInfo, this, "AVCaptureMagewell::%s szID = %s", szOperation, ToUtf8(info.szDShowID).c_str());
        if (Contains(info.szDShowID, kVendorMark))
            return {kStarted, info.szDShowID};
    }
    return {lCount > 0 ? kNoMatchingDevice : kNoDevice};
}

int AVCaptureMagewell::StartCapture()
{
    TraceObj(kTraceInfo, this, "AVCaptureMagewell::StartCapture");
    CloseMedium(kVideo, m_hVideoDevice);
    const Search video = FindDevice(kVideo, "StartCapture");
    m_bBlackWithoutSignal = Contains(video.strId, kBlackModelMark);
    const StartResult videoResult = StartMedium(kVideo, video, m_hVideoDevice);

    int nTraced = videoResult;
    if (videoResult == kStarted) {
        CloseMedium(kAudio, m_hAudioDevice);
        TraceObj(kTraceInfo, this, "AVCaptureMagewell::StartCapture cAudioCaptures = %d", kAudio.count());
        if (const StartResult audioResult = StartMedium(kAudio, FindDevice(kAudio, "StartCapture"), m_hAudioDevice);
            audioResult != kStarted)
            nTraced = kStartFailed + audioResult;
        BeginPictures();
    }
    TraceObj(kTraceInfo, this, "AVCaptureMagewell::StartCapture returnVal = %d", nTraced);
    return videoResult;
}

AVCaptureMagewell::StartResult AVCaptureMagewell::StartMedium(const Medium& medium, const Search& device,
                                                              XisCapture*& hDevice)
{
    if (device.result != kStarted)
        return device.result;
    hDevice = medium.open(device.strId.c_str());
    if (!hDevice)
        return kOpenFailed;
    if (!medium.setFormat(hDevice))
        return kFormatRefused;
    if (!medium.setCallback(hDevice, this))
        return kCallbackRefused;
    return medium.start(hDevice) ? kStarted : kStartFailed;
}

void AVCaptureMagewell::CloseMedium(const Medium& medium, XisCapture*& hDevice)
{
    if (!hDevice)
        return;
    medium.stop(hDevice);
    medium.close(std::exchange(hDevice, nullptr));
}

// The handles of a card that has gone are closed by the next start, or at the end.
void AVCaptureMagewell::StopCapture(bool bDeviceRemoved)
{
    TraceObj(kTraceInfo, this,
             "AVCaptureMagewell::StopCapture, m_hProperty = 0x0, m_hAudioDevice = 0x%x, m_hVideoDevice = 0x%x, "
             "bDeviceRemoved = %d",
             TraceAddress(m_hAudioDevice), TraceAddress(m_hVideoDevice), bDeviceRemoved);
    if (!bDeviceRemoved) {
        CloseMedium(kAudio, m_hAudioDevice);
        CloseMedium(kVideo, m_hVideoDevice);
    }
    EndPictures("AVCaptureMagewell::StopDevice inactive");
    TraceObj(kTraceInfo, this, "AVCaptureMagewell::StopCapture, end");
}

void AVCaptureMagewell::OnVideo(const uint8_t* pPicture, int32_t lPitch, void* pContext)
{
    if (pPicture && lPitch >= kLineBytes)
        static_cast<AVCaptureMagewell*>(pContext)->OnPicture(pPicture, lPitch);
}

void AVCaptureMagewell::OnAudio(const uint8_t* pSamples, int32_t lLength, void* pContext)
{
    const auto& card = *static_cast<AVCaptureMagewell*>(pContext);
    if (card.HasSignal() && card.m_pSink && lLength > 0)
        card.m_pSink->OnAudioData(pSamples, static_cast<uint32_t>(lLength), &kAudioFormat, sizeof(kAudioFormat));
}

bool AVCaptureMagewell::IsNoSignalPicture(const PictureView& picture) const
{
    return m_bBlackWithoutSignal ? IsBlank(picture, kBlackYuy2Word) : ShowsColourBars(picture);
}

} // namespace vantu
