// A host as Microsoft's compiler would build it: its layout of classes, its calling convention, a stack that is only
// aligned to 4 bytes, and no run-time library. It calls the 32-bit engine and is called back by it. Without frame
// pointers, one argument too many or too few on either side ends in a crash. The exit status is the line that failed.
#include "vantu/content.h"
#include "vantu/session.h"
#include "vantu/veneer.h"

using namespace vantu;

extern "C" {
__declspec(dllimport) void __stdcall ExitProcess(uint32_t ulStatus);
__declspec(dllimport) void __stdcall Sleep(uint32_t ulMs);

// What the compiler expects of the run-time library.
int _fltused = 0;
int _purecall()
{
    return 0;
}
}

#define REQUIRE(condition) ((condition) ? void() : ExitProcess(__LINE__))

namespace {

constexpr VideoFormat kFormat{vtI420, 320, 180};
constexpr uint8_t kGrey = 0x90;
constexpr uint32_t kSSRC = 0x01020304;
constexpr uint8_t kPayloadType = 96;
constexpr float kFrameRate = 12.5F;

uint8_t g_picture[kFormat.ulWidth * kFormat.ulHeight * 3 / 2];

class CLog final : public ITraceSink
{
public:
    void OnTrace(TraceModule module, TraceLevel, const char* szText, uint32_t ulLength) override
    {
        REQUIRE(szText[ulLength - 1] == '\0');
        bHeardEngine = bHeardEngine || module == kModuleEngine;
    }

    volatile bool bHeardEngine = false;
};

// A component of the host's own, inside the engine's chain.
class CInput final : public IVideoInput
{
public:
    KvResult QueryInterface(const KvIid& iid, void** ppOut) override
    {
        bAskedForGuard = bAskedForGuard || iid == IVideoInputGuard::kIid;
        *ppOut = nullptr;
        return kNoInterface;
    }
    uint32_t AddRef() override { return ++ulRefs; }
    uint32_t Release() override { return --ulRefs; }

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t, const VideoFrameExtraInfo* pExtra) override
    {
        REQUIRE(pExtra->fFrameRate == kFrameRate && pExtra->ulFlags == kFrameSharingContent);
        return pFrame->GetVideoFormat(&format);
    }

    uint32_t ulRefs = 1;
    bool bAskedForGuard = false;
    VideoFormat format{};
};

// Loops an engine's packets into another's receive channel.
class CSink final : public VideoEngine2Sink
{
public:
    KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) override
    {
        REQUIRE(ulSSRC == kSSRC);
        return pRecv->ReceiveRTPPacket(hReceiver, pData, ulLen, 0);
    }

    KvResult OnRecv2VideoData(uint32_t ulSSRC, const uint8_t* pData, uint32_t, const VideoFormat* pFormat,
                              const VideoRegion* pRegion) override
    {
        const uint8_t ucMiddle = pData[pRegion->ulHeight / 2 * pFormat->ulWidth + pRegion->ulWidth / 2];
        REQUIRE(ulSSRC == kSSRC && ucMiddle > kGrey - 4 && ucMiddle < kGrey + 4);
        bShown = true;
        return kOk;
    }

    VideoRecvChannel2* pRecv = nullptr;
    VideoRecv2Handle hReceiver = nullptr;
    volatile bool bShown = false;
};

void UseComponents(GContent& content)
{
    CInput input;
    IStillImageSource* pSource = nullptr;
    REQUIRE(content.Init() == kOk);
    REQUIRE(content.CreateStillImageSource(g_picture, &kFormat, nullptr, kFrameRate, true, nullptr, &pSource) == kOk);
    REQUIRE(pSource->ConnectInput(&input) == kOk && pSource->OneShot() == kOk && pSource->Release() == 0);
    REQUIRE(input.bAskedForGuard && input.format == kFormat && input.ulRefs == 1);
    REQUIRE(content.Uninit() == kOk);
}

void HoldRoomCall(GVeneer& veneer)
{
    CSink sink;
    VideoEngine2* pSender = nullptr;
    VideoEngine2* pReceiver = nullptr;
    REQUIRE(veneer.CreateVideoEngine2(&sink, &pSender) == kOk && veneer.CreateVideoEngine2(&sink, &pReceiver) == kOk);
    sink.pRecv = pReceiver->GetVideoRecvChannel2();
    REQUIRE(sink.pRecv->CreateRecvChannel(kSSRC, kPayloadType, false, kVideoChannelTypeH264, 0, &sink.hReceiver) ==
            kOk);
    REQUIRE(sink.pRecv->EnableVideoDataCB(sink.hReceiver, true) == kOk);

    static constexpr H264Capability kBaseline13{{66 << kH264IdcShift, 13 << kH264IdcShift, 384'000},
                                                kPacketizationNonInterleaved};
    VideoSendChannel2& send = *pSender->GetVideoSendChannel2();
    VideoSend2Handle hSender = nullptr;
    REQUIRE(send.CreateSendChannel(kSSRC, kPayloadType, kVideoChannelTypeH264, 0, &hSender) == kOk);
    REQUIRE(send.SetCapabilityParameter(hSender, &kBaseline13, false) == kOk);
    REQUIRE(send.UpdateNTPTimestamp(hSender, uint64_t{3'900'000'000} << 32) == kOk);
    REQUIRE(send.InsertOneFrame(hSender, g_picture, kFormat.ulWidth, kFormat.ulHeight, false) == kOk);
    while (!sink.bShown) // The test's time limit ends a wait in vain.
        Sleep(10);

    REQUIRE(send.DestroySendChannel(hSender) == kOk && sink.pRecv->DestroyRecvChannel(sink.hReceiver) == kOk);
    REQUIRE(veneer.DestroyVideoEngine2(pSender) == kOk && veneer.DestroyVideoEngine2(pReceiver) == kOk);
}

} // namespace

extern "C" void Start()
{
    for (volatile uint8_t& ucByte : g_picture)
        ucByte = kGrey;

    CLog log;
    ConfigrateTrace(kAllModules, kDefaultTraceLevels, &log);
    UseComponents(*static_cast<GContent*>(GetAPISet(kApiSetContent)));
    HoldRoomCall(*static_cast<GVeneer*>(GetAPISet(kApiSetVeneer)));
    REQUIRE(log.bHeardEngine);
    ExitProcess(0);
}
