// A host that knows no headers: it calls by slot number, and its sink is a bare table of functions.
#pragma once

#include "facade/support/slot_tables.h"

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#if defined(__i386__)
#define MEMBER_CONVENTION __attribute__((thiscall))
#else
#define MEMBER_CONVENTION
#endif

namespace vantu::test {

constexpr size_t kMaxWords = 10;
using Words = std::array<uintptr_t, kMaxWords>;

struct RawReturn
{
    KvResult result;
    std::optional<size_t> nWordsPopped; // Only on 32 bits does the callee pop.
};

RawReturn CallSlotWith(void* pObject, size_t nSlot, const Words& words);

template <class... Args>
KvResult CallSlot(void* pObject, size_t nSlot, Args... args)
{
    return CallSlotWith(pObject, nSlot, {(uintptr_t)args...}).result;
}

struct SinkCall
{
    size_t nSlot;
    uintptr_t cookie;
    std::vector<uint32_t> values; // The low halves, of those after the cookie.

    bool operator==(const SinkCall&) const = default;
};

// Records every call.
template <class Sink>
class CRawSink
{
public:
    explicit CRawSink(KvResult answer = kOk) : m_answer(answer) { FillTable(std::make_index_sequence<kSlots>()); }

    Sink* AsSink() { return reinterpret_cast<Sink*>(this); }

    // Runs after each call is recorded, on the caller's thread and outside the sink's lock, with the call's words
    // after the cookie. Set before the engine that calls the sink is made.
    using Hook = std::function<void(const SinkCall&, std::span<const uintptr_t>)>;
    void OnCall(Hook hook) { m_onCall = std::move(hook); }

    std::vector<SinkCall> Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_calls, {});
    }

    // An SSRC fills only the low half of a 64-bit register.
    template <class Cookie>
    bool Saw(size_t nSlot, Cookie cookie)
    {
        const std::lock_guard lock(m_mutex);
        return std::ranges::any_of(
            m_calls, [&](const SinkCall& call) { return call.nSlot == nSlot && (Cookie)call.cookie == cookie; });
    }

private:
    static constexpr size_t kSlots = std::size(Slots<Sink>::entries);

    template <size_t>
    using Word = uintptr_t;

    template <size_t nSlot, size_t... nValue>
    static KvResult MEMBER_CONVENTION Record(CRawSink* pSink, uintptr_t cookie, Word<nValue>... values)
    {
        const std::array<uintptr_t, sizeof...(nValue)> words{values...};
        const SinkCall call{nSlot, cookie, {static_cast<uint32_t>(values)...}};
        {
            const std::lock_guard lock(pSink->m_mutex);
            pSink->m_calls.push_back(call);
        }
        if (pSink->m_onCall)
            pSink->m_onCall(call, words);
        return pSink->m_answer;
    }

    template <size_t nSlot, size_t... nValue>
    static void* Recorder(std::index_sequence<nValue...>)
    {
        return reinterpret_cast<void*>(&Record<nSlot, nValue...>);
    }

    template <size_t... nSlot>
    void FillTable(std::index_sequence<nSlot...>)
    {
        m_table = {Recorder<nSlot>(std::make_index_sequence<Slots<Sink>::entries[nSlot].nWords - 1>())...};
    }

    const void* const m_pTable = &m_table; // Where an object has its table: first of all.
    std::array<void*, kSlots> m_table;
    Hook m_onCall;
    const KvResult m_answer;
    std::mutex m_mutex;
    std::vector<SinkCall> m_calls;
};

} // namespace vantu::test
