#include "veneer/sharing/view_unit.h"

#include "core/frames/sharing_frame.h"
#include "core/os/clock.h"

namespace vantu {

KvResult CVeneer_ASView_Unit::Init(WindowHandle hWndParent)
{
    const KvResult result =
        Traced(Site("Init"), "m_pContent->CreateASView", m_pContent->CreateASView(hWndParent, this, m_p.Put()));
    if (const auto pControl = Query<IASControl>(m_p))
        (void)pControl->Control_SetControlSink(this); // it always succeeds
    return result;
}

void CVeneer_ASView_Unit::Uninit()
{
    const CAutoLock lock(m_csSwitch);
    DropRepeater();
    m_p.Reset();
}

KvResult CVeneer_ASView_Unit::EnableFeed(bool bEnable)
{
    const CSwitching switching(*this, "EnableFeed");
    if (switching.Refused())
        return kFailed;
    if (!NeedsSwitching("EnableFeed", m_repeater.Get(), bEnable))
        return kOk;
    if (!bEnable) {
        DropRepeater();
        return kOk;
    }

    CSteps step(Site("EnableFeed"));
    RefPtr<IASRepeater> pRepeater;
    if (step("m_pContent->CreateASRepeater", m_pContent->CreateASRepeater(pRepeater.Put())) &&
        step("ConnectInput", Query<IASOutput>(pRepeater)->ConnectInput(GetInput())))
        (void)m_repeater.Exchange(std::move(pRepeater)); // there was none
    return step.Result();
}

void CVeneer_ASView_Unit::DropRepeater()
{
    if (const auto pOutput = Query<IASOutput>(TakeOut(m_repeater)))
        (void)pOutput->DisconnectInput(); // it always succeeds
}

KvResult CVeneer_ASView_Unit::FeedI420Data(const uint8_t* pData, uint32_t ulDataLen, VideoSize size)
{
    const TraceSite site = Site("FeedI420Data");
    const auto pRepeater = m_repeater.Borrow();
    if (!pRepeater) {
        site.Error("NULL == m_pRepeater");
        return kFailed;
    }
    const ASFormat format{atI420, size.ulWidth, size.ulHeight};
    if (!pData || ulDataLen < PictureSize(format)) {
        site.Error("invalid argument. pData = 0x%x,ulDataLen = %u.", TraceAddress(pData), ulDataLen);
        return kInvalidArgument;
    }

    const ASRgn whole{0, 0, size.ulWidth, size.ulHeight};
    const uint32_t ulId = m_ulNextFrameId.fetch_add(1, std::memory_order_relaxed);
    const ASFrame frame{ulId, {pData, ulDataLen}, format, whole, {&whole, 1}, size, NowMs()};
    return frame.DeliverTo(*Query<IASInput>(pRepeater.Get()));
}

} // namespace vantu
