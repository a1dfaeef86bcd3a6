#include <mferror.h>

#include <thread>

#include "virtual_camera/attribute_store.h"
#include "virtual_camera/control_interfaces.h"
#include "virtual_camera/mf_camera.h"

namespace vantu {

VANTU_COM_PARENT(IMFMediaSource, IMFMediaEventGenerator);
VANTU_COM_PARENT(IMFMediaStream, IMFMediaEventGenerator);
VANTU_COM_PARENT(IMFStreamDescriptor, IMFAttributes);

namespace {

constexpr DWORD kReplyDelayMs = 5;
constexpr DWORD kLateReplyMs = 300;
constexpr size_t kRowPadding = 16;
constexpr DWORD kVideoStreamId = 1;

template <class Interface>
class CEventGenerator : public CComObject<CComRoot, Interface>
{
public:
    CEventGenerator() { MFCreateEventQueue(m_pQueue.Put()); }

    // A reader that has gone may leave its subscription behind; the next reader takes over.
    STDMETHODIMP BeginGetEvent(IMFAsyncCallback* pCallback, IUnknown* pState) override
    {
        const std::lock_guard guard(m_lock);
        const HRESULT hr = m_pQueue->BeginGetEvent(pCallback, pState);
        if (hr != MF_E_MULTIPLE_SUBSCRIBERS)
            return hr;
        m_pQueue->Shutdown();
        MFCreateEventQueue(m_pQueue.Put());
        return m_pQueue->BeginGetEvent(pCallback, pState);
    }

    STDMETHODIMP EndGetEvent(IMFAsyncResult* pResult, IMFMediaEvent** ppEvent) override
    {
        return Queue()->EndGetEvent(pResult, ppEvent);
    }
    STDMETHODIMP GetEvent(DWORD dwFlags, IMFMediaEvent** ppEvent) override
    {
        return Queue()->GetEvent(dwFlags, ppEvent);
    }
    STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extension, HRESULT hr, const PROPVARIANT* pValue) override
    {
        return Queue()->QueueEventParamVar(type, extension, hr, pValue);
    }

    HRESULT Post(MediaEventType type, IUnknown* pValue)
    {
        return Queue()->QueueEventParamUnk(type, GUID_NULL, S_OK, pValue);
    }
    HRESULT Post(MediaEventType type, HRESULT hr = S_OK)
    {
        PROPVARIANT time{};
        time.vt = VT_I8;
        return QueueEvent(type, GUID_NULL, hr, &time);
    }

    ComPtr<IMFMediaEventQueue> Queue()
    {
        const std::lock_guard guard(m_lock);
        return m_pQueue;
    }

private:
    std::mutex m_lock;
    ComPtr<IMFMediaEventQueue> m_pQueue;
};

void AddPlainBuffer(IMFSample* pSample, std::span<const uint8_t> bytes)
{
    const auto dwSize = static_cast<DWORD>(bytes.size());
    ComPtr<IMFMediaBuffer> pBuffer;
    BYTE* pData = nullptr;
    MFCreateMemoryBuffer(dwSize, pBuffer.Put());
    pBuffer->Lock(&pData, nullptr, nullptr);
    std::ranges::copy(bytes, pData);
    pBuffer->Unlock();
    pBuffer->SetCurrentLength(dwSize);
    pSample->AddBuffer(pBuffer.Get());
}

// A picture that can only be had as a 2D buffer, with padded rows. It is our own because Wine's cannot copy its rows
// out.
class C2DBuffer final : public CComObject<CComRoot, IMFMediaBuffer, IMF2DBuffer>
{
public:
    C2DBuffer(std::span<const uint8_t> picture, size_t rowBytes)
        : m_rowBytes(rowBytes ? rowBytes : picture.size()), m_pitch(rowBytes ? rowBytes + kRowPadding : picture.size())
    {
        const size_t rows = m_rowBytes ? picture.size() / m_rowBytes : 0;
        m_rows.assign(rows * m_pitch, 0xEE);
        for (size_t row = 0; row < rows; ++row)
            std::ranges::copy(picture.subspan(row * m_rowBytes, m_rowBytes), m_rows.begin() + row * m_pitch);
    }

    STDMETHODIMP GetCurrentLength(DWORD* pdwLength) override { return GetMaxLength(pdwLength); }
    STDMETHODIMP GetMaxLength(DWORD* pdwLength) override
    {
        return HandOutValue(static_cast<DWORD>(m_rows.size()), pdwLength);
    }
    STDMETHODIMP GetContiguousLength(DWORD* pdwLength) override
    {
        return HandOutValue(static_cast<DWORD>(m_rows.size() / m_pitch * m_rowBytes), pdwLength);
    }
    STDMETHODIMP IsContiguousFormat(BOOL* pbContiguous) override
    {
        return HandOutValue(m_pitch == m_rowBytes, pbContiguous);
    }

    STDMETHODIMP ContiguousCopyTo(BYTE* pTo, DWORD dwCapacity) override
    {
        if (dwCapacity < m_rows.size() / m_pitch * m_rowBytes)
            return E_INVALIDARG;
        for (size_t offset = 0; offset < m_rows.size(); offset += m_pitch, pTo += m_rowBytes)
            std::copy_n(m_rows.begin() + offset, m_rowBytes, pTo);
        return S_OK;
    }

    STDMETHODIMP Lock2D(BYTE** ppScanline0, LONG* plPitch) override
    {
        return GetScanline0AndPitch(ppScanline0, plPitch);
    }
    STDMETHODIMP Unlock2D() override { return S_OK; }
    STDMETHODIMP GetScanline0AndPitch(BYTE** ppScanline0, LONG* plPitch) override
    {
        HandOutValue(static_cast<LONG>(m_pitch), plPitch);
        return HandOutValue(m_rows.data(), ppScanline0);
    }

    STDMETHODIMP Lock(BYTE**, DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unlock() override { return E_NOTIMPL; }
    STDMETHODIMP SetCurrentLength(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP ContiguousCopyFrom(const BYTE*, DWORD) override { return E_NOTIMPL; }

private:
    const size_t m_rowBytes;
    const size_t m_pitch;
    std::vector<uint8_t> m_rows;
};

class CStream final : public CEventGenerator<IMFMediaStream>
{
public:
    CStream(IMFMediaSource& source, std::shared_ptr<MfCameraModel> pModel, ComPtr<IMFStreamDescriptor> pDescriptor)
        : m_source(source), m_pModel(std::move(pModel)), m_pDescriptor(std::move(pDescriptor))
    {}

    STDMETHODIMP GetMediaSource(IMFMediaSource** ppSource) override { return HandOut(&m_source, ppSource); }
    STDMETHODIMP GetStreamDescriptor(IMFStreamDescriptor** ppDescriptor) override
    {
        return HandOut(m_pDescriptor.Get(), ppDescriptor);
    }

    STDMETHODIMP RequestSample(IUnknown*) override
    {
        Sleep(kReplyDelayMs);
        const MfReply reply = m_pModel->reply(m_ulRequests++);
        switch (reply.kind) {
        case MfReply::Kind::kGap:
            // A tick does not answer the request.
            Post(MEStreamTick);
            return RequestSample(nullptr);
        case MfReply::Kind::kError:
            --m_ulRequests; // it stays broken
            return MF_E_HW_MFT_FAILED_START_STREAMING;
        case MfReply::Kind::kEndOfStream: return Post(MEEndOfStream);
        case MfReply::Kind::kLate:
            std::thread([pSelf = RefPtr<CStream>(this), pSample = MakeSample(reply)] {
                Sleep(kLateReplyMs);
                pSelf->Post(MEMediaSample, pSample.Get());
            }).detach();
            return S_OK;
        default: return Post(MEMediaSample, MakeSample(reply).Get());
        }
    }

private:
    ComPtr<IMFSample> MakeSample(const MfReply& reply) const
    {
        const std::span<const uint8_t> bytes = reply.bytes;
        ComPtr<IMFSample> pSample;
        MFCreateSample(pSample.Put());
        pSample->SetSampleTime(m_ulRequests);
        if (reply.kind == MfReply::Kind::k2DBuffer) {
            pSample->AddBuffer(MakeComObject<C2DBuffer>(bytes, reply.ulRowBytes).Get());
        } else if (reply.kind == MfReply::Kind::kTwoBuffers) {
            AddPlainBuffer(pSample.Get(), bytes.first(bytes.size() / 2));
            AddPlainBuffer(pSample.Get(), bytes.subspan(bytes.size() / 2));
        } else {
            AddPlainBuffer(pSample.Get(), bytes);
        }
        return pSample;
    }

    IMFMediaSource& m_source;
    const std::shared_ptr<MfCameraModel> m_pModel;
    const ComPtr<IMFStreamDescriptor> m_pDescriptor;
    std::atomic<uint32_t> m_ulRequests = 0;
};

// Keeps the system's list of types.
class CMediaTypeHandler final : public CComObject<CComRoot, IMFMediaTypeHandler>
{
public:
    CMediaTypeHandler(ComPtr<IMFMediaTypeHandler> pSystem, bool bOffersClosestMatch)
        : m_p(std::move(pSystem)), m_bOffersClosestMatch(bOffersClosestMatch)
    {}

    STDMETHODIMP IsMediaTypeSupported(IMFMediaType* pType, IMFMediaType** ppClosest) override
    {
        if (ppClosest)
            *ppClosest = nullptr;
        ComPtr<IMFMediaType> pOwn;
        for (DWORD dwIndex = 0; SUCCEEDED(m_p->GetMediaTypeByIndex(dwIndex, pOwn.Put())); ++dwIndex) {
            DWORD dwFlags = 0;
            if (pOwn->IsEqual(pType, &dwFlags) == S_OK)
                return S_OK;
        }
        if (m_bOffersClosestMatch && ppClosest)
            m_p->GetCurrentMediaType(ppClosest);
        return MF_E_INVALIDMEDIATYPE;
    }

    // clang-format off
#define FORWARD(Name, Parameters, Arguments) STDMETHODIMP Name Parameters override { return m_p->Name Arguments; }
    FORWARD(GetMediaTypeCount, (DWORD* n), (n))
    FORWARD(GetMediaTypeByIndex, (DWORD i, IMFMediaType** t), (i, t))
    FORWARD(SetCurrentMediaType, (IMFMediaType* t), (t))
    FORWARD(GetCurrentMediaType, (IMFMediaType** t), (t))
    FORWARD(GetMajorType, (GUID* g), (g))
#undef FORWARD
    // clang-format on

private:
    const ComPtr<IMFMediaTypeHandler> m_p;
    const bool m_bOffersClosestMatch;
};

// The system's descriptor with our handler.
class CStreamDescriptor final : public CAttributeStore<CComObject<CComRoot, IMFStreamDescriptor>>
{
public:
    CStreamDescriptor(ComPtr<IMFStreamDescriptor> pSystem, bool bOffersClosestMatch) : m_pSystem(std::move(pSystem))
    {
        m_pAttributes = m_pSystem;
        ComPtr<IMFMediaTypeHandler> pHandler;
        m_pSystem->GetMediaTypeHandler(pHandler.Put());
        m_pHandler = MakeComObject<CMediaTypeHandler>(pHandler, bOffersClosestMatch);
    }

    STDMETHODIMP GetStreamIdentifier(DWORD* pdwId) override { return m_pSystem->GetStreamIdentifier(pdwId); }
    STDMETHODIMP GetMediaTypeHandler(IMFMediaTypeHandler** ppHandler) override
    {
        return HandOut(static_cast<IMFMediaTypeHandler*>(m_pHandler.Get()), ppHandler);
    }

private:
    const ComPtr<IMFStreamDescriptor> m_pSystem;
    RefPtr<CMediaTypeHandler> m_pHandler;
};

ComPtr<IMFStreamDescriptor> DescribeStream(DWORD dwId, const std::vector<ComPtr<IMFMediaType>>& types)
{
    std::vector<IMFMediaType*> pointers;
    for (const auto& pType : types)
        pointers.push_back(pType.Get());
    ComPtr<IMFStreamDescriptor> pDescriptor;
    ComPtr<IMFMediaTypeHandler> pHandler;
    MFCreateStreamDescriptor(dwId, static_cast<DWORD>(pointers.size()), pointers.data(), pDescriptor.Put());
    pDescriptor->GetMediaTypeHandler(pHandler.Put());
    pHandler->SetCurrentMediaType(pointers.front());
    return pDescriptor;
}

// Has an audio stream, which is never selected, before its video stream.
class CSource final : public CControlInterfaces<CEventGenerator<IMFMediaSource>>
{
public:
    explicit CSource(std::shared_ptr<MfCameraModel> pModel) : CControlInterfaces(pModel->pCamera), m_pMfModel(pModel)
    {
        ComPtr<IMFMediaType> pAudio;
        MFCreateMediaType(pAudio.Put());
        pAudio->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
        std::vector<ComPtr<IMFMediaType>> types;
        for (const MfFormat& format : pModel->formats)
            types.push_back(format.MediaType());
        m_pAudio = DescribeStream(0, {pAudio});
        m_pVideo = DescribeStream(kVideoStreamId, types);
        if (pModel->handler != MfCameraModel::Handler::kSystem)
            m_pVideo = ComPtr<IMFStreamDescriptor>(
                MakeComObject<CStreamDescriptor>(m_pVideo, pModel->handler == MfCameraModel::Handler::kClosestMatch)
                    .Get());
        ++m_pMfModel->nOpenSources;
    }

    STDMETHODIMP GetCharacteristics(DWORD* pdwFlags) override { return HandOutValue(MFMEDIASOURCE_IS_LIVE, pdwFlags); }

    STDMETHODIMP CreatePresentationDescriptor(IMFPresentationDescriptor** ppDescriptor) override
    {
        IMFStreamDescriptor* streams[] = {m_pAudio.Get(), m_pVideo.Get()};
        const HRESULT hr =
            m_bShutDown ? MF_E_SHUTDOWN : MFCreatePresentationDescriptor(std::size(streams), streams, ppDescriptor);
        return FAILED(hr) ? hr : (*ppDescriptor)->SelectStream(kVideoStreamId);
    }

    STDMETHODIMP Start(IMFPresentationDescriptor*, const GUID*, const PROPVARIANT*) override
    {
        if (m_bShutDown)
            return MF_E_SHUTDOWN;
        EndStream();
        m_pStream = MakeComObject<CStream>(*this, m_pMfModel, m_pVideo);
        Post(MENewStream, m_pStream.Get());
        m_pStream->Post(MEStreamStarted);
        return Post(MESourceStarted);
    }

    STDMETHODIMP Stop() override
    {
        if (m_pStream)
            m_pStream->Post(MEStreamStopped);
        return Post(MESourceStopped);
    }

    STDMETHODIMP Pause() override { return MF_E_INVALID_STATE_TRANSITION; }

    STDMETHODIMP Shutdown() override
    {
        if (m_bShutDown.exchange(true))
            return MF_E_SHUTDOWN;
        EndStream();
        --m_pMfModel->nOpenSources;
        return Queue()->Shutdown();
    }

private:
    void EndStream()
    {
        if (m_pStream)
            m_pStream->Queue()->Shutdown();
    }

    const std::shared_ptr<MfCameraModel> m_pMfModel;
    ComPtr<IMFStreamDescriptor> m_pAudio;
    ComPtr<IMFStreamDescriptor> m_pVideo;
    RefPtr<CStream> m_pStream;
    std::atomic<bool> m_bShutDown = false;
};

} // namespace

ComPtr<IMFMediaSource> MakeMfSource(std::shared_ptr<MfCameraModel> pModel)
{
    return ComPtr<IMFMediaSource>(MakeComObject<CSource>(std::move(pModel)).Get());
}

} // namespace vantu
