#pragma once

#include "capture/control/ptzf_standard.h"

namespace vantu {

// Drives a robotic stand, whose axes come and go as it connects, so it asks for them anew each time. Its lock guards
// the modes, the ranges and the inversion against the host's calls.
class CPTZFControllorKUBI final : public CImplements<CPTZFControllorStandard, IKUBIPTZFControllor>
{
public:
    CPTZFControllorKUBI() : CImplements(kStepPeriodMs) {}

    KvResult SetTiltInverted(bool bInverted) override
    {
        const CAutoLock lock(m_cs);
        m_bTiltInverted = bInverted;
        return kOk;
    }

private:
    static constexpr uint32_t kStepPeriodMs = 125;

    [[nodiscard]] bool InitializePTZFParameter() override
    {
        GetPTZFMode();
        return true;
    }

    PerAxis<PTZFMode> GetPTZFMode() override
    {
        const CAutoLock lock(m_cs);
        // The modes found, none included, are the answer.
        (void)FindModes({kRelativeOnly, kRelativeOnly, kEither, kRelativeOnly});
        return m_modes;
    }

    void DoAbsPTZFMotion(const PTZFDirections& directions) override
    {
        const CAutoLock lock(m_cs);
        CPTZFControllorStandard::DoAbsPTZFMotion(directions);
    }

    void DoRelPTZFMotion(const PTZFDirections& directions) override
    {
        const CAutoLock lock(m_cs);
        PTZFDirections applied = directions;
        if (m_bTiltInverted)
            applied[kAxisTilt] = -applied[kAxisTilt];
        CPTZFControllorStandard::DoRelPTZFMotion(applied);
    }

    CCriticalSection m_cs;
    bool m_bTiltInverted VANTU_GUARDED_BY(m_cs) = false;
};

} // namespace vantu
