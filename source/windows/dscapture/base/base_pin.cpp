#include "windows/dscapture/base/base_pin.h"

#include "windows/dscapture/base/enumerator.h"

namespace vantu {
namespace {

HRESULT CreateSystemAllocator(IMemAllocator** ppAllocator)
{
    return CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(ppAllocator));
}

bool IsComplete(const AM_MEDIA_TYPE& type)
{
    return type.majortype != GUID_NULL && type.formattype != GUID_NULL;
}

} // namespace

HRESULT RequireAllocatorProperties(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES request)
{
    ALLOCATOR_PROPERTIES actual{};
    if (const HRESULT hr = pAllocator->SetProperties(&request, &actual); FAILED(hr))
        return hr;
    const bool bGranted =
        actual.cBuffers >= request.cBuffers && actual.cbBuffer >= request.cbBuffer && actual.cbAlign >= request.cbAlign;
    return bGranted ? S_OK : E_FAIL;
}

HRESULT ListMediaTypes(IPin* pPin, std::vector<CMediaType>& types)
{
    ComPtr<IEnumMediaTypes> pTypes;
    if (const HRESULT hr = pPin->EnumMediaTypes(pTypes.Put()); FAILED(hr))
        return hr;
    for (AM_MEDIA_TYPE* pType = nullptr; pTypes->Next(1, &pType, nullptr) == S_OK;)
        types.push_back(CMediaType::Adopt(pType));
    return S_OK;
}

CBasePin::CBasePin(CBaseFilter& filter, const wchar_t* szName, PIN_DIRECTION direction)
    : CComObject(filter), m_szName(szName), m_direction(direction)
{
    filter.AddPin(*this);
}

HRESULT CBasePin::Disconnect()
{
    const CAutoLock lock(m_filter.StateLock());
    if (!m_filter.IsStopped())
        return VFW_E_NOT_STOPPED;
    if (!IsConnected())
        return S_FALSE;
    BreakConnection();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pType)
{
    const CAutoLock lock(m_filter.StateLock());
    const CAutoLock againstTypeChange(m_filter.ReceiveLock());
    const HRESULT hr = m_type.CopyTo(pType);
    return FAILED(hr) || IsConnected() ? hr : VFW_E_NOT_CONNECTED;
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    pInfo->dir = m_direction;
    lstrcpynW(pInfo->achName, m_szName, MAX_PIN_NAME);
    return HandOut(&m_filter, &pInfo->pFilter);
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* pType)
{
    if (!pType)
        return E_POINTER;
    return AcceptsMediaType(*pType) ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnumerator)
{
    return CEnumerator<IEnumMediaTypes, CMediaType, AM_MEDIA_TYPE>::Create(PreferredMediaTypes(), ppEnumerator);
}

void CBasePin::BreakConnection()
{
    m_pAllocator.Reset();
    m_pPeer.Reset();
    m_type = {};
}

HRESULT CBasePin::CheckConnectable(IPin* pPeer) const
{
    if (!pPeer)
        return E_POINTER;
    if (IsConnected())
        return VFW_E_ALREADY_CONNECTED;
    if (!m_filter.IsStopped())
        return VFW_E_NOT_STOPPED;
    PIN_DIRECTION direction = m_direction;
    pPeer->QueryDirection(&direction);
    return direction == m_direction ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBaseInputPin::ReceiveConnection(IPin* pPeer, const AM_MEDIA_TYPE* pType)
{
    const CAutoLock lock(m_filter.StateLock());
    if (const HRESULT hr = pType ? CheckConnectable(pPeer) : E_POINTER; FAILED(hr))
        return hr;
    if (!AcceptsMediaType(*pType))
        return VFW_E_TYPE_NOT_ACCEPTED;
    m_pPeer = ComPtr<IPin>(pPeer);
    SetMediaType(*pType);
    return S_OK;
}

HRESULT CBaseInputPin::BeginFlush()
{
    m_bFlushing = true;
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush()
{
    m_bFlushing = false;
    return S_OK;
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    const CAutoLock lock(m_filter.StateLock());
    if (const HRESULT hr = m_pAllocator ? S_OK : CreateSystemAllocator(m_pAllocator.Put()); FAILED(hr))
        return hr;
    return HandOut(m_pAllocator.Get(), ppAllocator);
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL)
{
    if (!pAllocator)
        return E_POINTER;
    const CAutoLock lock(m_filter.StateLock());
    m_pAllocator = ComPtr<IMemAllocator>(pAllocator);
    return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* pSample)
{
    if (!pSample)
        return E_POINTER;
    const CAutoLock lock(m_filter.ReceiveLock());
    if (m_filter.IsStopped())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_FALSE;
    return FollowTypeChange(pSample) ? ProcessSample(pSample) : VFW_E_INVALIDMEDIATYPE;
}

// A camera announces a new format by attaching it to the first sample that has it.
bool CBaseInputPin::FollowTypeChange(IMediaSample* pSample)
{
    AM_MEDIA_TYPE* pType = nullptr;
    if (pSample->GetMediaType(&pType) != S_OK || !pType)
        return true;
    const CMediaType type = CMediaType::Adopt(pType);
    if (!AcceptsMediaType(type))
        return false;
    SetMediaType(type);
    return true;
}

HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample** ppSamples, LONG lCount, LONG* plProcessed)
{
    if (!ppSamples || !plProcessed)
        return E_POINTER;
    for (*plProcessed = 0; *plProcessed < lCount; ++*plProcessed) {
        if (const HRESULT hr = Receive(ppSamples[*plProcessed]); hr != S_OK)
            return hr;
    }
    return S_OK;
}

void CBaseInputPin::Inactive()
{
    m_bFlushing = false;
    if (m_pAllocator)
        m_pAllocator->Decommit();
}

HRESULT CBaseOutputPin::Connect(IPin* pPeer, const AM_MEDIA_TYPE* pPattern)
{
    const CAutoLock lock(m_filter.StateLock());
    if (const HRESULT hr = CheckConnectable(pPeer); FAILED(hr))
        return hr;
    if (pPattern && IsComplete(*pPattern))
        return TryConnection(pPeer, *pPattern);

    std::vector<CMediaType> types = PreferredMediaTypes();
    ListMediaTypes(pPeer, types);
    for (const CMediaType& type : types) {
        if ((!pPattern || type.Matches(*pPattern)) && SUCCEEDED(TryConnection(pPeer, type)))
            return S_OK;
    }
    return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT CBaseOutputPin::TryConnection(IPin* pPeer, const AM_MEDIA_TYPE& type)
{
    if (!AcceptsMediaType(type))
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (FAILED(pPeer->QueryInterface(IID_PPV_ARGS(m_pInput.Put()))))
        return VFW_E_NO_TRANSPORT;
    m_pPeer = ComPtr<IPin>(pPeer);
    SetMediaType(type);

    HRESULT hr = pPeer->ReceiveConnection(this, &type);
    if (SUCCEEDED(hr)) {
        hr = DecideAllocator();
        if (FAILED(hr))
            pPeer->Disconnect();
    }
    if (FAILED(hr))
        BreakConnection();
    return hr;
}

HRESULT CBaseOutputPin::DecideAllocator()
{
    return SUCCEEDED(TryDownstreamAllocator()) ? S_OK : TrySystemAllocator();
}

HRESULT CBaseOutputPin::TryDownstreamAllocator()
{
    ComPtr<IMemAllocator> pAllocator;
    const HRESULT hr = m_pInput->GetAllocator(pAllocator.Put());
    return FAILED(hr) ? hr : TryAllocator(pAllocator.Get());
}

HRESULT CBaseOutputPin::TrySystemAllocator()
{
    ComPtr<IMemAllocator> pAllocator;
    const HRESULT hr = CreateSystemAllocator(pAllocator.Put());
    return FAILED(hr) ? hr : TryAllocator(pAllocator.Get());
}

HRESULT CBaseOutputPin::TryAllocator(IMemAllocator* pAllocator)
{
    ALLOCATOR_PROPERTIES request{};
    m_pInput->GetAllocatorRequirements(&request);
    request.cbAlign = std::max<LONG>(request.cbAlign, 1);
    if (const HRESULT hr = DecideBufferSize(pAllocator, request); FAILED(hr))
        return hr;
    if (const HRESULT hr = m_pInput->NotifyAllocator(pAllocator, FALSE); FAILED(hr))
        return hr;
    m_pAllocator = ComPtr<IMemAllocator>(pAllocator);
    return S_OK;
}

void CBaseOutputPin::BreakConnection()
{
    m_pInput.Reset();
    CBasePin::BreakConnection();
}

void CBaseOutputPin::Inactive()
{
    if (m_pAllocator)
        m_pAllocator->Decommit();
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** ppSample)
{
    return m_pAllocator ? m_pAllocator->GetBuffer(ppSample, nullptr, nullptr, 0) : VFW_E_NO_ALLOCATOR;
}

} // namespace vantu
