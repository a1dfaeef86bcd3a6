// Cameras whose standard controls do not quite mean what they should. Each class is named after the USB numbers of
// the first camera that needed it.
#pragma once

#include "capture/control/ptzf_standard.h"

namespace vantu {

// The tilt position counts upwards.
class CPTZFControllor_vid_046d : public CPTZFControllorStandard
{
protected:
    void StepAxis(PTZFAxis axis, int nDirection) override;
};

// Claims more zoom than it has.
class CPTZFControllor_vid_046d_pid_0837 final : public CPTZFControllor_vid_046d
{
    [[nodiscard]] bool InitializePTZFParameter() override;
};

// Two that cannot take steps at the usual pace.
class CPTZFControllor_vid_046d_pid_3530 final : public CPTZFControllorStandard
{
public:
    static constexpr uint32_t kStepPeriodMs = 300;
    CPTZFControllor_vid_046d_pid_3530() : CPTZFControllorStandard(kStepPeriodMs) {}
};

class CPTZFControllor_vid_25c1 final : public CPTZFControllorStandard
{
public:
    static constexpr uint32_t kStepPeriodMs = 80;
    CPTZFControllor_vid_25c1() : CPTZFControllorStandard(kStepPeriodMs) {}
};

// Zooms only by position, in steps too fine to use, and pans the wrong way round.
class CPTZFControllor_vid_2574_pid_0900 final : public CPTZFControllorStandard
{
    [[nodiscard]] bool InitializePTZFParameter() override;
    void StepAxis(PTZFAxis axis, int nDirection) override;
    void DriveAxis(PTZFAxis axis, int nDirection) override;
};

// Takes command codes of its own where speeds belong.
class CPTZFControllor_vid_04b4_pid_00fa final : public CPTZFControllorStandard
{
    [[nodiscard]] bool InitializePTZFParameter() override;
    void DriveAxis(PTZFAxis axis, int nDirection) override;
};

// Answers slowly, so the step grows with the time that the last one took, and a travel always lasts about as long.
class CPTZFControllor_vid_04da_pid_2456 final : public CPTZFControllorStandard
{
    void StepAxis(PTZFAxis axis, int nDirection) override;

    uint32_t m_ulLastCommandMs = 0;
};

} // namespace vantu
