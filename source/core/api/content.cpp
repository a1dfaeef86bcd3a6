/*
 * Starts and stops the engine, enters COM for threads, and answers a few of the API's creation
 * calls. Init and Uninit are counted under one lock: the first Init does the work, and the Uninit
 * that brings the count back to zero tears down. InitThreadContext uses neither the lock nor the
 * count.
 */
#include "core/api/content.h"

#include "core/frames/video_frame_allocator.h"
#include "core/memory/retired_blocks.h"
#include "core/os/clock.h"
#include "core/os/system.h"

#include <cstdlib>

namespace vantu {

CContent& CContent::Instance()
{
    // Made on the first call, even if several threads arrive together.
    static CContent content;
    return content;
}

KvResult CContent::Init()
{
    const TraceSite site = Site("Init");
    const CAutoLock lock(m_csApi);
    if (m_ulInitCount > 0) {
        // COM is not entered again here, so a further thread that needs it calls
        // InitThreadContext.
        ++m_ulInitCount;
        site.Info("already initialized. ref = %d.", m_ulInitCount);
        return kOk;
    }

    site.Info("begin.");
    std::srand(SystemNowMs());
    CGlobalShare::GetGlobalShare();
    if (!EnterCom("Init", "CoInitializeEx"))
        return kFailed;
    // Set only after COM has been entered: a failed Init leaves 0, and the next one starts from
    // the beginning.
    m_ulInitCount = 1;
    site.Info("end.");
    return kOk;
}

KvResult CContent::Uninit()
{
    const TraceSite site = Site("Uninit");
    const CAutoLock lock(m_csApi);
    if (m_ulInitCount == 0) {
        site.Error("not initialized!");
        return kFailed;
    }
    // After two calls of Init, the first Uninit goes from 2 to 1 and stops here; the second
    // reaches 0 and goes on.
    if (--m_ulInitCount > 0) {
        site.Info("decrease reference. ref = %d.", m_ulInitCount);
        return kOk;
    }

    site.Info("begin.");
    CGlobalShare::GetGlobalShare().Uninit();
    CRetiredBlocks::Instance().FreeAll();
    // Counted last, so that objects released by the two steps above are not reported. A leak is
    // traced but does not change the result.
    if (const uint32_t ulLeaked = CKvBaseObject::LiveObjects(); ulLeaked != 0)
        site.Error("leak %u objects!", ulLeaked);
    site.Info("end.");
    return kOk;
}

KvResult CContent::InitThreadContext()
{
    TraceObj(kTraceInfo, this, "CContent::InitThreadContext().");
    return EnterCom("InitThreadContext", "CoInitialize") ? kOk : kFailed;
}

KvResult CContent::UninitThreadContext()
{
    TraceObj(kTraceInfo, this, "CContent::UninitThreadContext().");
    return kOk;
}

GHelper* CContent::GetHelper()
{
    return this;
}

KvResult CContent::CreateVideoFrameAllocator(uint32_t ulAlignment, IVideoFrameAllocator** ppAllocator)
{
    return CVideoFrameAllocator::CreateInstance(ulAlignment, ppAllocator);
}

KvResult CContent::CreateKUBIControl(IVideoCapturer* /*pCapturer*/, IKUBIDeviceSink_RealTime* /*pSink*/,
                                     IKvUnknown** /*ppControl*/)
{
    return kNotImplemented;
}

KvResult CContent::CreateASPaneClientLiteRender(IASPaneClientLiteRenderCallback* /*pCallback*/,
                                                IKvUnknown** /*ppRender*/)
{
    return kNotImplemented;
}

bool CContent::EnterCom(const char* szOperation, const char* szTracedCall) const
{
    const ComEntry entry = EnterMultithreadedApartment();
    // The thread already belongs to another kind of apartment. COM is usable there, so this is a
    // warning and counts as success.
    if (entry.outcome == ComEntry::Outcome::OtherApartment)
        Site(szOperation).Warning("%s failed.   RPC_E_CHANGED_MODE!", szTracedCall);
    if (entry.outcome == ComEntry::Outcome::Failed)
        Site(szOperation).Error("%s failed.   hr=0x%x!", szTracedCall, entry.hr);
    return entry.outcome != ComEntry::Outcome::Failed;
}

} // namespace vantu
