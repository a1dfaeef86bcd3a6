// The patterns that every facade operation follows.
#pragma once

#include "core/ref_ptr.h"
#include "veneer/steps.h"

#include <new>
#include <type_traits>

namespace vantu {

// The base of a facade. Its engine derives from several, which is why no engine overrides a facade's operation: many
// have the same name in more than one.
template <class Interface, class SharedData>
class CFacade : public Interface
{
protected:
    CFacade(SharedData& shared, const char* szClass) : m_shared(shared), m_szClass(szClass) {}

    TraceSite Site(const char* szOperation) const { return {this, m_szClass, szOperation}; }

    template <class Unit, class... Args>
    [[nodiscard]] KvResult CreateUnit(const char* szOperation, Unit** phUnit, Args... args);

    SharedData& m_shared;

private:
    const char* const m_szClass;
};

template <class Unit>
[[nodiscard]] KvResult DestroyUnit(Unit* pUnit)
{
    if (!pUnit)
        return kInvalidArgument;
    pUnit->Uninit();
    delete pUnit;
    return kOk;
}

template <class Interface, class SharedData>
template <class Unit, class... Args>
KvResult CFacade<Interface, SharedData>::CreateUnit(const char* szOperation, Unit** phUnit, Args... args)
{
    if (!phUnit)
        return kInvalidArgument;
    *phUnit = nullptr;

    auto* pUnit = new (std::nothrow) Unit(m_shared);
    if (!pUnit) {
        Site(szOperation).Error("out of memory!");
        return kOutOfMemory;
    }
    if (const KvResult vr = pUnit->Init(args...); Failed(vr)) {
        Site(szOperation).Error("pUnit->Init failed! vr = 0x%x.", vr);
        (void)DestroyUnit(pUnit); // a unit just made is never null
        return vr;
    }
    *phUnit = pUnit;
    return kOk;
}

// For a handle that is a component's own interface: clears it, and has `create` fill it.
template <class I, class Create>
[[nodiscard]] KvResult CreateHandle(const TraceSite& site, const char* szCall, I** phOut, Create create)
{
    if (!phOut)
        return kInvalidArgument;
    *phOut = nullptr;
    return Traced(site, szCall, create());
}

[[nodiscard]] inline KvResult ReleaseHandle(IKvUnknown* hComponent)
{
    if (!hComponent)
        return kInvalidArgument;
    hComponent->Release();
    return kOk;
}

// Calls an operation of whatever has it: the handle itself (a unit or a component), else the unit's component, else a
// second interface of the component, whose absence gives kNotImplemented.
template <class Handle, class Owner, class... Params>
[[nodiscard]] KvResult Forward(Handle* handle, KvResult (Owner::*operation)(Params...),
                               std::type_identity_t<Params>... args)
{
    if (!handle)
        return kInvalidArgument;

    if constexpr (std::is_base_of_v<Owner, Handle>) {
        return (handle->*operation)(args...);
    } else if constexpr (std::is_base_of_v<IKvUnknown, Handle>) {
        const RefPtr<Owner> pSecond = Query<Owner>(handle);
        return pSecond ? (pSecond.Get()->*operation)(args...) : kNotImplemented;
    } else {
        return Forward(handle->GetComponent(), operation, args...);
    }
}

// Forward for an operation that takes a second handle, which must not be null either.
template <class Handle, class Owner, class Peer>
[[nodiscard]] KvResult Link(Handle* handle, KvResult (Owner::*operation)(Peer*), std::type_identity_t<Peer*> hPeer)
{
    return hPeer ? Forward(handle, operation, hPeer) : kInvalidArgument;
}

// Hosts may pass any byte for the switch of an optional element.
constexpr bool IsOn(uint8_t bSwitch)
{
    return bSwitch == 1;
}

// The port that producers connect to; null for a null handle.
template <class Unit>
auto* InputOf(Unit* pUnit)
{
    return pUnit ? pUnit->GetInput() : nullptr;
}

// An operation that only holds its place in the interface.
template <class... Pointers>
[[nodiscard]] KvResult Reserved(const Pointers*... required)
{
    return (... && required) ? kNotImplemented : kInvalidArgument;
}

} // namespace vantu
