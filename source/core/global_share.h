// The services that the whole process shares, each made on first use.
#pragma once

#include "core/ref_ptr.h"
#include "core/trace.h"

#include <utility>

namespace vantu {

class ITaskWorker;
class ITimeSchedule;
class IVideoFrameAllocator;

// Each service is a wrapper class in a slot with its own lock and count. A wrapper has a kName, an Init and an Uninit;
// with kKept it stays until Uninit, and otherwise only while it is referenced. The wrappers of libraries are in
// core/libraries. Components hold them through CSharedService.
class CGlobalShare
{
public:
    static CGlobalShare& GetGlobalShare();

    // Adds a reference; null, traced, when the service cannot be had. A later call tries again.
    template <class Wrapper>
    Wrapper* Rob();
    template <class Wrapper>
    void Rel(Wrapper* pService);

    // Empties every slot and traces those still referenced. Only when no component is left.
    void Uninit();

private:
    struct Slots;

    explicit CGlobalShare(Slots& slots) : m_slots(slots) {}

    Slots& m_slots;
};

// Holds one reference on a shared service, from Rob until Rel or its own end.
template <class Wrapper>
class CSharedService
{
public:
    CSharedService() = default;
    CSharedService(CSharedService&& other) noexcept : m_pService(std::exchange(other.m_pService, nullptr)) {}
    ~CSharedService() { Rel(); }

    CSharedService& operator=(CSharedService other) noexcept
    {
        std::swap(m_pService, other.m_pService);
        return *this;
    }

    // True at once when it is held already.
    [[nodiscard]] bool Rob()
    {
        if (!m_pService)
            m_pService = CGlobalShare::GetGlobalShare().Rob<Wrapper>();
        return m_pService != nullptr;
    }

    // The same, with a failure traced on the caller's behalf.
    [[nodiscard]] bool Rob(const TraceSite& site)
    {
        const bool bHeld = Rob();
        if (!bHeld)
            site.Error("CGlobalShare::GetGlobalShare().Rob_%s failed!", Wrapper::kName);
        return bHeld;
    }

    void Rel()
    {
        if (m_pService)
            CGlobalShare::GetGlobalShare().Rel(std::exchange(m_pService, nullptr));
    }

    Wrapper* Get() const { return m_pService; }
    Wrapper* operator->() const { return m_pService; }
    explicit operator bool() const { return m_pService != nullptr; }

private:
    Wrapper* m_pService = nullptr;
};

// A service that is one of the engine's own components.
template <class I>
class CObjectWrapper
{
public:
    static constexpr bool kKept = true;

    I* Object() const { return m_pObject.Get(); }
    void Uninit() { m_pObject.Reset(); }

protected:
    RefPtr<I> m_pObject;
};

class CVideoFrameAllocatorWrapper : public CObjectWrapper<IVideoFrameAllocator>
{
public:
    static constexpr const char* kName = "CVideoFrameAllocatorWrapper";
    [[nodiscard]] bool Init();
};

class CTimeScheduleWrapper : public CObjectWrapper<ITimeSchedule>
{
public:
    static constexpr const char* kName = "CTimeScheduleWrapper";
    [[nodiscard]] bool Init();
};

class CTaskWorkerWrapper : public CObjectWrapper<ITaskWorker>
{
public:
    static constexpr const char* kName = "CTaskWorkerWrapper";
    [[nodiscard]] bool Init();
};

} // namespace vantu
