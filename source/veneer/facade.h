// The patterns that every facade operation follows.
#pragma once

#include "core/ref_ptr.h"
#include "vantu/video_frame.h"
#include "vantu/video_renderer.h"
#include "vantu/video_wall.h"
#include "veneer/handle_set.h"
#include "veneer/links.h"
#include "veneer/steps.h"
#include "veneer/unit.h"

#include <cinttypes>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace vantu {

// The kind of a handle, by which the handle set tells a send channel's handle from a receive channel's.
template <class Handle>
inline constexpr char kHandleKind = 0;

// The trace of a facade that refuses a handle which is not live.
inline void TraceInvalidHandle(const TraceSite& site, const void* hHandle)
{
    site.Error("invalid handle! handle = 0x%" PRIxPTR ".", TraceHandle(hHandle));
}

// The trace of a Create, or of any call that hands something out, that was given nowhere to put it.
inline void TraceEmptyOut(const TraceSite& site)
{
    site.Error("invalid argument. the out pointer is empty.");
}

// The trace of an operation on two that was given no second one.
inline void TraceEmptyPeer(const TraceSite& site)
{
    site.Error("invalid argument. the second handle is empty.");
}

// Takes one of a facade's handles back from the set for its Destroy: kInvalidArgument for one that is not live, and
// kFailed for a Destroy from inside a call on the same handle (from a sink that the call raised), which would wait for
// itself for ever.
[[nodiscard]] inline KvResult WithdrawHandle(const TraceSite& site, const void* hHandle, const void* pKind,
                                             const void* pIssuer)
{
    switch (CHandleSet::Instance().Withdraw(hHandle, pKind, pIssuer)) {
    case CHandleSet::Withdrawal::kDone: return kOk;
    case CHandleSet::Withdrawal::kNotLive: TraceInvalidHandle(site, hHandle); return kInvalidArgument;
    case CHandleSet::Withdrawal::kFromInside:
        site.Error("called from inside a call on the same handle! handle = 0x%" PRIxPTR ".", TraceHandle(hHandle));
        return kFailed;
    }
    return kFailed;
}

// The traces of a Destroy that a sink has made: one of the handle's own; any that the engine raised, for an engine's
// Destroy; and the engine's packet sink, which sends for all of the engine's channels and names none of them.
inline void TraceRaisingDestroy(const TraceSite& site, const void* hHandle)
{
    site.Error("called from inside a sink of the same handle! handle = 0x%" PRIxPTR ".", TraceHandle(hHandle));
}
inline void TraceEngineRaisingDestroy(const TraceSite& site, const void* pEngine)
{
    site.Error("called from inside a sink that the engine raised! handle = 0x%" PRIxPTR ".", TraceHandle(pEngine));
}
inline void TracePacketSinkDestroy(const TraceSite& site, const void* hHandle)
{
    site.Error("called from inside the engine's packet sink! handle = 0x%" PRIxPTR ".", TraceHandle(hHandle));
}

// A handle that its set counts in for as long as one call runs on it (see CHandleSet). Empty for a null handle and for
// one that was refused.
template <class Handle>
class [[nodiscard]] CHeldHandle
{
public:
    CHeldHandle() = default;
    // Refuses, with a trace, a handle that the issuer (any, for null) has not handed out as one of this kind.
    CHeldHandle(const TraceSite& site, Handle* hHandle, const void* pKind, const void* pIssuer)
        : CHeldHandle(hHandle, {pKind}, pIssuer)
    {
        if (hHandle && !m_pHandle)
            TraceInvalidHandle(site, hHandle);
    }
    // Without a trace: a handle of the first of these kinds that the issuer has handed out.
    CHeldHandle(Handle* hHandle, std::initializer_list<const void*> kinds, const void* pIssuer)
    {
        if (!hHandle)
            return;
        for (const void* pKind : kinds) {
            if (CHandleSet::Instance().Enter(hHandle, pKind, pIssuer, m_call)) {
                m_pHandle = hHandle;
                return;
            }
        }
    }
    ~CHeldHandle()
    {
        if (m_pHandle)
            CHandleSet::Instance().Leave(m_call);
    }
    CHeldHandle(const CHeldHandle&) = delete;
    CHeldHandle& operator=(const CHeldHandle&) = delete;

    Handle* Get() const { return m_pHandle; }
    Handle* operator->() const { return m_pHandle; }
    explicit operator bool() const { return m_pHandle != nullptr; }

private:
    Handle* m_pHandle = nullptr;
    CHandleSet::CCall m_call;
};

// An input that an operation connects. A renderer or a tile, which a facade of any engine handed out, is held for the
// call as a handle is, and one that was destroyed is refused with a trace, until its address is handed out again or its
// storage goes back to the heap (see CRetiredBlocks). Any other input is the host's own, which the host keeps alive,
// and is taken as it is.
class [[nodiscard]] CHeldInput
{
public:
    CHeldInput(const TraceSite& site, IVideoInput* hInput, std::initializer_list<const void*> kinds)
        : m_held(hInput, kinds, nullptr)
    {
        if (!hInput || m_held)
            return;
        if (CHandleSet::Instance().WasWithdrawn(hInput))
            TraceInvalidHandle(site, hInput);
        else
            m_pOwn = hInput;
    }

    // Null for a null or refused input.
    IVideoInput* Get() const { return m_held ? m_held.Get() : m_pOwn; }

private:
    const CHeldHandle<IVideoInput> m_held;
    IVideoInput* m_pOwn = nullptr;
};

// The base of a facade. Its engine derives from several, which is why no engine overrides a facade's operation: many
// have the same name in more than one.
//
// A facade knows the handles that it handed out and has not destroyed, and refuses any other with kInvalidArgument
// and a trace on behalf of the operation; a null first handle it refuses without a trace, and a null second one or a
// null out pointer with one. Each operation holds its handles from before it first reads anything behind them until it
// returns. An IVideoInput that an operation connects need not be a handle: any input that the host holds a reference
// on will do, a renderer or its own (see CHeldInput).
template <class Interface, class SharedData>
class CFacade : public Interface
{
protected:
    CFacade(SharedData& shared, const char* szClass) : m_shared(shared), m_szClass(szClass) {}
    ~CFacade() override
    {
        LetGoOfLeftOvers();
        CHandleSet::Instance().Forget(this);
    }

    // For an engine that goes while the host still has some of this facade's handles (of this kind, unless it is
    // void): destroys each as its Destroy would, newest first, with a trace, so that nothing of them runs or is left
    // once the engine is gone. The engine calls it for what feeds before what is fed.
    template <class Handle = void>
    void LetGoOfLeftOvers() const
    {
        const void* const pKind = std::is_void_v<Handle> ? nullptr : KindOf<Handle>();
        for (const CHandleSet::LeftOver& leftOver : CHandleSet::Instance().WithdrawAll(this, pKind)) {
            Site("Uninit").Error("HANDLE NOT BE DESTROYED! handle = 0x%" PRIxPTR ". DO FORCE Uninit.",
                                 TraceHandle(leftOver.pHandle));
            CLinks::Instance().CutAll(Site("Uninit"), leftOver.pHandle);
            leftOver.pfnDispose(leftOver.pHandle, leftOver.ulIssues);
        }
    }

    TraceSite Site(const char* szOperation) const { return {this, m_szClass, szOperation}; }

    // One of this facade's handles.
    template <class Handle>
    CHeldHandle<Handle> Hold(const char* szOperation, Handle* hHandle) const
    {
        return HoldIssued(szOperation, hHandle, this);
    }
    // The second handle of an operation on two, which a facade of its kind in any engine handed out. Unlike the
    // first, a null one is traced.
    template <class Handle>
    CHeldHandle<Handle> HoldPeer(const char* szOperation, Handle* hHandle) const
    {
        return HoldIssued(szOperation, Given(szOperation, hHandle), nullptr);
    }
    // A second argument that is no handle of the engine's, such as a renderer that a channel feeds: traced when null.
    template <class Peer>
    Peer* Given(const char* szOperation, Peer* pPeer) const
    {
        if (!pPeer)
            TraceEmptyPeer(Site(szOperation));
        return pPeer;
    }
    // The input that a capture or a receive channel is to feed, a renderer's or a tile's of any engine, or the host's.
    CHeldInput HoldInput(const char* szOperation, IVideoInput* hInput) const
    {
        return {Site(szOperation), hInput, {KindOf<IVideoRenderer>(), KindOf<IVideoWallSubRenderer>()}};
    }

    template <class Unit, class... Args>
    [[nodiscard]] KvResult CreateUnit(const char* szOperation, Unit** phUnit, Args... args);
    template <class Unit>
    [[nodiscard]] KvResult DestroyUnit(const char* szOperation, Unit* hUnit);

    // For a handle that is a component's own interface: clears it, has `create` fill it, and hands out what it gives.
    template <class I, class Create>
    [[nodiscard]] KvResult CreateHandle(const char* szOperation, const char* szCall, I** phOut, Create create)
    {
        if (!phOut) {
            TraceEmptyOut(Site(szOperation));
            return kInvalidArgument;
        }
        *phOut = nullptr;
        return HandOut(Traced(Site(szOperation), szCall, create()), phOut);
    }
    // A component that a call has given the host with a reference becomes one of this facade's handles.
    template <class I>
    [[nodiscard]] KvResult HandOut(KvResult result, I** phOut) const
    {
        if (Succeeded(result) && phOut && *phOut)
            Issue(*phOut, &ReleaseIssues<I>);
        return result;
    }
    // Gives up the host's reference.
    template <class I>
    [[nodiscard]] KvResult ReleaseHandle(const char* szOperation, I* hComponent)
    {
        if (!hComponent)
            return kInvalidArgument;
        if (const KvResult result = Withdraw(szOperation, hComponent); Failed(result))
            return result;
        CLinks::Instance().CutAll(Site(szOperation), hComponent);
        hComponent->Release();
        return kOk;
    }

    SharedData& m_shared;

private:
    template <class Handle>
    static const void* KindOf()
    {
        return &kHandleKind<std::remove_cv_t<Handle>>;
    }

    template <class Handle>
    CHeldHandle<Handle> HoldIssued(const char* szOperation, Handle* hHandle, const void* pIssuer) const
    {
        return {Site(szOperation), hHandle, KindOf<Handle>(), pIssuer};
    }

    // A component that is an input may be passed to be fed, where the host's own inputs are taken too.
    template <class Handle>
    void Issue(Handle* hHandle, CHandleSet::Disposal pfnDispose) const
    {
        CHandleSet::Instance().Issue(hHandle, KindOf<Handle>(), this, pfnDispose,
                                     std::is_base_of_v<IVideoInput, Handle>);
    }

    // The disposals of the handles that an engine's teardown finds still out.
    template <class Unit>
    static void DiscardIssue(const void* hUnit, uint32_t /*ulIssues*/)
    {
        Discard(static_cast<Unit*>(const_cast<void*>(hUnit))); // a unit is handed out once
    }
    template <class I>
    static void ReleaseIssues(const void* hComponent, uint32_t ulIssues)
    {
        auto* const pComponent = static_cast<I*>(const_cast<void*>(hComponent));
        for (uint32_t i = 0; i < ulIssues; ++i)
            pComponent->Release();
    }

    template <class Handle>
    [[nodiscard]] KvResult Withdraw(const char* szOperation, Handle* hHandle) const
    {
        return WithdrawHandle(Site(szOperation), hHandle, KindOf<Handle>(), this);
    }

    // A Destroy from one of the unit's sinks, from the packet sink, or from a sink that its component's thread raised
    // in a unit that it feeds, is refused (see CUnit::IsRaising, IsInPacketSink and IsFeedingThread): kFailed, with a
    // trace.
    template <class Unit>
    [[nodiscard]] KvResult CheckNotRaising(const char* szOperation, Unit* hUnit) const
    {
        const CHeldHandle<Unit> unit = Hold(szOperation, hUnit); // so that it stays whole while it is asked
        if (!unit)
            return kInvalidArgument;
        if (unit->IsRaising()) {
            TraceRaisingDestroy(Site(szOperation), hUnit);
            return kFailed;
        }
        if (unit->IsInPacketSink()) {
            TracePacketSinkDestroy(Site(szOperation), hUnit);
            return kFailed;
        }
        if (unit->IsFeedingThread()) {
            Site(szOperation)
                .Error("called from a thread that the handle's own work runs on! handle = 0x%" PRIxPTR ".",
                       TraceHandle(hUnit));
            return kFailed;
        }
        return kOk;
    }

    // Uninit lets go of the components while the unit is still whole.
    template <class Unit>
    static void Discard(Unit* pUnit)
    {
        pUnit->Uninit();
        delete pUnit;
    }

    const char* const m_szClass;
};

template <class Interface, class SharedData>
template <class Unit, class... Args>
KvResult CFacade<Interface, SharedData>::CreateUnit(const char* szOperation, Unit** phUnit, Args... args)
{
    if (!phUnit) {
        TraceEmptyOut(Site(szOperation));
        return kInvalidArgument;
    }
    *phUnit = nullptr;

    auto* pUnit = new (std::nothrow) Unit(m_shared);
    if (!pUnit) {
        Site(szOperation).Error("out of memory!");
        return kOutOfMemory;
    }
    if (const KvResult vr = pUnit->Init(args...); Failed(vr)) {
        Site(szOperation).Error("pUnit->Init failed! vr = 0x%x.", vr);
        Discard(pUnit);
        return vr;
    }
    Issue(pUnit, &DiscardIssue<Unit>);
    *phUnit = pUnit;
    return kOk;
}

template <class Interface, class SharedData>
template <class Unit>
KvResult CFacade<Interface, SharedData>::DestroyUnit(const char* szOperation, Unit* hUnit)
{
    if (!hUnit)
        return kInvalidArgument;
    if (const KvResult result = CheckNotRaising(szOperation, hUnit); Failed(result))
        return result;
    if (const KvResult result = Withdraw(szOperation, hUnit); Failed(result))
        return result;
    CLinks::Instance().CutAll(Site(szOperation), hUnit);
    Discard(hUnit);
    return kOk;
}

// Calls an operation of whatever has it: the object itself (a unit or a component), else the unit's component, else
// a second interface of the component, whose absence gives kNotImplemented. For what a unit holds, never for a host's
// handle, which goes through Forward.
template <class Object, class Owner, class... Params>
[[nodiscard]] KvResult CallOn(Object* pObject, KvResult (Owner::*operation)(Params...),
                              std::type_identity_t<Params>... args)
{
    if (!pObject)
        return kInvalidArgument;

    if constexpr (std::is_base_of_v<Owner, Object>) {
        return (pObject->*operation)(args...);
    } else if constexpr (std::is_base_of_v<IKvUnknown, Object>) {
        const RefPtr<Owner> pSecond = Query<Owner>(pObject);
        return pSecond ? (pSecond.Get()->*operation)(args...) : kNotImplemented;
    } else {
        return CallOn(pObject->GetComponent(), operation, args...);
    }
}

// CallOn for the handle of a facade operation: kInvalidArgument for a null or refused one.
template <class Handle, class Owner, class... Params>
[[nodiscard]] KvResult Forward(const CHeldHandle<Handle>& handle, KvResult (Owner::*operation)(Params...),
                               std::type_identity_t<Params>... args)
{
    return CallOn(handle.Get(), operation, args...);
}

// Forward for an operation that takes a second handle, which must not be null either.
template <class Handle, class Owner, class Peer>
[[nodiscard]] KvResult Link(const CHeldHandle<Handle>& handle, KvResult (Owner::*operation)(Peer*),
                            std::type_identity_t<Peer*> hPeer)
{
    return hPeer ? Forward(handle, operation, hPeer) : kInvalidArgument;
}

// The port that producers connect to; null for a null or refused handle.
template <class Unit>
auto* InputOf(const CHeldHandle<Unit>& unit)
{
    return unit ? unit->GetInput() : nullptr;
}

// The output through which a producer feeds its consumers: a unit's own tee or chain (GetOutput), else its
// component's, or the handle's own for a handle that is a component.
template <class Producer>
auto OutputOf(Producer* pProducer)
{
    if constexpr (requires { pProducer->GetOutput(); })
        return RefPtr(pProducer->GetOutput());
    else if constexpr (requires { pProducer->GetComponent(); })
        return Query<IVideoOutput>(pProducer->GetComponent());
    else
        return Query<IVideoOutput>(pProducer);
}

// Parts an output and an input that it may feed, whatever has become of the units that hold them: a tee lets go of
// that input; an output of one consumer lets go of it when that is what it feeds, or what an element spliced in behind
// it (a data grabber) feeds.
template <class Output, class Input>
void Unlink(Output& output, Input* pInput)
{
    if constexpr (requires { output.DisconnectInput(pInput); }) {
        (void)output.DisconnectInput(pInput); // a tee's disconnection always succeeds
    } else {
        for (RefPtr pOutput(&output); pOutput;) {
            RefPtr<Input> pConnected;
            (void)pOutput->GetConnectedInput(pConnected.Put()); // it fails only for a null pointer
            if (pConnected.Get() == pInput) {
                (void)pOutput->DisconnectInput(); // it always succeeds
                return;
            }
            pOutput = Query<Output>(pConnected);
        }
    }
}

// The cut of a link (see CLinks), which holds the two ends' components.
template <class Output, class Input>
CLinks::Cut CutOf(RefPtr<Output> pOutput, Input* pInput)
{
    return [pOutput = std::move(pOutput), pLinked = RefPtr(pInput)] {
        if (pOutput)
            Unlink(*pOutput, pLinked.Get());
    };
}

// Link for a connect, which is known from when it has succeeded until a disconnect of the two, so that a Destroy of
// either end disconnects them first. hConsumer names the consumer: a handle, or an input of the host's own.
template <class Producer, class Owner, class Input>
[[nodiscard]] KvResult Join(const CHeldHandle<Producer>& producer, KvResult (Owner::*connect)(Input*),
                            const void* hConsumer, Input* pInput)
{
    const KvResult result = Link(producer, connect, pInput);
    if (Succeeded(result))
        CLinks::Instance().Add(producer.Get(), hConsumer, pInput, CutOf(OutputOf(producer.Get()), pInput));
    return result;
}
// For a consumer that is a handle of a facade.
template <class Producer, class Owner, class Input, class Consumer>
[[nodiscard]] KvResult Join(const CHeldHandle<Producer>& producer, KvResult (Owner::*connect)(Input*),
                            const CHeldHandle<Consumer>& consumer)
{
    return Join(producer, connect, consumer.Get(), InputOf(consumer));
}
// For the input of a renderer, a tile or the host's own.
template <class Producer, class Owner>
[[nodiscard]] KvResult Join(const CHeldHandle<Producer>& producer, KvResult (Owner::*connect)(IVideoInput*),
                            const CHeldInput& input)
{
    return Join(producer, connect, input.Get(), input.Get());
}

// Link for the disconnect of a Join. A producer of one consumer (bWhicheverFed) lets go of whichever it feeds.
template <class Producer, class Owner, class Input>
[[nodiscard]] KvResult Part(const CHeldHandle<Producer>& producer, KvResult (Owner::*disconnect)(Input*),
                            const void* hConsumer, Input* pInput, bool bWhicheverFed = false)
{
    const KvResult result = Link(producer, disconnect, pInput);
    if (Succeeded(result))
        CLinks::Instance().Remove(producer.Get(), bWhicheverFed ? nullptr : hConsumer,
                                  bWhicheverFed ? nullptr : pInput);
    return result;
}
template <class Producer, class Disconnect, class Consumer>
[[nodiscard]] KvResult Part(const CHeldHandle<Producer>& producer, Disconnect disconnect,
                            const CHeldHandle<Consumer>& consumer, bool bWhicheverFed = false)
{
    return Part(producer, disconnect, consumer.Get(), InputOf(consumer), bWhicheverFed);
}

// Join for a consumer whose component has no thread of its own, and so raises its callbacks on the producer's: while
// they are connected, those callbacks name the producer, whose Destroy would wait for that thread (see CRaising). The
// first delivery may come before the connect returns, so the producer is named from before it until it is refused.
template <class Producer, class Consumer>
[[nodiscard]] KvResult Feed(const CHeldHandle<Producer>& producer, const CHeldHandle<Consumer>& consumer)
{
    if (!producer || !consumer)
        return kInvalidArgument;
    CFeederMark& feeders = consumer->Feeders();
    feeders.Connecting(producer.Get());
    const KvResult result = producer->ConnectInput(consumer->GetInput());
    feeders.Connected(producer.Get(), Succeeded(result));
    if (Succeeded(result))
        CLinks::Instance().Add(producer.Get(), consumer.Get(), consumer->GetInput(),
                               CutOf(OutputOf(producer.Get()), consumer->GetInput()));
    return result;
}

template <class Producer, class Consumer>
[[nodiscard]] KvResult Unfeed(const CHeldHandle<Producer>& producer, const CHeldHandle<Consumer>& consumer,
                              bool bWhicheverFed)
{
    if (!producer || !consumer)
        return kInvalidArgument;
    const KvResult result = producer->DisconnectInput(consumer->GetInput());
    if (Succeeded(result)) {
        consumer->Feeders().Disconnected(producer.Get());
        CLinks::Instance().Remove(producer.Get(), bWhicheverFed ? nullptr : consumer.Get());
    }
    return result;
}

// Hosts may pass any byte for the switch of an optional element.
constexpr bool IsOn(uint8_t bSwitch)
{
    return bSwitch == 1;
}

// An operation that only holds its place in the interface.
template <class Handle, class... Pointers>
[[nodiscard]] KvResult Reserved(const CHeldHandle<Handle>& handle, const Pointers*... required)
{
    return handle && (... && required) ? kNotImplemented : kInvalidArgument;
}

} // namespace vantu
