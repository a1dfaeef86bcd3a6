#pragma once

#include <array>
#include <deque>
#include <optional>

#include "capture/call_site.h"
#include "core/global_share.h"
#include "core/os/condition_variable.h"
#include "core/os/simple_thread.h"
#include "core/time/time_schedule.h"
#include "vantu/camera_control.h"

namespace vantu {

// In the order of the camera's properties.
enum PTZFAxis : uint32_t
{
    kAxisPan,
    kAxisTilt,
    kAxisZoom,
    kAxisFocus,
};

inline constexpr std::array kPTZFAxes{kAxisPan, kAxisTilt, kAxisZoom, kAxisFocus};

template <class T>
using PerAxis = std::array<T, kPTZFAxes.size()>;

// Each is -1, 0 or +1.
using PTZFDirections = PerAxis<int>;

enum class PTZFMode
{
    kUnsupported,
    kAbsolute, // moved by writing position after position
    kRelative, // moved by writing a speed
};

// The joystick: turns Start, Continue and Stop into timed motion, and stops the camera when the host falls silent.
// The host and the timers only add to the queue; a worker thread does all that touches the camera. How an axis is
// moved is left to the derived classes.
class CPTZFControllor : public CComponent<IPTZFControllor, IPTZFFeaturePreset>
{
public:
    // Picks the class that suits the camera.
    [[nodiscard]] static KvResult CreateInstance(IKvUnknown* pCamera, IPTZFControllor** ppOut);
    [[nodiscard]] bool Init(RefPtr<IVideoCameraPTZF> pCamera);

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult Start(int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus, uint32_t ulDurationMs) final;
    KvResult Continue(int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus) final;
    KvResult Stop(int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus) final;
    KvResult GetCapabilities(bool* pbPan, bool* pbTilt, bool* pbZoom, bool* pbFocus) final;

    // By default the presets are the camera object's own, if it has any.
    KvResult GetPresetCount(uint32_t* pulCount) override { return m_pCameraPresets->GetPresetCount(pulCount); }
    KvResult SetPreset(uint32_t ulIndex) override { return m_pCameraPresets->SetPreset(ulIndex); }
    KvResult GotoPreset(uint32_t ulIndex) override { return m_pCameraPresets->GotoPreset(ulIndex); }

protected:
    [[nodiscard]] virtual bool InitializePTZFParameter() = 0;
    virtual bool HasPresets() const { return static_cast<bool>(m_pCameraPresets); }
    // On the host's thread as well as the worker's.
    virtual PerAxis<PTZFMode> GetPTZFMode() = 0;

    // On the worker thread.
    virtual void DoAbsPTZFMotion(const PTZFDirections& directions) = 0;
    virtual void DoRelPTZFMotion(const PTZFDirections& directions) = 0;
    virtual uint32_t GetAbsCmdSustainPeriod() const = 0;

    RefPtr<IVideoCameraPTZF> m_pVideoCameraPTZF;

private:
    enum CommandType
    {
        CMD_Start,
        CMD_Continue,
        CMD_Stop,
        CMD_Timeout,
    };

    struct PTZFCmd
    {
        CommandType type;
        PTZFDirections directions = {};
        uint32_t ulDurationMs = 0; // CMD_Start
        uint32_t ulSequence = 0;   // CMD_Timeout: the Start that it ends
    };

    static CPTZFControllor* Create(IKvUnknown* pCamera);
    CallSite Site(const char* szOperation) const { return {this, "CPTZFControllor", szOperation}; }
    void OnFinalRelease() final;

    [[nodiscard]] bool PrepareThread() VANTU_REQUIRES(m_csQueue);
    [[nodiscard]] KvResult FollowUp(const char* szOperation, CommandType type, const PTZFDirections& directions);
    void Post(const PTZFCmd& command);
    void CmdTimeoutCallBack();
    void AbsCmdSustainCallBack();

    void Thread_Working();
    void ProcessCmd(const PTZFCmd& command);
    bool Concerns(const PTZFCmd& command) const;
    void TraceMotion(const PTZFCmd& command) const;
    void StartMotion();
    void StopMotion();
    bool IsStepping();
    void RelPTZFMotion();
    void SetCmdTimeoutTimer();
    void SetAbsCmdSustainTimer();

    RefPtr<IPTZFFeaturePreset> m_pCameraPresets;
    CSharedService<CTimeScheduleWrapper> m_pTimeScheduleWrapper;
    CTimeScheduleSink m_timeoutSink = CTimeScheduleSink::For<&CPTZFControllor::CmdTimeoutCallBack>(this);
    CTimeScheduleSink m_sustainSink = CTimeScheduleSink::For<&CPTZFControllor::AbsCmdSustainCallBack>(this);

    CCriticalSection m_csQueue; // guards this group; never held while a timer is set or given up
    CConditionVariable m_cvQueue;
    std::deque<PTZFCmd> m_commands VANTU_GUARDED_BY(m_csQueue);
    bool m_bStepDue VANTU_GUARDED_BY(m_csQueue) = false;
    bool m_bExit VANTU_GUARDED_BY(m_csQueue) = false;
    CSimpleThread m_threadWorking; // created under the lock, and joined outside it once no caller is left

    // The worker's own.
    CTimerHolder m_timeoutTimer;
    CTimerHolder m_sustainTimer;
    PTZFDirections m_directions{};
    PTZFDirections m_sentDirections{};
    uint32_t m_ulDurationMs = 0;
    uint32_t m_ulSequence = 0; // also read by the time-out callback, and so changed only while that timer is off
    std::optional<uint32_t> m_ulLastRelativeMs;
};

} // namespace vantu
