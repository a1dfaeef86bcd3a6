#pragma once

#include <atomic>
#include <functional>

#include "capture/call_site.h"
#include "core/libraries/windows/mf_api_wrapper.h"
#include "core/os/event.h"
#include "core/os/simple_thread.h"
#include "core/os/windows/com_ptr.h"

namespace vantu {

// Reads a media source's samples, unconverted, on a thread of its own. One source serves any number of starts.
// Start and Stop are called by one thread at a time, and never from the sample handler.
class CMFSourceReaderSync
{
public:
    // The sample is null when the source reports a gap.
    using SampleHandler = std::function<void(IMFSample* pSample)>;

    explicit CMFSourceReaderSync(SampleHandler onSample) : m_onSample(std::move(onSample)) {}

    // Returns once the first read has shown that the camera delivers. A null type keeps the source's own.
    [[nodiscard]] bool Start(const CMFAPIWrapper& api, IMFMediaSource* pSource, IMFMediaType* pType);
    void Stop();

private:
    CallSite Site(const char* szOperation) const
    {
        return {this, "CMFVideoCapturer::CMFSourceReaderSync", szOperation};
    }
    ComPtr<IMFSourceReader> CreateReader(const CMFAPIWrapper& api, IMFMediaSource* pSource, IMFMediaType* pType) const;
    void Thread_Working();
    [[nodiscard]] bool ReadOneSample(bool bFirst);

    const SampleHandler m_onSample;
    ComPtr<IMFSourceReader> m_pReader; // only while started
    CEvent m_firstRead;
    HRESULT m_hrStartResult = S_OK; // written before m_firstRead is set
    std::atomic<bool> m_bStop = false;
    CEvent m_lastRead;
    CSimpleThread m_threadWorking;
};

} // namespace vantu
