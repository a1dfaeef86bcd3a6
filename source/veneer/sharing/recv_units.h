/*
 * Completes the receive pipeline with a concrete channel and its way back to the host. The
 * template creates the channel, sets its decryption and then builds the pipeline behind it, while
 * a Kind structure picks the channel interface and sink operations at compile time. Bitstreams,
 * decryption, grabbed data and pane callbacks travel through the unit's route, with the SSRC as
 * cookie. The two final classes add the factory arguments and their channel's own observer
 * callbacks.
 */
#pragma once

#include "veneer/relays.h"
#include "veneer/sharing/recv_pipeline.h"

namespace vantu {

// The unit of either kind of sharing receive channel. Kind names the channel and the sink operations that differ.
template <class Kind>
class CASRecvUnit : public CASRecvPipeline, private IASPaneClientLiteRenderCallback
{
public:
    using Component = typename Kind::Channel;

    // m_p is declared as a plain IASOutput. The downcast holds because InitChannel stores nothing
    // but a Component in it.
    Component* GetComponent() const { return static_cast<Component*>(m_p.Get()); }
    IBitstreamObserver_RealTime* GetBitstreamObserver() { return &m_bitstreams; }
    [[nodiscard]] KvResult EnableASDataCB(bool bEnable) { return SwitchGrabber(bEnable, &m_data); }
    [[nodiscard]] KvResult EnableASData2PaneClientLiteCB(bool bEnable) { return SwitchPaneRenderer(bEnable, this); }

protected:
    using Sink = ASEngineSink;
    using CASRecvPipeline::CASRecvPipeline;

    // `args` go to the session's factory, between the SSRC and the out pointer.
    template <class Factory, class... Args>
    [[nodiscard]] KvResult InitChannel(const char* szFactoryCall, Factory factory, uint32_t ulSSRC, Args... args)
    {
        // Comes before the factory call, as the channel may raise callbacks as soon as it exists.
        m_route.cookie = ulSSRC;
        CSteps step(Site("Init"));
        // A typed local is needed because the factory writes a Component pointer and
        // SetBitstreamDecryption belongs to that interface, while m_p knows only IASOutput.
        RefPtr<Component> pChannel;
        const bool bCreated =
            step(szFactoryCall, (m_shared.m_pSession.Get()->*factory)(ulSSRC, args..., pChannel.Put())) &&
            step("m_p->SetBitstreamDecryption", pChannel->SetBitstreamDecryption(&m_cipher));
        // Has to precede BuildPipeline, which connects m_p to the first tee.
        m_p = pChannel;
        return bCreated ? BuildPipeline() : step.Result();
    }

private:
    KvResult OnPaneCallback1(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f) override
    {
        return m_route.Raise(Kind::kOnPane1, a, b, c, d, e, f);
    }
    // Splits one callback into two sink operations. For the values 1, 2, 3, 4 the sink gets 1, 2,
    // 3 through kOnPane2 and then 4 through kOnPane3, and the renderer sees the result of the
    // second.
    KvResult OnPaneCallback2(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) override
    {
        (void)m_route.Raise(Kind::kOnPane2, a, b, c); // the first call's result is dropped
        return OnPaneCallback3(d);
    }
    KvResult OnPaneCallback3(uintptr_t a) override { return m_route.Raise(Kind::kOnPane3, a); }

    CDecryptionRelay<Sink, &Sink::OnASRecvDecryptEstimate, &Sink::OnASRecvDecrypt> m_cipher{m_route};
    CBitstreamRelay<Sink, Kind::kOnBitstream> m_bitstreams{m_route};
    // Serves as the grabber's callback, with cursor and frame operations both taken from Kind.
    CSharingDataRelay<uint32_t, Kind::kOnCursor, Kind::kOnFrame> m_data{m_route};
};

// A table for the compiler, with no objects made of it: CASRecvUnit reads the channel type and the
// member pointers from it. A further kind of channel has to supply the same names.
struct SharingDataReceiver
{
    using Channel = IASRecvChannel;
    static constexpr auto kOnBitstream = &ASEngineSink::OnASRecvBitstream;
    static constexpr auto kOnCursor = &ASEngineSink::OnASRecvCursorData;
    static constexpr auto kOnFrame = &ASEngineSink::OnASRecvASData;
    static constexpr auto kOnPane1 = &ASEngineSink::OnASRecvPaneClientLiteCallback1;
    static constexpr auto kOnPane2 = &ASEngineSink::OnASRecvPaneClientLiteCallback2;
    static constexpr auto kOnPane3 = &ASEngineSink::OnASRecvPaneClientLiteCallback3;
};

struct SharingVideoReceiver
{
    using Channel = IASVideoRecvChannel;
    static constexpr auto kOnBitstream = &ASEngineSink::OnASVideoRecvBitstream;
    static constexpr auto kOnCursor = &ASEngineSink::OnASVideoRecvCursorData;
    static constexpr auto kOnFrame = &ASEngineSink::OnASVideoRecvASData;
    static constexpr auto kOnPane1 = &ASEngineSink::OnASVideoRecvPaneClientLiteCallback1;
    static constexpr auto kOnPane2 = &ASEngineSink::OnASVideoRecvPaneClientLiteCallback2;
    static constexpr auto kOnPane3 = &ASEngineSink::OnASVideoRecvPaneClientLiteCallback3;
};

// The observer base has to be public here. InitChannel receives `this` as a pointer to the unit
// and converts it to the observer inside the base template, where a private base would not be
// accessible.
class CVeneer_ASRecvChannel_Unit final : public CASRecvUnit<SharingDataReceiver>, public IASRecvChannelObserver_RealTime
{
public:
    explicit CVeneer_ASRecvChannel_Unit(SharedData& shared) : CASRecvUnit(shared, "CVeneer_ASRecvChannel_Unit") {}

    [[nodiscard]] KvResult Init(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample)
    {
        // The arguments after the SSRC follow the factory's own order, with the observer last;
        // InitChannel appends the out pointer.
        return InitChannel("pSession->CreateASRecvChannel", &IASSession::CreateASRecvChannel, ulSSRC, ulCodec,
                           bChromaUpsample, this);
    }

private:
    KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) override
    {
        return m_route.Raise(&Sink::OnASRecvAskForRecoverSequence, pInfo, ulInfoLen);
    }
    KvResult OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) override
    {
        return m_route.Raise(&Sink::OnASRecvFrameNtpTime, ulNtpMsLow, ulNtpMsHigh);
    }
    KvResult OnDecoderError(const char* szText, uint32_t ulLen) override
    {
        return m_route.Raise(&Sink::OnASRecvDecoderError, szText, ulLen);
    }
};

class CVeneer_ASVideoRecvChannel_Unit final : public CASRecvUnit<SharingVideoReceiver>,
                                              public IASVideoRecvChannelObserver_RealTime
{
public:
    explicit CVeneer_ASVideoRecvChannel_Unit(SharedData& shared)
        : CASRecvUnit(shared, "CVeneer_ASVideoRecvChannel_Unit")
    {}

    // Without a chroma flag, only the codec and the observer stand between the SSRC and the out
    // pointer.
    [[nodiscard]] KvResult Init(uint32_t ulSSRC, uint32_t ulCodec)
    {
        return InitChannel("pSession->CreateASVideoRecvChannel", &IASSession::CreateASVideoRecvChannel, ulSSRC, ulCodec,
                           this);
    }

private:
    KvResult OnAskForRecoverSequence(uint8_t spatial_id, uint16_t layer_id, uint16_t last_success_layer_id,
                                     bool b_last_success_layer_id_valid) override
    {
        return m_route.Raise(&Sink::OnASVideoRecvAskForRecoverSequence, spatial_id, layer_id, last_success_layer_id,
                             b_last_success_layer_id_valid);
    }
    // Frame times and decoder errors go to the same sink operations as those of the plain receive
    // unit, while recovery requests and jitter have video operations of their own.
    KvResult OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) override
    {
        return m_route.Raise(&Sink::OnASRecvFrameNtpTime, ulNtpMsLow, ulNtpMsHigh);
    }
    KvResult OnDecoderError(const char* szText, uint32_t ulLen) override
    {
        return m_route.Raise(&Sink::OnASRecvDecoderError, szText, ulLen);
    }
    KvResult OnArrivalJitter(uint32_t ulJitterMs) override
    {
        return m_route.Raise(&Sink::OnASVideoRecvArrivalJitter, ulJitterMs);
    }
};

} // namespace vantu
