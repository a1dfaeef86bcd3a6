#include "capture/control/ptzf_standard.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr char kClass[] = "CPTZFControllorStandard";

int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

const char* CPTZFControllorStandard::AxisName(PTZFAxis axis)
{
    return PerAxis<const char*>{"Pan", "Tilt", "Zoom", "Focus"}[axis];
}

int32_t CPTZFControllorStandard::Range::Advance(int32_t lValue, int nDirection, int32_t lStep) const
{
    return nDirection > 0 ? std::min(Saturate(int64_t{lValue} + lStep), lMax)
                          : std::max(Saturate(int64_t{lValue} - lStep), lMin);
}

int32_t CPTZFControllorStandard::Range::StepForTravel(float fSteps) const
{
    const auto delta = static_cast<int64_t>(static_cast<float>(int64_t{lMax} - lMin) / fSteps);
    return delta > lSteppingDelta ? Saturate(delta - delta % lSteppingDelta) : lSteppingDelta;
}

CPTZFControllorStandard::CAxisMotion::CAxisMotion(CPTZFControllorStandard& owner, const char* szClass, PTZFMode mode,
                                                  PTZFAxis axis)
    : m_owner(owner),
      m_strName(std::string(szClass) + (mode == PTZFMode::kAbsolute ? "::DoAbsPTZFMotion_" : "::DoRelPTZFMotion_") +
                AxisName(axis)),
      m_ulProperty((mode == PTZFMode::kAbsolute ? kPTZFPan : kPTZFPanRelative) + axis)
{}

std::optional<int32_t> CPTZFControllorStandard::CAxisMotion::Read() const
{
    int32_t lValue = 0;
    const KvResult result = m_owner.m_pVideoCameraPTZF->VideoCameraPTZFGet(m_ulProperty, &lValue);
    if (Succeeded(result))
        return lValue;
    TraceObj(kTraceError, &m_owner, "%s VideoCameraPTZFGet failed! sr = 0x%x.", Name(), result);
    return std::nullopt;
}

void CPTZFControllorStandard::CAxisMotion::Write(uint32_t ulProperty, int32_t lValue) const
{
    if (const KvResult result = m_owner.m_pVideoCameraPTZF->VideoCameraPTZFSet(ulProperty, lValue); Failed(result))
        TraceObj(kTraceError, &m_owner, "%s VideoCameraPTZFSet failed! sr = 0x%x.", Name(), result);
}

void CPTZFControllorStandard::CAxisMotion::TraceEnd() const
{
    TraceObj(kTraceInfo, &m_owner, "%s end.", Name());
}

bool CPTZFControllorStandard::FindModes(const PerAxis<Allowed>& allowed)
{
    for (const PTZFAxis axis : kPTZFAxes)
        m_modes[axis] = FindMode(axis, allowed[axis]);
    return m_modes != PerAxis<PTZFMode>{};
}

PTZFMode CPTZFControllorStandard::FindMode(PTZFAxis axis, Allowed allowed)
{
    const CallSite site(this, kClass, "InitializePTZFParameter");
    if ((allowed & kRelativeOnly) && ReadRange(axis, kPTZFPanRelative + axis, "_Relative"))
        return PTZFMode::kRelative;
    if (!(allowed & kAbsoluteOnly) || !ReadRange(axis, kPTZFPan + axis, "")) {
        site.Info("%s unsupported.", AxisName(axis));
        return PTZFMode::kUnsupported;
    }
    if (NormalizeAbsRangeParam(m_ranges[axis]))
        return PTZFMode::kAbsolute;
    site.Error("%s range parameters are incorrect.", AxisName(axis));
    return PTZFMode::kUnsupported;
}

bool CPTZFControllorStandard::ReadRange(PTZFAxis axis, uint32_t ulProperty, const char* szKind)
{
    Range& range = m_ranges[axis];
    if (Failed(m_pVideoCameraPTZF->VideoCameraPTZFGetRange(ulProperty, &range.lMin, &range.lMax, &range.lSteppingDelta,
                                                           &range.lDefault)))
        return false;
    CallSite(this, kClass, "InitializePTZFParameter")
        .Info("%s%s supported. min = %d,max = %d,step = %d,default = %d.", AxisName(axis), szKind, range.lMin,
              range.lMax, range.lSteppingDelta, range.lDefault);
    return true;
}

bool CPTZFControllorStandard::NormalizeAbsRangeParam(Range& range) const
{
    const CallSite site(this, kClass, "NormalizeAbsRangeParam");
    if (!site.Check(range.lMin <= range.lMax, "min > max."))
        return false;
    if (range.lSteppingDelta == 0) {
        site.Warning("0 == lSteppingDelta.");
        range.lSteppingDelta = 1;
    }
    if (range.lDefault < range.lMin)
        site.Warning("lDefault < lMin.");
    if (range.lDefault > range.lMax)
        site.Warning("lDefault > lMax.");
    return true;
}

void CPTZFControllorStandard::DoAbsPTZFMotion(const PTZFDirections& directions)
{
    for (const PTZFAxis axis : kPTZFAxes) {
        if (m_modes[axis] == PTZFMode::kAbsolute && directions[axis] != 0)
            StepAxis(axis, directions[axis]);
    }
}

// Stops go first, because on some cameras stopping one axis stops them all.
void CPTZFControllorStandard::DoRelPTZFMotion(const PTZFDirections& directions)
{
    for (const bool bMoving : {false, true}) {
        for (const PTZFAxis axis : kPTZFAxes) {
            if (m_modes[axis] == PTZFMode::kRelative && (directions[axis] != 0) == bMoving)
                DriveAxis(axis, directions[axis]);
        }
    }
}

// On most cameras the tilt position counts downwards.
void CPTZFControllorStandard::StepAxis(PTZFAxis axis, int nDirection)
{
    StepByOwnDelta(kClass, axis, axis == kAxisTilt ? -nDirection : nDirection);
}

void CPTZFControllorStandard::DriveAxis(PTZFAxis axis, int nDirection)
{
    const int64_t speed = m_ranges[axis].lDefault != 0 ? m_ranges[axis].lDefault : 1;
    SendSpeed(kClass, axis, kPTZFPanRelative + axis, Saturate(nDirection * speed));
}

void CPTZFControllorStandard::StepByOwnDelta(const char* szClass, PTZFAxis axis, int nDirection)
{
    const CAxisMotion motion(*this, szClass, PTZFMode::kAbsolute, axis);
    const std::optional<int32_t> lValue = motion.Read();
    if (!lValue)
        return;
    const Range& range = m_ranges[axis];
    const int32_t lNewValue = range.Advance(*lValue, nDirection, range.lSteppingDelta);
    TraceObj(kTraceInfo, this, "%s value = %d,lSteppingDelta = %d,newvalue = %d", motion.Name(), *lValue,
             range.lSteppingDelta, lNewValue);
    motion.Write(lNewValue);
    motion.TraceEnd();
}

void CPTZFControllorStandard::SendSpeed(const char* szClass, PTZFAxis axis, uint32_t ulProperty, int32_t lSpeed)
{
    const CAxisMotion motion(*this, szClass, PTZFMode::kRelative, axis);
    TraceObj(kTraceInfo, this, "%s newvalue = %d", motion.Name(), lSpeed);
    motion.Write(ulProperty, lSpeed);
    motion.TraceEnd();
}

} // namespace vantu
