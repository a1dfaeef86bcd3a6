#include "capture/control/ptzf_motion_models.h"

namespace vantu {
namespace {

constexpr uint32_t kTurnTravelMs = 7500;
constexpr uint32_t kLensTravelMs = 5000;

} // namespace

void CPTZFControllor_vid_046d::StepAxis(PTZFAxis axis, int nDirection)
{
    if (axis == kAxisTilt)
        StepByOwnDelta("CPTZFControllor_vid_046d", axis, nDirection);
    else
        CPTZFControllorStandard::StepAxis(axis, nDirection);
}

bool CPTZFControllor_vid_046d_pid_0837::InitializePTZFParameter()
{
    constexpr char kOperation[] = "CPTZFControllor_vid_046d_pid_0837::InitializePTZFParameter";
    constexpr Range kClaimed{100, 500};
    constexpr int32_t kRealMax = 270;

    const bool bUsable = CPTZFControllorStandard::InitializePTZFParameter();
    Range& zoom = m_ranges[kAxisZoom];
    if (m_modes[kAxisZoom] == PTZFMode::kAbsolute && zoom.lMin == kClaimed.lMin && zoom.lMax == kClaimed.lMax) {
        TraceObj(kTraceWarning, this, "%s adjusting absolute zoom range from 100-500 to 100-270", kOperation);
        zoom.lMax = kRealMax;
    } else {
        TraceObj(kTraceError, this, "%s min = %d,max = %d.", kOperation, zoom.lMin, zoom.lMax);
    }
    return bUsable;
}

bool CPTZFControllor_vid_2574_pid_0900::InitializePTZFParameter()
{
    TraceObj(kTraceWarning, this, "CPTZFControllor_vid_2574_pid_0900::InitializePTZFParameter using absolute zoom");
    return FindModes({kEither, kEither, kAbsoluteOnly, kEither});
}

void CPTZFControllor_vid_2574_pid_0900::StepAxis(PTZFAxis axis, int nDirection)
{
    constexpr Range kFineZoom{48, 2544, 1};
    const Range& range = m_ranges[axis];
    if (axis != kAxisZoom || range.lMin != kFineZoom.lMin || range.lMax != kFineZoom.lMax ||
        range.lSteppingDelta != kFineZoom.lSteppingDelta) {
        CPTZFControllorStandard::StepAxis(axis, nDirection);
        return;
    }

    const CAxisMotion motion(*this, "CPTZFControllor_vid_2574_pid_0900", PTZFMode::kAbsolute, axis);
    const std::optional<int32_t> lValue = motion.Read();
    if (!lValue)
        return;
    const uint32_t ulWholeSteps = kLensTravelMs / GetAbsCmdSustainPeriod(); // this camera counts whole steps only
    const int32_t lStep = range.StepForTravel(static_cast<float>(ulWholeSteps));
    const int32_t lNewValue = range.Advance(*lValue, nDirection, lStep);
    TraceObj(kTraceInfo, this, "%s lSteppingDelta = %d,newvalue = %d", motion.Name(), lStep, lNewValue);
    motion.Write(lNewValue);
    motion.TraceEnd();
}

void CPTZFControllor_vid_2574_pid_0900::DriveAxis(PTZFAxis axis, int nDirection)
{
    if (axis == kAxisPan)
        SendSpeed("CPTZFControllor_vid_2574_pid_0900", axis, kPTZFPanRelative, -nDirection);
    else
        CPTZFControllorStandard::DriveAxis(axis, nDirection);
}

bool CPTZFControllor_vid_04b4_pid_00fa::InitializePTZFParameter()
{
    constexpr char kOperation[] = "CPTZFControllor_vid_04b4_pid_00fa::InitializePTZFParameter";
    constexpr PerAxis<PTZFMode> kNeeded{PTZFMode::kRelative, PTZFMode::kRelative, PTZFMode::kRelative,
                                        PTZFMode::kUnsupported};

    TraceObj(kTraceWarning, this, "%s using custom parameter", kOperation);
    (void)FindModes({kRelativeOnly, kRelativeOnly, kRelativeOnly, kEither}); // the modes found are compared below
    m_modes[kAxisFocus] = PTZFMode::kUnsupported;
    if (m_modes != kNeeded)
        TraceObj(kTraceError, this, "%s some necessary motions unsupport", kOperation);
    return m_modes == kNeeded;
}

void CPTZFControllor_vid_04b4_pid_00fa::DriveAxis(PTZFAxis axis, int nDirection)
{
    struct Codes
    {
        uint32_t ulProperty;
        int32_t byDirection[3]; // negative, stop, positive
    };
    // Pan, tilt and zoom; focus is switched off.
    constexpr Codes kCodes[] = {
        {kPTZFPanRelative, {352, 416, 384}}, {kPTZFPanRelative, {320, 416, 288}}, {kPTZFZoomRelative, {3, 0, 2}}};
    SendSpeed("CPTZFControllor_vid_04b4_pid_00fa", axis, kCodes[axis].ulProperty,
              kCodes[axis].byDirection[nDirection + 1]);
}

void CPTZFControllor_vid_04da_pid_2456::StepAxis(PTZFAxis axis, int nDirection)
{
    const uint32_t ulStartMs = NowMs();
    const CAxisMotion motion(*this, "CPTZFControllor_vid_04da_pid_2456", PTZFMode::kAbsolute, axis);
    const std::optional<int32_t> lValue = motion.Read();
    if (!lValue)
        return;

    const uint32_t ulTravelMs = axis == kAxisPan || axis == kAxisTilt ? kTurnTravelMs : kLensTravelMs;
    const float fSteps =
        static_cast<float>(ulTravelMs) / static_cast<float>(GetAbsCmdSustainPeriod() + m_ulLastCommandMs);
    const int32_t lStep = m_ranges[axis].StepForTravel(fSteps);
    const int32_t lNewValue = m_ranges[axis].Advance(*lValue, nDirection, lStep);
    TraceObj(kTraceInfo, this, "%s Abs%sCmdGranularity = %f,value = %d,lSteppingDelta = %d,newvalue = %d",
             motion.Name(), AxisName(axis), fSteps, *lValue, lStep, lNewValue);
    motion.Write(lNewValue);
    m_ulLastCommandMs = NowMs() - ulStartMs;
    TraceObj(kTraceInfo, this, "%s end. cost time %u ms", motion.Name(), m_ulLastCommandMs);
}

} // namespace vantu
