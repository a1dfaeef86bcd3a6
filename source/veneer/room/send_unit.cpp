#include "veneer/room/send_unit.h"

#include "core/frames/graph.h"

namespace vantu {
namespace {

constexpr uint32_t kFramesPerSecond = 30;

} // namespace

KvResult CVeneer_VideoSendChannel2_Unit::Init(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulType,
                                              uint32_t ulProfile)
{
    CSteps step(Site("Init"));
    RefPtr<IVideoRepeater> pRepeater;
    const bool bCreated =
        step("pSession2->CreateVideoSendChannel2",
             m_shared.m_pSession->CreateVideoSendChannel2(ulSSRC, uPayloadType, ulType, ulProfile, m_p.Put())) &&
        step("m_pContent->CreateVideoRepeater", m_pContent->CreateVideoRepeater(pRepeater.Put())) &&
        step("m_pContent->CreateVideoReshaper", m_pContent->CreateVideoReshaper(nullptr, m_pReshaper.Put())) &&
        step("m_pContent->CreateVideoEffector", m_pContent->CreateVideoEffector(nullptr, m_pEffector.Put()));
    if (!bCreated)
        return step.Result();

    m_pInput = Query<IVideoInput>(pRepeater);
    // Results are not tested: a failed link traces itself.
    (void)ConnectVideoComponent(pRepeater.Get(), m_pReshaper.Get());
    (void)ConnectVideoComponent(m_pReshaper.Get(), m_pEffector.Get());
    (void)ConnectVideoComponent(m_pEffector.Get(), m_p.Get());
    (void)pRepeater->SetFrameRate(kFramesPerSecond); // a fixed rate that the repeater takes
    return kOk;
}

void CVeneer_VideoSendChannel2_Unit::Uninit()
{
    // A source that is still connected keeps the repeater going; that must not keep the channel sending.
    if (const auto pOutput = Query<IVideoOutput>(m_pInput))
        (void)pOutput->DisconnectInput(); // it always succeeds
    m_p.Reset();
}

KvResult CVeneer_VideoSendChannel2_Unit::SetCapabilityParameter(const H264Capability* pCapability, bool b239)
{
    CSteps step(Site("SetCapabilityParameter"));
    RefPtr<IVideoSendChannel2_H264Profile> pH264Profile;
    if (!step("QueryInterface H264Profile", QueryInto(m_p, pH264Profile)))
        return step.Result();

    m_farEnd.reset();
    if (!step("pH264Profile->SetCapabilityParameter", pH264Profile->SetCapabilityParameter(pCapability)))
        return step.Result();
    (void)pH264Profile->Set239Flag(b239); // it always succeeds
    m_farEnd = FarEnd{*pCapability, b239};
    ApplySizeLimit(CarriesShare());
    return kOk;
}

bool CVeneer_VideoSendChannel2_Unit::CarriesShare() const
{
    // The Destroy of a share's receive channel that still fed the converter parts it from the repeater, but cannot
    // reach this unit to uninstall it (see CLinks).
    const auto pConverter = Query<IVideoOutput>(m_pASInput);
    RefPtr<IVideoInput> pFed;
    if (pConverter)
        (void)pConverter->GetConnectedInput(pFed.Put()); // it fails only for a null pointer
    return static_cast<bool>(pFed);
}

void CVeneer_VideoSendChannel2_Unit::ApplySizeLimit(bool bSharing)
{
    if (!m_farEnd)
        return;
    VideoSize largest{};
    VideoSize smallest{};
    // It always succeeds.
    (void)m_pContent->GetHelper()->GetMaximumSize(bSharing, &m_farEnd->capability, m_farEnd->b239, &largest.ulWidth,
                                                  &largest.ulHeight, &smallest.ulWidth, &smallest.ulHeight);
    // It always succeeds.
    (void)m_pReshaper->SetCondition(largest.ulWidth, largest.ulHeight, smallest.ulWidth, smallest.ulHeight);
}

KvResult CVeneer_VideoSendChannel2_Unit::InsertOneFrame(const uint8_t* pPicture, VideoSize size, bool bSharingContent)
{
    const VideoFormat format{vtI420, size.ulWidth, size.ulHeight};
    CSteps step(Site("InsertOneFrame"));
    RefPtr<IStillImageSource> pSIS;
    RefPtr<IVideoOutput> pOutput;
    const bool bConnected = step("m_pContent->CreateStillImageSource",
                                 m_pContent->CreateStillImageSource(pPicture, &format, nullptr, kFramesPerSecond,
                                                                    bSharingContent, nullptr, pSIS.Put())) &&
                            step("QI IVideoOutput", QueryInto(pSIS, pOutput)) &&
                            step("ConnectInput", pOutput->ConnectInput(m_pInput.Get()));
    if (bConnected) {
        step("pSIS->OneShot", pSIS->OneShot());
        (void)pOutput->DisconnectInput(); // it always succeeds
    }
    return step.Result();
}

KvResult CVeneer_VideoSendChannel2_Unit::InstallASInput()
{
    CSteps step(Site("InstallASInput"));
    RefPtr<IKvUnknown> pConverter;
    const bool bConnected =
        step("m_pContent->CreateASData2VideoFrameConverter",
             m_pContent->CreateASData2VideoFrameConverter(nullptr, nullptr, pConverter.Put())) &&
        step("ConnectInput Cvt -> Input", Query<IVideoOutput>(pConverter)->ConnectInput(m_pInput.Get()));
    if (bConnected)
        m_pASInput = Query<IASInput>(pConverter);
    return step.Result();
}

void CVeneer_VideoSendChannel2_Unit::UninstallASInput()
{
    if (const auto pOutput = Query<IVideoOutput>(m_pASInput))
        (void)pOutput->DisconnectInput(); // it always succeeds
    m_pASInput.Reset();
}

} // namespace vantu
