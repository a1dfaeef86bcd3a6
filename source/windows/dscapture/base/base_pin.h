#pragma once

#include "windows/dscapture/base/base_filter.h"
#include "windows/dscapture/base/media_type.h"

namespace vantu {

// A pin lives inside its filter, and a reference to it is one to the filter.
class CPinRoot
{
public:
    explicit CPinRoot(CBaseFilter& filter) : m_filter(filter) {}
    CPinRoot(const CPinRoot&) = delete;
    CPinRoot& operator=(const CPinRoot&) = delete;
    virtual ~CPinRoot() = default;

    static HRESULT QueryInterface(REFIID iid, void** ppObject) { return CComRoot::QueryInterface(iid, ppObject); }
    ULONG AddRef() { return m_filter.AddRef(); }
    ULONG Release() { return m_filter.Release(); }

protected:
    CBaseFilter& m_filter;
};

// What input and output pins share. The connection changes only while the filter is stopped, under its state lock.
class CBasePin : public CComObject<CPinRoot, IPin>
{
public:
    CBasePin(CBaseFilter& filter, const wchar_t* szName, PIN_DIRECTION direction);

    STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** ppPin) override { return HandOut(m_pPeer.Get(), ppPin, VFW_E_NOT_CONNECTED); }
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* pInfo) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* pDirection) override { return HandOutValue(m_direction, pDirection); }
    STDMETHODIMP QueryId(LPWSTR* pszId) override { return HandOutString(m_szName, pszId); }
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnumerator) override;
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    // The filter leaves and enters the stopped state.
    virtual HRESULT Active() { return S_OK; }
    virtual void Inactive() {}

    const wchar_t* Name() const { return m_szName; }
    bool IsConnected() const { return m_pPeer.Get() != nullptr; }
    IPin* Peer() const { return m_pPeer.Get(); }
    IMemAllocator* Allocator() const { return m_pAllocator.Get(); }
    const CMediaType& CurrentMediaType() const { return m_type; }
    void SetMediaType(const AM_MEDIA_TYPE& type) { m_type = CMediaType(type); }

protected:
    virtual bool AcceptsMediaType(const AM_MEDIA_TYPE& type) = 0;
    virtual std::vector<CMediaType> PreferredMediaTypes() { return {}; }
    virtual void BreakConnection();
    HRESULT CheckConnectable(IPin* pPeer) const;

    ComPtr<IPin> m_pPeer;
    ComPtr<IMemAllocator> m_pAllocator;

private:
    const wchar_t* const m_szName;
    const PIN_DIRECTION m_direction;
    CMediaType m_type;
};

class CBaseInputPin : public CComObject<CBasePin, IMemInputPin>
{
public:
    CBaseInputPin(CBaseFilter& filter, const wchar_t* szName) : CComObject(filter, szName, PINDIR_INPUT) {}

    STDMETHODIMP ReceiveConnection(IPin* pPeer, const AM_MEDIA_TYPE* pType) override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    // The allocator in use, or else one of the system's.
    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP ReceiveMultiple(IMediaSample** ppSamples, LONG lCount, LONG* plProcessed) override;
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }

    void Inactive() override;

protected:
    // On the streaming thread, under the filter's receive lock.
    virtual HRESULT ProcessSample(IMediaSample* pSample) VANTU_REQUIRES(m_filter.ReceiveLock()) = 0;

private:
    [[nodiscard]] bool FollowTypeChange(IMediaSample* pSample);

    std::atomic<bool> m_bFlushing = false;
};

class CBaseOutputPin : public CBasePin
{
public:
    CBaseOutputPin(CBaseFilter& filter, const wchar_t* szName) : CBasePin(filter, szName, PINDIR_OUTPUT) {}

    STDMETHODIMP Connect(IPin* pPeer, const AM_MEDIA_TYPE* pPattern) override;

    HRESULT Active() override { return m_pAllocator->Commit(); }
    void Inactive() override;

    HRESULT GetDeliveryBuffer(IMediaSample** ppSample);
    HRESULT Deliver(IMediaSample* pSample) { return m_pInput ? m_pInput->Receive(pSample) : VFW_E_NOT_CONNECTED; }

protected:
    // Tries the downstream pin's allocator, then one of the system's.
    virtual HRESULT DecideAllocator();
    // Sets the allocator's properties; the request starts as the downstream pin's requirements.
    virtual HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES& request) = 0;
    void BreakConnection() override;

    HRESULT TryAllocator(IMemAllocator* pAllocator);
    HRESULT TryDownstreamAllocator();
    HRESULT TrySystemAllocator();

private:
    HRESULT TryConnection(IPin* pPeer, const AM_MEDIA_TYPE& type);

    ComPtr<IMemInputPin> m_pInput;
};

// Sets an allocator's properties and fails when it grants less than was asked for.
HRESULT RequireAllocatorProperties(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES request);

// Appends the types that a pin prefers.
HRESULT ListMediaTypes(IPin* pPin, std::vector<CMediaType>& types);

} // namespace vantu
