#pragma once

#include "windows/dscapture/base/com_object.h"
#include "windows/dscapture/base/media_type.h"

namespace vantu {

class CBaseAllocator;

// The times, flags and length of one buffer. A derived class supplies the memory through GetPointer.
// The last Release returns the sample to its allocator, which owns it.
class CMediaSample : public CComObject<CComRoot, IMediaSample2>
{
public:
    CMediaSample(CBaseAllocator& allocator, LONG lSize);

    STDMETHODIMP_(LONG) GetSize() override { return m_lSize; }
    STDMETHODIMP_(LONG) GetActualDataLength() override { return m_state.lActualLength; }
    STDMETHODIMP SetActualDataLength(LONG lLength) override;
    STDMETHODIMP GetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) override;
    STDMETHODIMP SetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) override;
    STDMETHODIMP GetMediaTime(LONGLONG* pStart, LONGLONG* pStop) override;
    STDMETHODIMP SetMediaTime(LONGLONG* pStart, LONGLONG* pStop) override;
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** ppType) override;
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP IsSyncPoint() override { return TestFlag(AM_SAMPLE_SPLICEPOINT); }
    STDMETHODIMP SetSyncPoint(BOOL bOn) override { return SetFlag(AM_SAMPLE_SPLICEPOINT, bOn); }
    STDMETHODIMP IsPreroll() override { return TestFlag(AM_SAMPLE_PREROLL); }
    STDMETHODIMP SetPreroll(BOOL bOn) override { return SetFlag(AM_SAMPLE_PREROLL, bOn); }
    STDMETHODIMP IsDiscontinuity() override { return TestFlag(AM_SAMPLE_DATADISCONTINUITY); }
    STDMETHODIMP SetDiscontinuity(BOOL bOn) override { return SetFlag(AM_SAMPLE_DATADISCONTINUITY, bOn); }
    STDMETHODIMP GetProperties(DWORD dwSize, BYTE* pProperties) override;
    STDMETHODIMP SetProperties(DWORD dwSize, const BYTE* pProperties) override;

private:
    struct MediaTimes
    {
        LONGLONG start;
        LONGLONG stop;
    };

    // What one user of the sample sets, and the next must not find.
    struct State
    {
        LONG lActualLength = 0;
        DWORD dwFlags = 0;
        DWORD dwTypeSpecificFlags = 0;
        DWORD dwStreamId = AM_STREAM_MEDIA;
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        std::optional<MediaTimes> mediaTimes;
        std::optional<CMediaType> newType;
    };

    void OnFinalRelease() override;
    HRESULT ReadProperties(AM_SAMPLE2_PROPERTIES& properties);
    HRESULT TestFlag(DWORD dwFlag) const { return (m_state.dwFlags & dwFlag) ? S_OK : S_FALSE; }
    HRESULT SetFlag(DWORD dwFlag, bool bOn);

    CBaseAllocator& m_allocator;
    const LONG m_lSize;
    State m_state;
};

// Copies the times and the sync-point, preroll and discontinuity flags.
HRESULT CopySampleAttributes(IMediaSample* pFrom, IMediaSample* pTo);

} // namespace vantu
