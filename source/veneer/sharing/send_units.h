#pragma once

#include "veneer/relays.h"

namespace vantu {

// The unit of either kind of sharing sender. Its channel has no thread of its own: the channel's callbacks come on the
// thread of the unit that feeds it, which the facade names while they are connected (see Feed).
template <class Channel, auto OnBitstream>
class CASSendUnit : public CChannelUnit<CVeneer_ASSharedData, Channel>, protected IASSendChannelObserver_RealTime
{
public:
    void Uninit() { LetGoOfSendChannel(this->m_p); }

    IASInput* GetInput() const { return this->m_p.Get(); }
    IBitstreamEncryptionFilter* GetCipher() { return &m_cipher; }
    IBitstreamObserver_RealTime* GetBitstreamObserver() { return &m_bitstreams; }

    // The units that feed it, as the facade connects and disconnects them (see Feed).
    CFeederMark& Feeders() { return m_feeders; }

protected:
    CASSendUnit(CVeneer_ASSharedData& shared, const char* szClass) : CASSendUnit::CChannelUnit(shared, szClass)
    {
        this->m_route.pFeeders = &m_feeders;
    }

    template <class Factory>
    [[nodiscard]] KvResult InitChannel(const char* szFactoryCall, Factory factory, uint32_t ulSSRC, uint32_t ulMode)
    {
        this->m_route.cookie = ulSSRC;
        return Traced(this->Site("Init"), szFactoryCall,
                      (this->m_shared.m_pSession.Get()->*factory)(ulSSRC, ulMode, this, this->m_p.Put()));
    }

private:
    using Sink = ASEngineSink;

    void OnExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen) override
    {
        // The host's answer has nowhere to go.
        (void)this->m_route.Raise(&Sink::OnASSendExtensionData, ulType, pData, ulLen);
    }
    void OnEncodeError(const char* szText, uint32_t ulLen) override
    {
        (void)this->m_route.Raise(&Sink::OnASSendEncoderError, szText, ulLen); // the host's answer has nowhere to go
    }

    CFeederMark m_feeders;
    CEncryptionRelay<Sink, &Sink::OnASSendEncryptEstimate, &Sink::OnASSendEncrypt> m_cipher{this->m_route};
    CBitstreamRelay<Sink, OnBitstream> m_bitstreams{this->m_route};
};

class CVeneer_ASSendChannel_Unit final : public CASSendUnit<IASSendChannel, &ASEngineSink::OnASSendBitstream>
{
public:
    explicit CVeneer_ASSendChannel_Unit(SharedData& shared) : CASSendUnit(shared, "CVeneer_ASSendChannel_Unit") {}

    [[nodiscard]] KvResult Init(uint32_t ulSSRC, uint32_t ulMode)
    {
        return InitChannel("pSession->CreateASSendChannel", &IASSession::CreateASSendChannel, ulSSRC, ulMode);
    }
};

class CVeneer_ASVideoSendChannel_Unit final
    : public CASSendUnit<IASVideoSendChannel, &ASEngineSink::OnASVideoSendBitstream>
{
public:
    explicit CVeneer_ASVideoSendChannel_Unit(SharedData& shared)
        : CASSendUnit(shared, "CVeneer_ASVideoSendChannel_Unit")
    {}

    [[nodiscard]] KvResult Init(uint32_t ulSSRC, uint32_t ulMode)
    {
        return InitChannel("pSession->CreateASVideoSendChannel", &IASSession::CreateASVideoSendChannel, ulSSRC, ulMode);
    }
};

} // namespace vantu
