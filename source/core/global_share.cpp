/*
 * Keeps one shared instance of each service, made by the first Rob and counted from then on. The
 * last Rel drops it, unless its wrapper is marked as kept. Each service has a CSlot with its own
 * lock, so a slow Init holds up only callers of that same service. Every successful Rob must be
 * paired with one Rel, and Uninit takes all services down whatever their counts are.
 */
#include "core/global_share.h"

#include "core/frames/video_frame_allocator.h"
#include "core/libraries/codec_wrappers.h"
#include "core/libraries/jpeg_wrapper.h"
#include "core/libraries/rux_share_wrapper.h"
#include "core/task_worker.h"
#include "core/time/time_schedule.h"

#if defined(_WIN32)
#include "core/libraries/windows/direct3d_wrappers.h"
#include "core/libraries/windows/mf_api_wrapper.h"
#endif

#include <tuple>

namespace vantu {
namespace {

constexpr uint32_t kSharedFrameAlignment = 64;

template <class Wrapper>
class CSlot
{
public:
    // Init runs under the lock, so a second caller waits and then gets the finished service
    // instead of making another.
    Wrapper* Rob()
    {
        const CAutoLock lock(m_cs);
        if (!m_bReady && !m_service.Init()) {
            Trace(kTraceError, "CGlobalShare::Rob_%s() __Obj_%s.Init failed!", kName, kName);
            // Clears what a failed Init may have left behind. m_bReady stays false and nothing is
            // counted, so the next call tries again.
            m_service.Uninit();
            return nullptr;
        }
        m_bReady = true;
        ++m_ulReferences;
        return &m_service;
    }

    // After two calls of Rob the first Rel lowers the count to 1 and the second to 0, which
    // empties the slot. A foreign pointer or a surplus call is traced and changes nothing.
    void Rel(const Wrapper* pService)
    {
        const CAutoLock lock(m_cs);
        if (pService != &m_service)
            Trace(kTraceError, "CGlobalShare::Rel_%s() p != &__Obj_%s", kName, kName);
        else if (m_ulReferences == 0)
            Trace(kTraceError, "CGlobalShare::Rel_%s() 0 == __Reference_%s", kName, kName);
        else if (--m_ulReferences == 0 && !Wrapper::kKept)
            Empty();
    }

    void Uninit()
    {
        const CAutoLock lock(m_cs);
        // The count is reset as well, so a late Rel from a leaked holder finds 0 and is only
        // traced.
        if (const uint32_t ulLeaked = std::exchange(m_ulReferences, 0); ulLeaked != 0)
            Trace(kTraceError, "CGlobalShare::Uninit() leak %u %s! DO FORCE Uninit...MAY LEAD CRASH!!!", ulLeaked,
                  kName);
        // Kept services are dropped here too, though their count may have been 0 for long.
        Empty();
    }

private:
    static constexpr const char* kName = Wrapper::kName;

    void Empty() VANTU_REQUIRES(m_cs)
    {
        // The exchange lets Uninit run once for each successful Init, and not at all for a service
        // that was never made.
        if (std::exchange(m_bReady, false))
            m_service.Uninit();
    }

    CCriticalSection m_cs; // Held while the service is made or dropped.
    Wrapper m_service;
    uint32_t m_ulReferences VANTU_GUARDED_BY(m_cs) = 0;
    // Separate from the count, because a kept service stays ready at 0 references and the next Rob
    // then skips Init.
    bool m_bReady VANTU_GUARDED_BY(m_cs) = false;
};

template <class... Wrappers>
using SlotsOf = std::tuple<CSlot<Wrappers>...>;

bool Created(const char* szWrapper, const char* szClass, KvResult result)
{
    if (Failed(result))
        Trace(kTraceError, "%s::Init() %s::CreateInstance failed.   sr=0x%x!", szWrapper, szClass, result);
    return Succeeded(result);
}

} // namespace

// In the order of Uninit: the GPU platform gives its reference on the codec library back before that one's turn.
struct CGlobalShare::Slots
{
    SlotsOf<CVideoFrameAllocatorWrapper, CTimeScheduleWrapper, CTaskWorkerWrapper, CTovGltWrapper, CTovWrapper,
            CPexWrapper, CRuxShareWrapper, CJpegWrapper
#if defined(_WIN32)
            ,
            CMFAPIWrapper, CD3d9Wrapper, CD3d11Wrapper, CDXGIWrapper
#endif
            >
        all;
};

CGlobalShare& CGlobalShare::GetGlobalShare()
{
    // The slots are never destroyed: while the library unloads, joining a thread or freeing a library would hang.
    alignas(Slots) static std::byte storage[sizeof(Slots)];
    // The initialiser of a local static runs once, even when threads race, so the slots are
    // constructed once.
    static CGlobalShare share(*new (storage) Slots);
    return share;
}

template <class Wrapper>
Wrapper* CGlobalShare::Rob()
{
    // The slot is found by its type, so a wrapper that is absent from the tuple, or listed twice,
    // does not compile.
    return std::get<CSlot<Wrapper>>(m_slots.all).Rob();
}

template <class Wrapper>
void CGlobalShare::Rel(Wrapper* pService)
{
    std::get<CSlot<Wrapper>>(m_slots.all).Rel(pService);
}

void CGlobalShare::Uninit()
{
    // A fold over the comma runs from left to right, which makes the order of the tuple the order
    // of teardown.
    std::apply([](auto&... slots) { (slots.Uninit(), ...); }, m_slots.all);
}

// The argument is a type, which takes no parentheses.
#define VANTU_OFFER_SERVICE(Wrapper)                                                                                   \
    template Wrapper* CGlobalShare::Rob<Wrapper>(); /* NOLINT(bugprone-macro-parentheses) */                           \
    template void CGlobalShare::Rel<Wrapper>(Wrapper*)

// Slots is defined only in this file, so the templates have to be instantiated here. A new service
// needs a place in the tuple and a line in this list.
VANTU_OFFER_SERVICE(CVideoFrameAllocatorWrapper);
VANTU_OFFER_SERVICE(CTimeScheduleWrapper);
VANTU_OFFER_SERVICE(CTaskWorkerWrapper);
VANTU_OFFER_SERVICE(CTovGltWrapper);
VANTU_OFFER_SERVICE(CTovWrapper);
VANTU_OFFER_SERVICE(CPexWrapper);
VANTU_OFFER_SERVICE(CRuxShareWrapper);
VANTU_OFFER_SERVICE(CJpegWrapper);
#if defined(_WIN32)
VANTU_OFFER_SERVICE(CMFAPIWrapper);
VANTU_OFFER_SERVICE(CD3d9Wrapper);
VANTU_OFFER_SERVICE(CD3d11Wrapper);
VANTU_OFFER_SERVICE(CDXGIWrapper);
#endif

bool CVideoFrameAllocatorWrapper::Init()
{
    // A failure is traced here with its result code, and then by Rob, which sees only false.
    return Created(kName, "CVideoFrameAllocator",
                   CVideoFrameAllocator::CreateInstance(kSharedFrameAlignment, m_pObject.Put()));
}

bool CTimeScheduleWrapper::Init()
{
    return Created(kName, "CTimeSchedule", CTimeSchedule::CreateInstance(m_pObject.Put()));
}

bool CTaskWorkerWrapper::Init()
{
    return Created(kName, "CTaskWorker", CTaskWorker::CreateInstance(m_pObject.Put()));
}

} // namespace vantu
