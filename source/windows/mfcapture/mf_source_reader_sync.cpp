#include "windows/mfcapture/mf_source_reader_sync.h"

namespace vantu {
namespace {

constexpr auto kVideoStream = static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM);
constexpr DWORD kFinalFlags = DWORD{MF_SOURCE_READERF_ENDOFSTREAM} | MF_SOURCE_READERF_ERROR;
// A camera that is alive sends a picture within this time.
constexpr uint32_t kLastReadMs = 2000;

} // namespace

bool CMFSourceReaderSync::Start(const CMFAPIWrapper& api, IMFMediaSource* pSource, IMFMediaType* pType)
{
    const CallSite site = Site("Start");
    if (m_pReader) {
        site.Warning("already started.");
        return true;
    }
    m_pReader = CreateReader(api, pSource, pType);
    m_bStop = false;
    m_lastRead.Reset();
    if (m_pReader && site.Check(m_threadWorking.Create<&CMFSourceReaderSync::Thread_Working>(this),
                                "m_threadWorking.Create failed!")) {
        (void)m_firstRead.Wait(); // it waits for ever, so it cannot time out
        if (site.CheckResult(m_hrStartResult, "pReader->ReadSample failed.   m_hrStartResult=0x%x"))
            return true;
        m_threadWorking.Join();
    }
    ReleaseCom(m_pReader, "Vantu::CMFVideoCapturer::CMFSourceReaderSync::Start");
    return false;
}

ComPtr<IMFSourceReader> CMFSourceReaderSync::CreateReader(const CMFAPIWrapper& api, IMFMediaSource* pSource,
                                                          IMFMediaType* pType) const
{
    const CallSite site = Site("Start");
    const GUID options[] = {MF_READWRITE_DISABLE_CONVERTERS, MF_SOURCE_READER_DISCONNECT_MEDIASOURCE_ON_SHUTDOWN};
    ComPtr<IMFAttributes> pAttributes;
    if (!site.CheckResult(api.MFCreateAttributes(pAttributes.Put(), std::size(options)),
                          "m_pMFAPIWrapper->MFCreateAttributes failed.  hr=0x%x"))
        return nullptr;
    for (const GUID& option : options) {
        if (!site.CheckResult(pAttributes->SetUINT32(option, TRUE), "pAttributes->SetUINT32 failed.  hr=0x%x"))
            return nullptr;
    }

    ComPtr<IMFSourceReader> pReader;
    const bool bReady =
        site.CheckResult(api.MFCreateSourceReaderFromMediaSource(pSource, pAttributes.Get(), pReader.Put()),
                         "m_pMFAPIWrapper->MFCreateSourceReaderFromMediaSource failed.  hr=0x%x") &&
        (!pType || site.CheckResult(pReader->SetCurrentMediaType(kVideoStream, nullptr, pType),
                                    "pReader->SetCurrentMediaType failed.  hr=0x%x"));
    return bReady ? pReader : nullptr;
}

void CMFSourceReaderSync::Stop()
{
    const CallSite site = Site("Stop");
    if (!m_pReader) {
        site.Warning("not started.");
        return;
    }
    m_bStop = true;
    // A flush cancels the read in progress, which is what a stalled camera needs. But some readers, Wine's among them,
    // forget that a flushed read waits: the camera's answer is queued without waking it, and neither a tick, the end
    // of the stream nor a stopped or shut-down source wakes it either, so it would never return. A live camera ends
    // the read with its next picture, so the flush waits for that; after it there is nothing to cancel, only queued
    // samples to drop. Only a camera that stays silent longer is flushed during its read.
    (void)m_lastRead.Wait(kLastReadMs); // a silent camera is flushed during its read
    // A failure is only traced.
    (void)site.CheckResult(m_pReader->Flush(kVideoStream), "m_pReader->Flush failed.  hr=0x%x");
    m_threadWorking.Join();
    ReleaseCom(m_pReader, "Vantu::CMFVideoCapturer::CMFSourceReaderSync::Stop");
}

void CMFSourceReaderSync::Thread_Working()
{
    const CallSite site = Site("Thread_Working");
    site.Info("begin.");
    const HRESULT hrApartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    bool bMore = ReadOneSample(true);
    while (bMore && !m_bStop)
        bMore = ReadOneSample(false);
    m_lastRead.Set();
    if (SUCCEEDED(hrApartment))
        CoUninitialize();
    site.Info("end.");
}

// False when no more will come.
bool CMFSourceReaderSync::ReadOneSample(bool bFirst)
{
    const CallSite site = Site("Thread_Working");
    DWORD dwStream = 0;
    DWORD dwFlags = 0;
    LONGLONG timestamp = 0;
    ComPtr<IMFSample> pSample;
    const HRESULT hr = m_pReader->ReadSample(kVideoStream, 0, &dwStream, &dwFlags, &timestamp, pSample.Put());
    if (bFirst) {
        m_hrStartResult = SUCCEEDED(hr) && (dwFlags & MF_SOURCE_READERF_ERROR) ? E_FAIL : hr;
        m_firstRead.Set();
    }
    if (!site.CheckResult(hr, "pReader->ReadSample failed.   hr=0x%x"))
        return false;

    site.Info("ReadSample.   dwActualStreamIndex=%lu,dwStreamFlags=%lu,llTimestamp=%llu,pSample=0x%p", dwStream,
              dwFlags, timestamp, pSample.Get());
    m_onSample(pSample.Get());
    return (dwFlags & kFinalFlags) == 0;
}

} // namespace vantu
