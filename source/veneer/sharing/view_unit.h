#pragma once

#include "vantu/sharing_filters.h"
#include "veneer/element_slot.h"
#include "veneer/unit.h"

#include <atomic>

namespace vantu {

// one producer -> view. While the host feeds its own pictures, that producer is the unit's repeater.
class CVeneer_ASView_Unit final : public CUnit<CVeneer_ASSharedData, IASView>,
                                  public IASViewObserver,
                                  public IASControlSink,
                                  public IASAnnoSink
{
public:
    explicit CVeneer_ASView_Unit(SharedData& shared) : CUnit(shared, "CVeneer_ASView_Unit") {}
    [[nodiscard]] KvResult Init(WindowHandle hWndParent);
    void Uninit();

    IASInput* GetInput() const { return m_p.Get(); }
    [[nodiscard]] KvResult EnableFeed(bool bEnable);
    // Switches nothing, so a sink may feed while another thread switches the feed.
    [[nodiscard]] KvResult FeedI420Data(const uint8_t* pData, uint32_t ulDataLen, VideoSize size);

private:
    using Sink = ASEngineSink;

    void DropRepeater() VANTU_REQUIRES(m_csSwitch);

    KvResult OnViewEvent(uint32_t ulEvent, uint32_t ulValue) override
    {
        return m_route.Raise(&Sink::OnASViewObserverEvent, ulEvent, ulValue);
    }
    KvResult OnControlEvent(const void* pData, uint32_t ulDataLen, uint32_t appdata) override
    {
        return m_route.Raise(&Sink::OnASViewControlEvent, pData, ulDataLen, appdata);
    }
    KvResult OnAnnoData(uint32_t ulType, const void* pData, uint32_t ulDataLen, uint32_t ulUserid) override
    {
        return m_route.Raise(&Sink::OnASViewAnnoData, ulType, pData, ulDataLen, ulUserid);
    }
    KvResult OnAnnoMessage(uint32_t ulMsg, uint32_t ulValue1, uint32_t ulValue2) override
    {
        return m_route.Raise(&Sink::OnASViewAnnoMessage, ulMsg, ulValue1, ulValue2);
    }

    const SinkRoute<Sink, ASViewHandle> m_route{m_shared.m_sink, this, m_csSwitch, m_shared.m_pEngine};
    CElementSlot<IASRepeater> m_repeater;
    std::atomic<uint32_t> m_ulNextFrameId = 0;
};

} // namespace vantu
