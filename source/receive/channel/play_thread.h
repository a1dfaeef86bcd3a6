#pragma once

#include "core/os/simple_thread.h"
#include "receive/channel/play_timer.h"
#include "transport/play/play_control.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace vantu {

// A queue of pictures or cursor messages, and the thread that decodes them and waits for their play times.
// An Item has a Size() in bytes.
template <class Item>
class CPlayThread
{
public:
    // Gets each item with what still waits behind it. No lock is held.
    using Handler = std::function<void(const Item&, PlayBacklog)>;

    // The site names the thread's function.
    CPlayThread(const TraceSite& site, Handler handler) : m_site(site), m_handler(std::move(handler)), m_timer(site) {}

    [[nodiscard]] bool Start(ITimeSchedule* pTimeSchedule)
    {
        m_timer.Init(pTimeSchedule);
        return m_thread.Create<&CPlayThread::Run>(this);
    }

    // Ends a wait in progress, and has the thread leave once the item at hand is done, without waiting for it.
    void RequestStop() VANTU_EXCLUDES(m_cs)
    {
        {
            const CAutoLock lock(m_cs);
            m_bStop = true;
            m_cvWork.Wake();
        }
        m_timer.Stop();
    }

    // On return the handler is not running and the queue is empty.
    void Stop() VANTU_EXCLUDES(m_cs)
    {
        RequestStop();
        m_thread.Join();
        DiscardIf([](const Item&) { return true; });
    }

    // While the thread is held, items only gather.
    void Hold(bool bHeld)
    {
        const CAutoLock lock(m_cs);
        if (std::exchange(m_bHeld, bHeld))
            m_cvWork.Wake();
    }

    PlayBacklog Push(std::vector<Item> items)
    {
        const CAutoLock lock(m_cs);
        for (Item& item : items) {
            m_ulBytes += item.Size();
            m_items.push_back(std::move(item));
        }
        m_cvWork.Wake();
        return Backlog();
    }

    // What a bounded push dropped, and what then waits.
    struct BoundedPush
    {
        PlayBacklog backlog;
        uint32_t ulDropped = 0;
        uint32_t ulDroppedBytes = 0;
        bool bKeptRestart = false; // what waits goes on from an item that `restarts` named
    };

    // The most that a bounded push of items that tell when they came lets wait: besides their number and bytes, the
    // time from the arrival of the oldest to that of the newest, the time that the oldest has waited for the thread.
    struct TimedBound
    {
        PlayBacklog most;
        uint32_t ulLongestWaitMs = UINT32_MAX;
    };

    // Queues the items, but never lets more than the bound wait: beyond it, what waits is dropped, up to the newest
    // item from which the stream can be decoded afresh, which is kept with all that follows it, or all of it when
    // none is there or what follows would not fit. A `cut` goes before what is kept, so that the handler hears of the
    // gap.
    template <class Restarts>
    BoundedPush PushWithin(std::vector<Item> items, PlayBacklog bound, Restarts restarts, std::optional<Item> cut)
    {
        return PushWithin(std::move(items), TimedBound{bound}, restarts, std::move(cut),
                          [](const Item&) { return std::optional<uint32_t>(); });
    }

    // The same for items whose `arrival` gives the millisecond at which each came, or nothing, as for a cut.
    template <class Restarts, class Arrival>
    BoundedPush PushWithin(std::vector<Item> items, TimedBound bound, Restarts restarts, std::optional<Item> cut,
                           Arrival arrival)
    {
        const CAutoLock lock(m_cs);
        for (Item& item : items) {
            m_ulBytes += item.Size();
            m_items.push_back(std::move(item));
        }
        BoundedPush result;
        Span all{m_items.size(), m_ulBytes};
        if (bound.ulLongestWaitMs != UINT32_MAX) {
            all.oldestMs = FirstArrival(m_items.begin(), m_items.end(), arrival);
            all.newestMs = FirstArrival(m_items.rbegin(), m_items.rend(), arrival);
        }
        if (Exceeds(bound, all, 0))
            result = DropBefore(FindRestart(bound, restarts, arrival), std::move(cut));
        m_cvWork.Wake();
        result.backlog = Backlog();
        return result;
    }

    template <class Predicate>
    PlayBacklog DiscardIf(Predicate discards)
    {
        const CAutoLock lock(m_cs);
        std::erase_if(m_items, discards);
        m_ulBytes = 0;
        ForEach([this](const Item& item) VANTU_REQUIRES(m_cs) { m_ulBytes += item.Size(); });
        return Backlog();
    }

    template <class Visitor>
    void ForEach(Visitor visit) const
    {
        const CAutoLock lock(m_cs);
        std::for_each(m_items.begin(), m_items.end(), visit);
    }

    // For the handler, which returns at once when this is false.
    [[nodiscard]] bool WaitForPlayTime(uint32_t ulDelayMs) { return m_timer.Wait(ulDelayMs); }
    // The same for a handler whose play time another thread may bring forward: it ends early, for the handler to look
    // again, once InterruptWait has been called since the last wait.
    [[nodiscard]] CPlayTimer::WaitEnd WaitForPlayTimeUnlessInterrupted(uint32_t ulDelayMs)
    {
        return m_timer.WaitUnlessInterrupted(ulDelayMs);
    }
    void InterruptWait() { m_timer.Interrupt(); }

private:
    PlayBacklog Backlog() const VANTU_REQUIRES(m_cs) { return {static_cast<uint32_t>(m_items.size()), m_ulBytes}; }

    // What waits from an item on: its number, its bytes, and the arrival times of its oldest and newest.
    struct Span
    {
        size_t nItems = 0;
        uint32_t ulBytes = 0;
        std::optional<uint32_t> oldestMs;
        std::optional<uint32_t> newestMs;

        template <class Arrival>
        void AddOlder(const Item& item, Arrival arrival)
        {
            ++nItems;
            ulBytes += item.Size();
            if (const std::optional<uint32_t> ms = arrival(item)) {
                oldestMs = *ms;
                newestMs = newestMs.value_or(*ms);
            }
        }
        uint32_t WaitMs() const
        {
            return oldestMs ? static_cast<uint32_t>(std::max<int32_t>(static_cast<int32_t>(*newestMs - *oldestMs), 0))
                            : 0;
        }
    };

    template <class Iterator, class Arrival>
    static std::optional<uint32_t> FirstArrival(Iterator first, Iterator last, Arrival arrival)
    {
        for (; first != last; ++first) {
            if (const std::optional<uint32_t> ms = arrival(*first))
                return ms;
        }
        return std::nullopt;
    }

    // With nMore items to come before it.
    static bool Exceeds(const TimedBound& bound, const Span& run, size_t nMore)
    {
        return run.nItems + nMore > bound.most.ulCntBufferedBsData || run.ulBytes > bound.most.ulBytes ||
               run.WaitMs() > bound.ulLongestWaitMs;
    }

    // The newest restart whose run, with a cut before it, fits in the bound; the end when there is none.
    template <class Restarts, class Arrival>
    size_t FindRestart(const TimedBound& bound, Restarts restarts, Arrival arrival) const VANTU_REQUIRES(m_cs)
    {
        Span run;
        for (size_t i = m_items.size(); i > 0; --i) {
            const Item& item = m_items[i - 1];
            run.AddOlder(item, arrival);
            if (Exceeds(bound, run, 1))
                break;
            if (restarts(item))
                return i - 1;
        }
        return m_items.size();
    }

    BoundedPush DropBefore(size_t nKept, std::optional<Item> cut) VANTU_REQUIRES(m_cs)
    {
        BoundedPush result{.ulDropped = static_cast<uint32_t>(nKept), .bKeptRestart = nKept < m_items.size()};
        for (size_t i = 0; i < nKept; ++i)
            result.ulDroppedBytes += m_items[i].Size();
        m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(nKept));
        m_ulBytes -= result.ulDroppedBytes;
        if (cut) {
            m_ulBytes += cut->Size();
            m_items.push_front(std::move(*cut));
        }
        return result;
    }

    std::optional<std::pair<Item, PlayBacklog>> Take()
    {
        const CAutoLock lock(m_cs);
        m_cvWork.WaitUntil(m_cs, [this]() VANTU_REQUIRES(m_cs) { return m_bStop || (!m_bHeld && !m_items.empty()); });
        if (m_bStop)
            return std::nullopt;
        Item item = std::move(m_items.front());
        m_items.pop_front();
        m_ulBytes -= item.Size();
        return std::pair(std::move(item), Backlog());
    }

    void Run()
    {
        m_site.Info("begin.");
        while (const auto next = Take())
            m_handler(next->first, next->second);
        m_site.Info("end.");
    }

    const TraceSite m_site;
    const Handler m_handler;
    CPlayTimer m_timer;

    CCriticalSection m_cs; // Guards the queue and the flags.
    CConditionVariable m_cvWork;
    std::deque<Item> m_items VANTU_GUARDED_BY(m_cs);
    uint32_t m_ulBytes VANTU_GUARDED_BY(m_cs) = 0;
    bool m_bHeld VANTU_GUARDED_BY(m_cs) = false;
    bool m_bStop VANTU_GUARDED_BY(m_cs) = false;

    CSimpleThread m_thread;
};

} // namespace vantu
