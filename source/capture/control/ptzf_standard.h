#pragma once

#include <string>

#include "capture/control/ptzf_controllor.h"

namespace vantu {

// Moves each axis by its speed where the camera has one, and otherwise by stepping its position. The classes for
// particular models change single steps of this.
class CPTZFControllorStandard : public CPTZFControllor
{
public:
    static constexpr uint32_t kUsualStepPeriodMs = 20;

    explicit CPTZFControllorStandard(uint32_t ulStepPeriodMs = kUsualStepPeriodMs) : m_ulStepPeriodMs(ulStepPeriodMs) {}

protected:
    // The ways in which an axis may be moved.
    enum Allowed
    {
        kAbsoluteOnly = 1,
        kRelativeOnly = 2,
        kEither = kAbsoluteOnly | kRelativeOnly,
    };

    struct Range
    {
        int32_t lMin = 0;
        int32_t lMax = 0;
        int32_t lSteppingDelta = 0;
        int32_t lDefault = 0;

        // One step on from a position, but not past the end.
        int32_t Advance(int32_t lValue, int nDirection, int32_t lStep) const;
        // The step with which a whole travel takes that many; a multiple of the camera's own.
        int32_t StepForTravel(float fSteps) const;
    };

    // One write to one axis, as it is traced: "Class::DoAbsPTZFMotion_Pan".
    class CAxisMotion
    {
    public:
        CAxisMotion(CPTZFControllorStandard& owner, const char* szClass, PTZFMode mode, PTZFAxis axis);

        const char* Name() const { return m_strName.c_str(); }
        std::optional<int32_t> Read() const;
        void Write(int32_t lValue) const { Write(m_ulProperty, lValue); }
        void Write(uint32_t ulProperty, int32_t lValue) const;
        void TraceEnd() const;

    private:
        CPTZFControllorStandard& m_owner;
        const std::string m_strName;
        const uint32_t m_ulProperty;
    };

    static const char* AxisName(PTZFAxis axis);

    [[nodiscard]] bool InitializePTZFParameter() override { return FindModes({kEither, kEither, kEither, kEither}); }
    PerAxis<PTZFMode> GetPTZFMode() override { return m_modes; }
    void DoAbsPTZFMotion(const PTZFDirections& directions) override;
    void DoRelPTZFMotion(const PTZFDirections& directions) override;
    uint32_t GetAbsCmdSustainPeriod() const final { return m_ulStepPeriodMs; }

    // The direction of a step is never 0.
    virtual void StepAxis(PTZFAxis axis, int nDirection);
    virtual void DriveAxis(PTZFAxis axis, int nDirection);

    // False when the camera can move no axis.
    [[nodiscard]] bool FindModes(const PerAxis<Allowed>& allowed);
    void StepByOwnDelta(const char* szClass, PTZFAxis axis, int nDirection);
    void SendSpeed(const char* szClass, PTZFAxis axis, uint32_t ulProperty, int32_t lSpeed);

    PerAxis<PTZFMode> m_modes{};
    PerAxis<Range> m_ranges{}; // of the property that the mode uses

private:
    PTZFMode FindMode(PTZFAxis axis, Allowed allowed);
    [[nodiscard]] bool ReadRange(PTZFAxis axis, uint32_t ulProperty, const char* szKind);
    [[nodiscard]] bool NormalizeAbsRangeParam(Range& range) const;

    const uint32_t m_ulStepPeriodMs;
};

} // namespace vantu
