#include "capture/control/ptzf_controllor.h"

#include <algorithm>
#include <string>

namespace vantu {
namespace {

// Cameras lose speed commands that follow each other more closely.
constexpr uint32_t kRelCmdMinIntervalMs = 50;

constexpr const char* kCommandNames[] = {"CMD_Start", "CMD_Continue", "CMD_Stop", "CMD_Timeout"};

PTZFDirections Signs(PTZFDirections directions)
{
    for (int& nDirection : directions)
        nDirection = std::clamp(nDirection, -1, 1);
    return directions;
}

std::string Text(const PTZFDirections& directions)
{
    std::string strText;
    for (const int nDirection : directions)
        strText += (strText.empty() ? "" : ",") + std::to_string(nDirection);
    return strText;
}

} // namespace

KvResult CPTZFControllor::CreateInstance(IKvUnknown* pCamera, IPTZFControllor** ppOut)
{
    if (!pCamera || !ppOut)
        return kInvalidArgument;
    const auto pControls = Query<IVideoCameraPTZF>(pCamera);
    if (!CallSite(nullptr, "CPTZFControllor", "CreateInstance").Check(pControls.Get(), "QI IVideoCameraPTZF failed!"))
        return kFailed;
    return InitComponent(Create(pCamera), ppOut, pControls);
}

bool CPTZFControllor::Init(RefPtr<IVideoCameraPTZF> pCamera)
{
    m_pCameraPresets = Query<IPTZFFeaturePreset>(pCamera);
    m_pVideoCameraPTZF = std::move(pCamera);
    return InitializePTZFParameter();
}

void CPTZFControllor::OnFinalRelease()
{
    {
        const CAutoLock lock(m_csQueue);
        m_bExit = true;
        m_cvQueue.Wake();
    }
    m_threadWorking.Join();
}

KvResult CPTZFControllor::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    // Without presets, past the list that names their interface.
    if (iid == IPTZFFeaturePreset::kIid && !HasPresets())
        return CKvUnknown::NonDelegatingQueryInterface(iid, ppOut); // NOLINT(bugprone-parent-virtual-call)
    return CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

KvResult CPTZFControllor::GetCapabilities(bool* pbPan, bool* pbTilt, bool* pbZoom, bool* pbFocus)
{
    const PerAxis<bool*> answers{pbPan, pbTilt, pbZoom, pbFocus};
    const PerAxis<PTZFMode> modes = GetPTZFMode();
    for (const PTZFAxis axis : kPTZFAxes)
        StoreIfWanted(modes[axis] != PTZFMode::kUnsupported, answers[axis]);
    return kOk;
}

KvResult CPTZFControllor::Start(int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus, uint32_t ulDurationMs)
{
    const CallSite site = Site("Start");
    const PTZFDirections directions{nPan, nTilt, nZoom, nFocus};
    site.Info("%s   %u!", Text(directions).c_str(), ulDurationMs);
    const CAutoLock lock(m_csQueue);
    if (!site.Check(m_pTimeScheduleWrapper.Rob(Site("PrepareTimeSchedule")), "PrepareTimeSchedule failed!") ||
        !site.Check(PrepareThread(), "PrepareThread failed!"))
        return kFailed;
    Post({CMD_Start, Signs(directions), ulDurationMs});
    return kOk;
}

KvResult CPTZFControllor::Continue(int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus)
{
    return FollowUp("Continue", CMD_Continue, {nPan, nTilt, nZoom, nFocus});
}

KvResult CPTZFControllor::Stop(int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus)
{
    return FollowUp("Stop", CMD_Stop, {nPan, nTilt, nZoom, nFocus});
}

bool CPTZFControllor::PrepareThread()
{
    return m_threadWorking.IsCreated() ||
           Site("PrepareThread")
               .Check(m_threadWorking.Create<&CPTZFControllor::Thread_Working>(this), "m_threadWorking.Create failed!");
}

KvResult CPTZFControllor::FollowUp(const char* szOperation, CommandType type, const PTZFDirections& directions)
{
    const CallSite site = Site(szOperation);
    site.Info("%s!", Text(directions).c_str());
    const CAutoLock lock(m_csQueue);
    if (!site.Check(m_threadWorking.IsCreated(), "not started!"))
        return kNothingDone;
    Post({type, Signs(directions)});
    return kOk;
}

void CPTZFControllor::Post(const PTZFCmd& command)
{
    const CAutoLock lock(m_csQueue);
    m_commands.push_back(command);
    m_cvQueue.Wake();
}

void CPTZFControllor::CmdTimeoutCallBack()
{
    Site("CmdTimeoutCallBack").Info("timeout %u", m_ulSequence);
    Post({.type = CMD_Timeout, .ulSequence = m_ulSequence});
}

// A flag instead of a command, so that steps do not pile up behind a slow camera.
void CPTZFControllor::AbsCmdSustainCallBack()
{
    const CAutoLock lock(m_csQueue);
    m_bStepDue = true;
    m_cvQueue.Wake();
}

void CPTZFControllor::Thread_Working()
{
    Site("Thread_Working").Info("begin.");
    for (;;) {
        std::optional<PTZFCmd> command;
        {
            const CAutoLock lock(m_csQueue);
            m_cvQueue.WaitUntil(
                m_csQueue, [this]() VANTU_REQUIRES(m_csQueue) { return m_bExit || m_bStepDue || !m_commands.empty(); });
            if (m_bExit)
                break;
            if (m_commands.empty()) {
                m_bStepDue = false;
            } else {
                command = m_commands.front();
                m_commands.pop_front();
            }
        }
        if (command)
            ProcessCmd(*command);
        else if (IsStepping())
            DoAbsPTZFMotion(m_directions);
    }
    // Nobody could stop the camera after this.
    StopMotion();
    Site("Thread_Working").Info("end.");
}

void CPTZFControllor::ProcessCmd(const PTZFCmd& command)
{
    if (!Concerns(command))
        return;
    m_timeoutTimer.Unadvise();
    if (command.type == CMD_Start) {
        ++m_ulSequence;
        m_directions = command.directions;
        m_ulDurationMs = command.ulDurationMs;
    }
    TraceMotion(command);
    switch (command.type) {
    case CMD_Start: StartMotion(); break;
    case CMD_Continue: SetCmdTimeoutTimer(); break;
    case CMD_Stop:
    case CMD_Timeout: StopMotion(); break;
    }
}

// Whether the command is about the motion in progress, and not about one that has been replaced.
bool CPTZFControllor::Concerns(const PTZFCmd& command) const
{
    if (command.type == CMD_Timeout && command.ulSequence != m_ulSequence) {
        TraceObj(kTraceInfo, this, "CPTZFControllor::ProcessCmd(CMD_Timeout) expired time out commond! (%u) now(%u).",
                 command.ulSequence, m_ulSequence);
        return false;
    }
    if ((command.type == CMD_Continue || command.type == CMD_Stop) && command.directions != m_directions) {
        TraceObj(kTraceError, this, "CPTZFControllor::ProcessCmd(%s) mismatch! (%s) cur(%s).",
                 kCommandNames[command.type], Text(command.directions).c_str(), Text(m_directions).c_str());
        return false;
    }
    return true;
}

void CPTZFControllor::TraceMotion(const PTZFCmd& command) const
{
    TraceObj(kTraceInfo, this, "CPTZFControllor::ProcessCmd(%s) (%s) (%dms) (%u)", kCommandNames[command.type],
             Text(m_directions).c_str(), m_ulDurationMs, m_ulSequence);
}

void CPTZFControllor::StartMotion()
{
    RelPTZFMotion();
    if (IsStepping()) {
        SetAbsCmdSustainTimer();
        AbsCmdSustainCallBack(); // the first step follows at once
    }
    SetCmdTimeoutTimer();
}

void CPTZFControllor::StopMotion()
{
    m_timeoutTimer.Unadvise();
    m_sustainTimer.Unadvise();
    m_directions = {};
    if (m_sentDirections != m_directions)
        RelPTZFMotion();
}

bool CPTZFControllor::IsStepping()
{
    const PerAxis<PTZFMode> modes = GetPTZFMode();
    return std::ranges::any_of(
        kPTZFAxes, [&](PTZFAxis axis) { return m_directions[axis] != 0 && modes[axis] == PTZFMode::kAbsolute; });
}

void CPTZFControllor::RelPTZFMotion()
{
    if (std::ranges::count(GetPTZFMode(), PTZFMode::kRelative) == 0)
        return;
    TraceObj(kTraceInfo, this, "CPTZFControllor::RelPTZFMotion(), (%s)", Text(m_directions).c_str());
    if (std::exchange(m_sentDirections, m_directions) == m_directions) {
        TraceObj(kTraceWarning, this, "CPTZFControllor::RelPTZFMotion(), drop repeated relative ptzf motion, (%s)",
                 Text(m_directions).c_str());
        return;
    }

    const uint32_t ulSinceLastMs = m_ulLastRelativeMs ? NowMs() - *m_ulLastRelativeMs : kRelCmdMinIntervalMs;
    if (ulSinceLastMs < kRelCmdMinIntervalMs) {
        const uint32_t ulHoldMs = kRelCmdMinIntervalMs - ulSinceLastMs;
        TraceObj(kTraceInfo, this, "CPTZFControllor::RelPTZFMotion(), too fast between two operate, hold %u ms",
                 ulHoldMs);
        SleepMs(ulHoldMs);
    }
    DoRelPTZFMotion(m_directions);
    m_ulLastRelativeMs = NowMs();
}

void CPTZFControllor::SetCmdTimeoutTimer()
{
    // A failure is traced and leaves the timer disarmed.
    (void)Site("SetCmdTimeoutTimer")
        .CheckResult(m_timeoutTimer.Advise(m_pTimeScheduleWrapper->Object(), m_ulDurationMs, false, &m_timeoutSink),
                     "m_pTimeScheduleWrapper->TimeSchedule()->AdviseTime failed. sr = 0x%x.");
}

void CPTZFControllor::SetAbsCmdSustainTimer()
{
    // A failure is traced and leaves the timer disarmed.
    (void)Site("SetAbsCmdSustainTimer")
        .CheckResult(
            m_sustainTimer.Advise(m_pTimeScheduleWrapper->Object(), GetAbsCmdSustainPeriod(), true, &m_sustainSink),
            "m_pTimeScheduleWrapper->TimeSchedule()->AdviseTime failed. sr = 0x%x.");
}

} // namespace vantu
