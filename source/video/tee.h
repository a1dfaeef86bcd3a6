#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/os/lock.h"

#include <algorithm>
#include <vector>

namespace vantu {

// The body of the video tee and the sharing tee. Its lock is held across every call into an output, so connecting and
// disconnecting wait until a delivery has reached them all.
template <class ITeeOutput, class IInput, class IGuard, class IQuery>
class CTee : public CComponent<ITeeOutput, IInput, IQuery, CInputGuardPort<IGuard>, IInputExtra>
{
public:
    ~CTee() override
    {
        while (!m_outputs.empty())
            (void)CTee::DisconnectInput(m_outputs.front().Get()); // it always succeeds
    }

    KvResult ConnectInput(IInput* pInput) override
    {
        if (!pInput)
            return kOk;

        const CAutoLock lock(m_cs);
        if (std::find(m_outputs.begin(), m_outputs.end(), pInput) != m_outputs.end())
            return kNothingDone;
        if (const auto pGuard = Query<IGuard>(pInput)) {
            if (const KvResult result = pGuard->Lock(); result != kOk)
                return result;
        }
        m_outputs.emplace_back(pInput);
        return kOk;
    }

    KvResult DisconnectInput(IInput* pInput) override
    {
        RefPtr<IInput> pLeaving; // Released after the lock: its teardown may join a thread.
        const CAutoLock lock(m_cs);
        const auto it = std::find(m_outputs.begin(), m_outputs.end(), pInput);
        if (it == m_outputs.end())
            return kOk;
        pLeaving = std::move(*it);
        m_outputs.erase(it);
        if (const auto pGuard = Query<IGuard>(pLeaving))
            (void)pGuard->Unlock(); // it always succeeds
        return kOk;
    }

    KvResult GetConnectedInput(uint32_t ulIndex, IInput** ppInput) override
    {
        if (!ppInput)
            return kInvalidArgument;
        const CAutoLock lock(m_cs);
        if (ulIndex >= m_outputs.size())
            return kNothingDone;
        *ppInput = RefPtr(m_outputs[ulIndex]).Detach();
        return kOk;
    }

    // The smallest width and the smallest height that any output states.
    KvResult QueryMaxSize(VideoSize* pSize) override
    {
        if (!pSize)
            return kInvalidArgument;

        const auto tighter = [](uint32_t ulLimit, uint32_t ulStated) {
            return ulStated == 0 ? ulLimit : std::min(ulLimit, ulStated);
        };
        *pSize = {kNoSizeLimit, kNoSizeLimit};
        return ForEachOutput([&](IInput& output) {
            VideoSize stated{};
            const auto pQuery = Query<IQuery>(&output);
            if (pQuery && Succeeded(pQuery->QueryMaxSize(&stated)))
                *pSize = {tighter(pSize->ulWidth, stated.ulWidth), tighter(pSize->ulHeight, stated.ulHeight)};
        });
    }

    KvResult InputExtraData(const char* szKey, uintptr_t first, uint32_t ulSecond) override
    {
        return ForEachOutput([&](IInput& output) {
            if (const auto pExtra = Query<IInputExtra>(&output))
                (void)pExtra->InputExtraData(szKey, first, ulSecond); // an output's answer is not looked at
        });
    }

    // For an owner that must keep deliveries out over several steps.
    const CCriticalSection& DeliveryLock() const VANTU_RETURN_CAPABILITY(m_cs) { return m_cs; }

protected:
    template <class Call>
    [[nodiscard]] KvResult ForEachOutput(Call call)
    {
        const CAutoLock lock(m_cs);
        for (size_t i = 0; i < m_outputs.size();) {
            // An output may disconnect itself from inside the call, and the next one then takes its place.
            const RefPtr<IInput> pOutput = m_outputs[i];
            call(*pOutput);
            if (i < m_outputs.size() && m_outputs[i] == pOutput)
                ++i;
        }
        return kOk;
    }

private:
    CCriticalSection m_cs;
    std::vector<RefPtr<IInput>> m_outputs VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
