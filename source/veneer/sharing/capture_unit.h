/*
 * Declares the unit behind one capture handle. It is the capturer's observer and also its
 * annotation, control player and mirror server sink, and it passes those callbacks through one
 * route to the engine sink. Grabbed data takes a second path, from the grabber through a relay
 * that is built on the same route. Init has to succeed before the other public methods are used,
 * since they work on the capturer that it creates.
 */
#pragma once

#include "veneer/relays.h"

namespace vantu {

// capturer -> [data grabber] -> the one consumer that the host connects
class CVeneer_ASCapture_Unit final : public CUnit<CVeneer_ASSharedData, IASCapturer>,
                                     public IASCapturerObserver_RealTime,
                                     public IASAnnoSink,
                                     public IASControlPlayerSink,
                                     public IASCapturer_MirrorServerSink
{
public:
    explicit CVeneer_ASCapture_Unit(SharedData& shared) : CUnit(shared, "CVeneer_ASCapture_Unit") {}
    // Hands this unit to the capturer as its observer, so callbacks may refer to the unit from the
    // moment the capturer exists.
    [[nodiscard]] KvResult Init(bool bFlag);

    // Returns kFailed when switching is refused, and kOk without touching the chain when there is
    // nothing to switch.
    [[nodiscard]] KvResult EnableASDataCB(bool bEnable);
    [[nodiscard]] KvResult ConnectInput(IASInput* pInput);
    [[nodiscard]] KvResult DisconnectInput(IASInput* pAnyInput);
    // The capturer, at the head of the chain that feeds the consumer.
    IASOutput* GetOutput() const { return m_p.Get(); }

private:
    using Sink = ASEngineSink;

    // Null when refused (see CSwitching).
    RefPtr<IASOutput> EndOfChain(const char* szOperation) const;

    // Like the callbacks that follow, returns the route's result to the component that called, so
    // what the sink route answers is what the capturer sees.
    KvResult OnInitCapturer(uint32_t bSucceed) override
    {
        return m_route.Raise(&Sink::OnASCaptureInitCapturer, bSucceed);
    }
    KvResult OnSharingMsg251(uint32_t ulState) override
    {
        return m_route.Raise(&Sink::OnASCaptureSharingMsg251, ulState);
    }
    KvResult OnSharingMsg253(uint32_t ulFlags) override
    {
        return m_route.Raise(&Sink::OnASCaptureSharingMsg253, ulFlags);
    }
    KvResult OnSharingMsg254(uint32_t ulFlags) override
    {
        return m_route.Raise(&Sink::OnASCaptureSharingMsg254, ulFlags);
    }
    KvResult OnSharingMsg256() override { return m_route.Raise(&Sink::OnASCaptureSharingMsg256); }
    KvResult OnDeviceInfo(int32_t lX, int32_t lY, uint32_t ulWidth, uint32_t ulHeight,
                          const ASRgn* prgnMonitor) override
    {
        return m_route.Raise(&Sink::OnASCaptureDeviceInfo, lX, lY, ulWidth, ulHeight, prgnMonitor);
    }
    KvResult OnSharingMsg259(uint32_t ulError, uint32_t ulCode) override
    {
        return m_route.Raise(&Sink::OnASCaptureSharingMsg259, ulError, ulCode);
    }
    KvResult OnSharingMsg261(uint32_t bPaused) override
    {
        return m_route.Raise(&Sink::OnASCaptureSharingMsg261, bPaused);
    }
    KvResult OnCapturedDataEvent(uint32_t ulWidth, uint32_t ulHeight) override
    {
        return m_route.Raise(&Sink::OnASCaptureCapturedDataEvent, ulWidth, ulHeight);
    }

    KvResult OnAnnoData(uint32_t ulType, const void* pData, uint32_t ulDataLen, uint32_t ulUserid) override
    {
        return m_route.Raise(&Sink::OnASCaptureAnnoData, ulType, pData, ulDataLen, ulUserid);
    }
    KvResult OnAnnoMessage(uint32_t ulMsg, uint32_t ulValue1, uint32_t ulValue2) override
    {
        return m_route.Raise(&Sink::OnASCaptureAnnoMessage, ulMsg, ulValue1, ulValue2);
    }
    KvResult OnControlPlayerEvent(const void* pData, uint32_t ulDataLen) override
    {
        return m_route.Raise(&Sink::OnASCaptureControlPlayerEvent, pData, ulDataLen);
    }

    KvResult OnMsMessage20() override { return m_route.Raise(&Sink::OnASCaptureMsMessage20); }
    KvResult OnServicePublished(const char* szName, uint32_t ulNameLen, const char* szAddress,
                                uint32_t ulAddressLen) override
    {
        return m_route.Raise(&Sink::OnASCaptureServicePublished, szName, ulNameLen, szAddress, ulAddressLen);
    }
    KvResult OnMsMessage22(const void* pData, uint32_t ulLen) override
    {
        return m_route.Raise(&Sink::OnASCaptureMsMessage22, pData, ulLen);
    }
    KvResult OnDeviceConnected(uint32_t type) override
    {
        return m_route.Raise(&Sink::OnASCaptureDeviceConnected, type);
    }
    KvResult OnDeviceDisconnected(uint32_t type) override
    {
        return m_route.Raise(&Sink::OnASCaptureDeviceDisconnected, type);
    }
    KvResult OnMsMessage25() override { return m_route.Raise(&Sink::OnASCaptureMsMessage25); }
    KvResult OnMsMessage26() override { return m_route.Raise(&Sink::OnASCaptureMsMessage26); }

    // Has to stay declared before m_data, whose initialiser uses it; members are initialised in
    // the order of their declaration.
    const SinkRoute<Sink, ASCaptureHandle> m_route{m_shared.m_sink, this, m_csSwitch, m_shared.m_pEngine};
    // The callback given to the data grabber: cursor data and sharing data leave through two
    // different sink operations. The grabber is created with this member's address, so the relay
    // must stay in place while a grabber exists.
    CSharingDataRelay<ASCaptureHandle, &Sink::OnASCaptureCursorData, &Sink::OnASCaptureASData> m_data{m_route};
    // Empty while the data callback is off. EndOfChain reads it to choose between the grabber and
    // the capturer, so it may change only together with the splice.
    RefPtr<IKvUnknown> m_pGrabber VANTU_GUARDED_BY(m_csSwitch);
};

} // namespace vantu
