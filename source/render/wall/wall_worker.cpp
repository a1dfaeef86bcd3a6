/*
 * Runs the worker's thread, which takes batches of commands, runs them, and draws the tree unless
 * rendering is paused.
 */
#include "render/wall/wall_worker.h"

namespace vantu {
namespace {

constexpr uint32_t kFpsTracePeriodMs = 1000;

} // namespace

bool CWallWorker::Start(RefPtr<IRenderContext> pContext)
{
    m_pContext = std::move(pContext);
    return m_threadWorking.Create<&CWallWorker::Thread_Working>(this);
}

void CWallWorker::Stop()
{
    // Ends the wait in Thread_Working, without which Join would not return.
    m_queue.Stop();
    m_threadWorking.Join();
}

void CWallWorker::Thread_Working()
{
    const COperationTrace trace = m_trace("Thread_Working");
    trace.Info(" begin.");
    while (std::optional<CCmdList> batch = m_queue.WaitForBatch(CanRender())) {
        batch->Run();
        // Asked again, since the batch may have begun or ended a pause.
        if (!CanRender())
            continue;

        if (m_tree.Draw(*m_pContext) != kOk) {
            // Set at once, so that no pass is drawn before the creating thread handles the
            // request.
            m_bCtxRepairing = true;
            m_owner.StartMainthreadRepairing();
        }
        CountPass(trace);
    }
    trace.Info(" end.");
}

void CWallWorker::CountPass(const COperationTrace& trace)
{
    const uint32_t ulNow = NowMs();
    const float fRate = m_frameRate.Update(ulNow);
    // Unsigned subtraction survives a wrap of the clock: from 4,294,967,000 to 800 is 1096 ms, so
    // it traces.
    if (!m_ulLastFpsTrace || ulNow - *m_ulLastFpsTrace > kFpsTracePeriodMs) {
        trace.Info(" render fps = %f.", fRate);
        m_ulLastFpsTrace = ulNow;
    }
}

} // namespace vantu
