/*
 * Runs the sharing parse channels, which take RTP packets and report bitstreams, cursor data and
 * recovery requests to the engine sink. A common template creates the channel, sets its decryption
 * and switches a data grabber on the cursor output; two final classes supply the factory, the
 * packet call and the observer callbacks. The relays and callbacks leave through one route, whose
 * cookie is the channel's SSRC. Init comes first, since the other calls use the channel it
 * creates.
 */
#pragma once

#include "core/os/clock.h"
#include "veneer/relays.h"

namespace vantu {

// The unit of either kind of sharing parse channel: the channel's cursor output -> [data grabber].
template <class Channel, auto OnBitstream, auto OnCursor>
class CASParseUnit : public CChannelUnit<CVeneer_ASSharedData, Channel>
{
public:
    // The observer is a member of this unit, so the pointer is good only as long as the unit
    // lives.
    IBitstreamObserver_RealTime* GetBitstreamObserver() { return &m_bitstreams; }

    [[nodiscard]] KvResult EnableASCursorDataCB(bool bEnable)
    {
        const typename CASParseUnit::CSwitching switching(*this, "EnableASCursorDataCB");
        if (switching.Refused())
            return kFailed;
        if (!this->NeedsSwitching("EnableASCursorDataCB", m_pGrabber, bEnable))
            return kOk;

        // Enabling and disabling both end in SetCursorOutput. With a grabber the channel gets the
        // grabber's input; after the reset, Query has nothing to ask and the channel gets null,
        // which takes the cursor output away.
        CSteps step(this->Site("EnableASCursorDataCB"));
        if (bEnable)
            step("m_pContent->CreateASDataGrabber",
                 this->m_pContent->CreateASDataGrabber(&m_cursors, m_pGrabber.Put()));
        else
            m_pGrabber.Reset();
        (void)this->m_p->SetCursorOutput(Query<IASInput>(m_pGrabber).Get()); // its result is not tested
        return step.Result();
    }

protected:
    using Sink = ASEngineSink;
    using CASParseUnit::CChannelUnit::CChannelUnit;

    // std::type_identity_t keeps pObserver out of template deduction: Observer comes from the
    // factory's signature alone, and the derived unit's `this` converts to it at the call. That
    // happens inside the derived class, which is why its observer base can be private.
    template <class Observer>
    [[nodiscard]] KvResult InitChannel(const char* szFactoryCall,
                                       KvResult (IASSession::*factory)(uint32_t, Observer*, Channel**), uint32_t ulSSRC,
                                       std::type_identity_t<Observer*> pObserver)
    {
        // Set before the factory runs, so that callbacks raised as soon as the channel exists
        // already carry the SSRC.
        this->m_route.cookie = ulSSRC;
        CSteps step(this->Site("Init"));
        if (step(szFactoryCall, (this->m_shared.m_pSession.Get()->*factory)(ulSSRC, pObserver, this->m_p.Put())))
            step("m_p->SetBitstreamDecryption", this->m_p->SetBitstreamDecryption(&m_cipher));
        return step.Result();
    }

private:
    CDecryptionRelay<Sink, &Sink::OnASParseDecryptEstimate, &Sink::OnASParseDecrypt> m_cipher{this->m_route};
    CBitstreamRelay<Sink, OnBitstream> m_bitstreams{this->m_route};
    // The frame operation is nullptr because this grabber sits on the cursor output only.
    CSharingDataRelay<uint32_t, OnCursor, nullptr> m_cursors{this->m_route};
    RefPtr<IKvUnknown> m_pGrabber VANTU_GUARDED_BY(this->m_csSwitch);
};

class CVeneer_ASParseChannel_Unit final
    : public CASParseUnit<IASParseChannel, &ASEngineSink::OnASParseBitstream, &ASEngineSink::OnASParseCursorData>,
      private IASParseChannelObserver_RealTime
{
public:
    explicit CVeneer_ASParseChannel_Unit(SharedData& shared) : CASParseUnit(shared, "CVeneer_ASParseChannel_Unit") {}

    [[nodiscard]] KvResult Init(uint32_t ulSSRC)
    {
        return InitChannel("pSession->CreateASParseChannel", &IASSession::CreateASParseChannel, ulSSRC, this);
    }
    [[nodiscard]] KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen)
    {
        return m_p->ReceiveRTPPacket(pData, ulLen);
    }

private:
    KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) override
    {
        return m_route.Raise(&Sink::OnASParseAskForRecoverSequence, pInfo, ulInfoLen);
    }
};

// Recovery requests arrive here as layer ids, not as a block of bytes, and there is one more
// callback for parse events.
class CVeneer_ASVideoParseChannel_Unit final
    : public CASParseUnit<IASVideoParseChannel, &ASEngineSink::OnASVideoParseBitstream,
                          &ASEngineSink::OnASVideoParseCursorData>,
      private IASVideoParseChannelObserver_RealTime
{
public:
    explicit CVeneer_ASVideoParseChannel_Unit(SharedData& shared)
        : CASParseUnit(shared, "CVeneer_ASVideoParseChannel_Unit")
    {}

    [[nodiscard]] KvResult Init(uint32_t ulSSRC)
    {
        return InitChannel("pSession->CreateASVideoParseChannel", &IASSession::CreateASVideoParseChannel, ulSSRC, this);
    }
    // The video channel also wants a time in milliseconds. It is taken at this call, so a packet
    // that the caller holds back is stamped late.
    [[nodiscard]] KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen)
    {
        return m_p->ReceiveRTPPacket(pData, ulLen, NowMs());
    }

private:
    KvResult OnAskForRecoverSequence(uint8_t spatial_id, uint16_t layer_id, uint16_t last_success_layer_id,
                                     bool b_last_success_layer_id_valid) override
    {
        return m_route.Raise(&Sink::OnASVideoParseAskForRecoverSequence, spatial_id, layer_id, last_success_layer_id,
                             b_last_success_layer_id_valid);
    }
    KvResult OnParseEvent(uint32_t ulValue) override { return m_route.Raise(&Sink::OnASVideoParseEvent, ulValue); }
};

} // namespace vantu
