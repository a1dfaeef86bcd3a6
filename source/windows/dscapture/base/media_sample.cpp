#include "windows/dscapture/base/media_sample.h"

#include <algorithm>
#include <cstring>

#include "windows/dscapture/base/base_allocator.h"

namespace vantu {

CMediaSample::CMediaSample(CBaseAllocator& allocator, LONG lSize)
    : m_allocator(allocator), m_lSize(lSize), m_state{.lActualLength = lSize}
{}

void CMediaSample::OnFinalRelease()
{
    m_state = State{.lActualLength = m_lSize};
    m_allocator.ReleaseBuffer(this);
}

HRESULT CMediaSample::SetActualDataLength(LONG lLength)
{
    if (lLength < 0 || lLength > m_lSize)
        return VFW_E_BUFFER_OVERFLOW;
    m_state.lActualLength = lLength;
    return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop)
{
    if (!pStart || !pStop)
        return E_POINTER;
    if (!(m_state.dwFlags & AM_SAMPLE_TIMEVALID))
        return VFW_E_SAMPLE_TIME_NOT_SET;
    const bool bHasStop = m_state.dwFlags & AM_SAMPLE_STOPVALID;
    *pStart = m_state.start;
    *pStop = bHasStop ? m_state.stop : m_state.start + 1;
    return bHasStop ? S_OK : VFW_S_NO_STOP_TIME;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop)
{
    m_state.start = pStart ? *pStart : 0;
    m_state.stop = pStop ? *pStop : 0;
    SetFlag(AM_SAMPLE_TIMEVALID, pStart);
    return SetFlag(AM_SAMPLE_STOPVALID, pStart && pStop);
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* pStart, LONGLONG* pStop)
{
    if (!pStart || !pStop)
        return E_POINTER;
    if (!m_state.mediaTimes)
        return VFW_E_MEDIA_TIME_NOT_SET;
    *pStart = m_state.mediaTimes->start;
    *pStop = m_state.mediaTimes->stop;
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG* pStart, LONGLONG* pStop)
{
    if (pStart && !pStop)
        return E_POINTER;
    m_state.mediaTimes = pStart ? std::optional(MediaTimes{*pStart, *pStop}) : std::nullopt;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** ppType)
{
    if (!ppType)
        return E_POINTER;
    *ppType = nullptr;
    return m_state.newType ? m_state.newType->CopyTo(ppType) : S_FALSE;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* pType)
{
    m_state.newType = pType ? std::optional(CMediaType(*pType)) : std::nullopt;
    return SetFlag(AM_SAMPLE_TYPECHANGED, pType);
}

// Callers may pass any leading part of the record, so both operations work on a whole one of their own.
HRESULT CMediaSample::GetProperties(DWORD dwSize, BYTE* pProperties)
{
    if (dwSize == 0)
        return S_OK;
    if (!pProperties)
        return E_POINTER;
    AM_SAMPLE2_PROPERTIES properties;
    if (const HRESULT hr = ReadProperties(properties); FAILED(hr))
        return hr;
    properties.cbData = std::min<DWORD>(dwSize, sizeof(properties));
    memcpy(pProperties, &properties, properties.cbData);
    return S_OK;
}

HRESULT CMediaSample::SetProperties(DWORD dwSize, const BYTE* pProperties)
{
    DWORD dwOwnSize = 0;
    if (dwSize < sizeof(dwOwnSize))
        return S_OK;
    if (!pProperties)
        return E_POINTER;
    memcpy(&dwOwnSize, pProperties, sizeof(dwOwnSize));
    AM_SAMPLE2_PROPERTIES wanted;
    if (dwSize > sizeof(wanted) || dwOwnSize > sizeof(wanted))
        return E_INVALIDARG;
    if (const HRESULT hr = ReadProperties(wanted); FAILED(hr))
        return hr;
    const BYTE* pBuffer = wanted.pbBuffer;
    memcpy(&wanted, pProperties, std::min(dwSize, dwOwnSize));

    const bool bOtherBuffer =
        (wanted.pbBuffer && wanted.pbBuffer != pBuffer) || (wanted.cbBuffer != 0 && wanted.cbBuffer != m_lSize);
    if (bOtherBuffer || FAILED(SetActualDataLength(wanted.lActual)))
        return E_INVALIDARG;
    m_state.dwFlags = wanted.dwSampleFlags;
    m_state.dwTypeSpecificFlags = wanted.dwTypeSpecificFlags;
    m_state.dwStreamId = wanted.dwStreamId;
    m_state.start = wanted.tStart;
    m_state.stop = wanted.tStop;
    return SetMediaType((wanted.dwSampleFlags & AM_SAMPLE_TYPECHANGED) ? wanted.pMediaType : nullptr);
}

HRESULT CMediaSample::ReadProperties(AM_SAMPLE2_PROPERTIES& properties)
{
    properties = {.cbData = sizeof(properties),
                  .dwTypeSpecificFlags = m_state.dwTypeSpecificFlags,
                  .dwSampleFlags = m_state.dwFlags,
                  .lActual = m_state.lActualLength,
                  .tStart = m_state.start,
                  .tStop = m_state.stop,
                  .dwStreamId = m_state.dwStreamId,
                  .pMediaType = m_state.newType ? &*m_state.newType : nullptr,
                  .pbBuffer = nullptr,
                  .cbBuffer = m_lSize};
    return GetPointer(&properties.pbBuffer);
}

HRESULT CMediaSample::SetFlag(DWORD dwFlag, bool bOn)
{
    m_state.dwFlags = bOn ? m_state.dwFlags | dwFlag : m_state.dwFlags & ~dwFlag;
    return S_OK;
}

HRESULT CopySampleAttributes(IMediaSample* pFrom, IMediaSample* pTo)
{
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    if (SUCCEEDED(pFrom->GetTime(&start, &stop)))
        pTo->SetTime(&start, &stop);
    if (SUCCEEDED(pFrom->GetMediaTime(&start, &stop)))
        pTo->SetMediaTime(&start, &stop);

    const HRESULT hrSyncPoint = pFrom->IsSyncPoint();
    const HRESULT hrPreroll = pFrom->IsPreroll();
    const HRESULT hrDiscontinuity = pFrom->IsDiscontinuity();
    for (const HRESULT hr : {hrSyncPoint, hrPreroll, hrDiscontinuity}) {
        if (hr != S_OK && hr != S_FALSE)
            return E_UNEXPECTED;
    }
    pTo->SetSyncPoint(hrSyncPoint == S_OK);
    pTo->SetPreroll(hrPreroll == S_OK);
    pTo->SetDiscontinuity(hrDiscontinuity == S_OK);
    return S_OK;
}

} // namespace vantu
