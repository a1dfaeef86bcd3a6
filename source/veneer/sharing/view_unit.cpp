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
    if (!NeedsSwitching("EnableFeed", m_pRepeater, bEnable))
        return kOk;

    CSteps step(Site("EnableFeed"));
    const bool bFeeding = bEnable &&
                          step("m_pContent->CreateASRepeater", m_pContent->CreateASRepeater(m_pRepeater.Put())) &&
                          step("ConnectInput", Query<IASOutput>(m_pRepeater)->ConnectInput(GetInput()));
    if (!bFeeding)
        DropRepeater();
    return step.Result();
}

void CVeneer_ASView_Unit::DropRepeater()
{
    if (const auto pOutput = Query<IASOutput>(m_pRepeater))
        (void)pOutput->DisconnectInput(); // it always succeeds
    m_pRepeater.Reset();
}

KvResult CVeneer_ASView_Unit::FeedI420Data(const uint8_t* pData, uint32_t ulDataLen, VideoSize size)
{
    const CSwitching switching(*this, "FeedI420Data");
    if (switching.Refused())
        return kFailed;
    const TraceSite site = Site("FeedI420Data");
    if (!m_pRepeater) {
        site.Error("NULL == m_pRepeater");
        return kFailed;
    }
    const ASFormat format{atI420, size.ulWidth, size.ulHeight};
    if (!pData || ulDataLen < PictureSize(format)) {
        site.Error("invalid argument. pData = 0x%x,ulDataLen = %u.", TraceAddress(pData), ulDataLen);
        return kInvalidArgument;
    }

    const ASRgn whole{0, 0, size.ulWidth, size.ulHeight};
    const ASFrame frame{m_ulNextFrameId++, {pData, ulDataLen}, format, whole, {&whole, 1}, size, NowMs()};
    return frame.DeliverTo(*Query<IASInput>(m_pRepeater));
}

} // namespace vantu
