/*
 * Makes media samples that carry no bytes of their own but borrow them from engine frames.
 * SetProperties settles the count, size, alignment and prefix, and Alloc then builds that many
 * samples without frames. GetBuffer takes a free sample and puts a new frame into it, and
 * ReleaseBuffer takes the frame out again before the sample becomes free. The frame has its own
 * reference count, so it can outlive its stay in the sample. The sizes must not change while a
 * sample is out, since CreateVideoFrame reads them without the lock.
 */
#include "windows/dscapture/filters/grabber_allocator.h"

#include <algorithm>
#include <climits>

#include "core/arithmetic.h"

namespace vantu {
namespace {

class CGrabberMediaSample final : public CComObject<CMediaSample, IVideoFrameHolder>
{
public:
    using CComObject::CComObject;

    // Points past the prefix, because CreateVideoFrame has already moved the frame's data pointer.
    // Fails while the sample has no frame.
    STDMETHODIMP GetPointer(BYTE** ppBuffer) override
    {
        return m_pVideoFrame && Succeeded(m_pVideoFrame->GetDataPointer(ppBuffer)) ? S_OK : E_FAIL;
    }

    // The caller has to test the pointer and not just the result, as a free sample has no frame to
    // give.
    STDMETHODIMP GetVideoFrame(IVideoFrame** ppFrame) override { return HandOut(m_pVideoFrame.Get(), ppFrame, S_OK); }

    void SetVideoFrame(RefPtr<IVideoFrame> pFrame) { m_pVideoFrame = std::move(pFrame); }

private:
    RefPtr<IVideoFrame> m_pVideoFrame; // null while the sample is free
};

} // namespace

// Takes effect at the next SetProperties; sizes that are already settled stay as they are.
HRESULT CGrabberMediaSampleAllocator::SetUBSize(LONG lSize)
{
    const CAutoLock lock(m_csSamples);
    m_lUBSize = lSize;
    return S_OK;
}

HRESULT CGrabberMediaSampleAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual)
{
    if (!pRequest || !pActual)
        return E_POINTER;
    const CallSite site = Site("SetProperties");
    const CAutoLock lock(m_csSamples);
    if (!CheckAlignment(*pRequest))
        return VFW_E_BADALIGN;
    if (!site.Check(!m_bCommitted, "VFW_E_ALREADY_COMMITTED"))
        return VFW_E_ALREADY_COMMITTED;
    // Fewer free samples than samples in all means that some are still out, and their frames were
    // cut to the present sizes.
    if (m_freeSamples.size() < m_samples.size()) {
        site.Error("VFW_E_BUFFERS_OUTSTANDING m_lFree.GetCount() = %zu,m_lAllocated = %zu", m_freeSamples.size(),
                   m_samples.size());
        return VFW_E_BUFFERS_OUTSTANDING;
    }

    const LONG lPrefix = CutToBound("cbPrefix", pRequest->cbPrefix);
    const LONG lBuffer = CutToBound("cbBuffer", pRequest->cbBuffer);
    // Prefix and buffer are aligned as one block, and the buffer gets the padding: prefix 10,
    // buffer 1000 and alignment 16 give a total of 1024, so cbBuffer becomes 1014. The sum is
    // taken in 64 bits because two LONGs can exceed one.
    const int64_t total = AlignUp(int64_t{lPrefix} + lBuffer, pRequest->cbAlign);
    // Negative requests pass CutToBound unchanged and end here. The upper limit also keeps prefix
    // plus size within 32 bits in CreateVideoFrame.
    if (lPrefix < 0 || lBuffer < 0 || total > LONG_MAX)
        return E_INVALIDARG;
    *pActual = m_properties = {pRequest->cBuffers, static_cast<LONG>(total) - lPrefix, pRequest->cbAlign, lPrefix};
    return S_OK;
}

bool CGrabberMediaSampleAllocator::CheckAlignment(const ALLOCATOR_PROPERTIES& request) const
{
    uint32_t ulGranularity = 1;
    // Without an answer the granularity stays 1.
    (void)m_pVideoFrameAllocator->GetAllocatorConfiguration(&ulGranularity);
    // A reported 0 would let any alignment through, since 0 % n is 0.
    ulGranularity = std::max(ulGranularity, 1U);
    // Accepts the divisors of the granularity: with 16, an alignment of 8 passes and 32 does not.
    // The first test also keeps 0 out of the division.
    if (request.cbAlign > 0 && ulGranularity % static_cast<uint32_t>(request.cbAlign) == 0)
        return true;

    char szProblem[MAX_PATH] = "alignment 0 requested";
    if (request.cbAlign != 0)
        snprintf(szProblem, sizeof(szProblem), "Invalid alignment 0x%lx requested - granularity = 0x%x",
                 request.cbAlign, ulGranularity);
    Site("SetProperties")
        .Error("%s!pRequest->cBuffers = %ld,pRequest->cbBuffer = %ld,pRequest->cbAlign = %ld,pRequest->cbPrefix = %ld",
               szProblem, request.cBuffers, request.cbBuffer, request.cbAlign, request.cbPrefix);
    return false;
}

LONG CGrabberMediaSampleAllocator::CutToBound(const char* szField, LONG lRequested) const
{
    if (m_lUBSize <= 0 || lRequested <= m_lUBSize)
        return lRequested;
    Site("SetProperties")
        .Warning("pRequest->%s > m_lUBSize  pRequest->%s = %ld,m_lUBSize = %ld", szField, szField, lRequested,
                 m_lUBSize);
    return m_lUBSize;
}

HRESULT CGrabberMediaSampleAllocator::Alloc()
{
    const CallSite site = Site("Alloc");
    if (const HRESULT hr = CBaseAllocator::Alloc(); !site.CheckResult(hr, "CBaseAllocator::Alloc failed! hr=0x%x"))
        return hr;
    for (LONG lMade = 0; lMade < m_properties.cBuffers; ++lMade) {
        std::unique_ptr<CMediaSample> pSample(new (std::nothrow) CGrabberMediaSample(*this, m_properties.cbBuffer));
        if (!site.Check(pSample.get(), "new CGrabberMediaSample failed!"))
            return E_OUTOFMEMORY;
        AddSample(std::move(pSample));
    }
    return S_OK;
}

HRESULT CGrabberMediaSampleAllocator::GetBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop,
                                                DWORD dwFlags)
{
    const CallSite site = Site("GetBuffer");
    const HRESULT hr = CBaseAllocator::GetBuffer(ppSample, pStart, pStop, dwFlags);
    // A timeout is an ordinary answer to a caller that does not want to wait, so it is returned
    // without an error in the log.
    if (hr == VFW_E_TIMEOUT || !site.CheckResult(hr, "CBaseAllocator::GetBuffer failed! hr=0x%x"))
        return hr;

    RefPtr<IVideoFrame> pFrame = CreateVideoFrame();
    if (!site.Check(pFrame.Get(), "CreateVideoFrame failed!")) {
        // Gives the sample back and clears the caller's pointer, so that a failed call leaves
        // nothing to release.
        std::exchange(*ppSample, nullptr)->Release();
        return E_OUTOFMEMORY;
    }
    // The cast holds because Alloc adds no other kind of sample.
    static_cast<CGrabberMediaSample*>(*ppSample)->SetVideoFrame(std::move(pFrame));
    return S_OK;
}

// Asks for prefix and buffer in one frame, then moves the data pointer over the prefix. With
// prefix 10 and buffer 1014, the frame has 1024 bytes and its data starts at byte 10. The chain
// stops at the first failure, so a missing frame is not touched.
RefPtr<IVideoFrame> CGrabberMediaSampleAllocator::CreateVideoFrame()
{
    const CallSite site = Site("CreateVideoFrame");
    const auto ulSize = static_cast<uint32_t>(m_properties.cbBuffer);
    const auto ulPrefix = static_cast<uint32_t>(m_properties.cbPrefix);
    RefPtr<IVideoFrame> pFrame;
    uint8_t* pStart = nullptr;
    const bool bReady =
        site.Check(Succeeded(m_pVideoFrameAllocator->GetFrame(ulPrefix + ulSize, pFrame.Put())),
                   "m_pVideoFrameAllocator->GetFrame failed!") &&
        site.Check(Succeeded(pFrame->GetDataPointer(&pStart)) && Succeeded(pFrame->SetDataPointer(pStart + ulPrefix)),
                   "SetDataPointer failed!") &&
        site.Check(Succeeded(pFrame->SetDataLength(ulSize)), "SetDataLength failed!");
    return bReady ? pFrame : nullptr;
}

HRESULT CGrabberMediaSampleAllocator::ReleaseBuffer(IMediaSample* pSample)
{
    if (!pSample)
        return E_POINTER;
    // The frame must go before the base class frees the sample: after that, another thread may
    // already have put a new frame into it.
    static_cast<CGrabberMediaSample*>(pSample)->SetVideoFrame(nullptr);
    return CBaseAllocator::ReleaseBuffer(pSample);
}

} // namespace vantu
