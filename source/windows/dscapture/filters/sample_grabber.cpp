/*
 * Lets a callback look at video samples on their way through the graph. The input pin offers an
 * allocator of engine frames, and the output pin tries to pass that same allocator downstream.
 * Receive shows a media sample to the callback through Peek and then hands it to the in-place base
 * class, while samples of other streams go straight to the output. The accepted type and the frame
 * allocator can be set only while the filter is stopped; the callback can change at any time under
 * the receive lock.
 */
#include "windows/dscapture/filters/sample_grabber.h"

#include <algorithm>
#include <climits>

namespace vantu {
namespace {

constexpr CLSID kClassId{0x20122F39, 0xD522, 0x4899, {0xA5, 0xFB, 0xA2, 0x20, 0x1D, 0xFA, 0x27, 0xA9}};

// Twice a 32-bit picture: no camera needs more, but some ask for it.
LONG BufferBound(const CMediaType& type)
{
    constexpr double kBytesPerPixel = 2 * 4;
    const auto header = VideoHeaderOf(type);
    // A bound of 0 means no bound to the allocator.
    if (!header)
        return 0;
    // Heights can be negative, so the size of the number counts: 1920 x 1080 gives 16,588,800
    // bytes. Floating point keeps large sizes from overflowing before the clamp.
    const double bound = kBytesPerPixel * header->bitmap.biWidth * static_cast<double>(llabs(header->bitmap.biHeight));
    return static_cast<LONG>(std::clamp<double>(bound, 0, LONG_MAX));
}

// A sample that cannot tell its stream counts as media, so it still reaches the callback.
bool IsMediaStream(IMediaSample* pSample)
{
    const auto pDetailed = ComQuery<IMediaSample2>(pSample);
    AM_SAMPLE2_PROPERTIES properties{};
    return !pDetailed || FAILED(pDetailed->GetProperties(sizeof(properties), reinterpret_cast<BYTE*>(&properties))) ||
           properties.dwStreamId == AM_STREAM_MEDIA;
}

} // namespace

CQuonVideoSampleGrabberInputPin::CQuonVideoSampleGrabberInputPin(CQuonVideoSampleGrabber& grabber)
    : CTransformInputPin(grabber), m_grabber(grabber)
{}

// Without a frame allocator the pin has nothing to offer, and upstream must bring its own. The
// allocator is made at the first request and kept.
HRESULT CQuonVideoSampleGrabberInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    const CAutoLock lock(m_filter.StateLock());
    if (!m_grabber.FrameAllocator())
        return VFW_E_NO_ALLOCATOR;
    if (!m_pOwnAllocator)
        m_pOwnAllocator = MakeComObject<CGrabberMediaSampleAllocator>(m_grabber.FrameAllocator());
    // Set at each request, because the bound depends on the current picture size.
    if (m_pOwnAllocator)
        m_pOwnAllocator->SetUBSize(BufferBound(CurrentMediaType()));
    return HandOut(m_pOwnAllocator.Get(), ppAllocator);
}

HRESULT CQuonVideoSampleGrabberInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly)
{
    const CallSite site(this, "CQuonVideoSampleGrabberInputPin", "NotifyAllocator");
    site.Info(pAllocator == m_pOwnAllocator.Get() ? "our allocator is used." : "our allocator is not used.");
    return CTransformInputPin::NotifyAllocator(pAllocator, bReadOnly);
}

CQuonVideoSampleGrabberOutputPin::CQuonVideoSampleGrabberOutputPin(CQuonVideoSampleGrabber& grabber)
    : CTransformOutputPin(grabber), m_grabber(grabber)
{}

// The filter works in place and cannot convert, so a type for the output must suit the input side
// too: it is the input's current type, or the upstream pin agrees to it. While running with two
// allocators, nothing but the current type is accepted.
bool CQuonVideoSampleGrabberOutputPin::AcceptsMediaType(const AM_MEDIA_TYPE& type)
{
    if (!m_grabber.IsStopped() && m_grabber.UsesTwoAllocators())
        return CurrentMediaType().Equals(type);
    const CBaseInputPin& input = m_grabber.Input();
    return m_grabber.CheckInputType(type) == S_OK &&
           (!input.IsConnected() || input.CurrentMediaType().Equals(type) || input.Peer()->QueryAccept(&type) == S_OK);
}

// The input's allocator comes first, as sharing it avoids a copy. Without one, or when downstream
// refuses it, the downstream allocator is tried.
HRESULT CQuonVideoSampleGrabberOutputPin::DecideAllocator()
{
    IMemAllocator* pUpstream = m_grabber.Input().Allocator();
    return pUpstream && SUCCEEDED(TryAllocator(pUpstream)) ? S_OK : TryDownstreamAllocator();
}

CQuonVideoSampleGrabber::CQuonVideoSampleGrabber() : CComObject(kClassId) {}

// Peek runs under the same lock, so function and context change together, and a call in progress
// on the streaming thread ends before this returns.
HRESULT CQuonVideoSampleGrabber::SetCallback(GrabberCallback pfnCallback, void* pContext)
{
    const CAutoLock lock(ReceiveLock());
    m_pfnCallback = pfnCallback;
    m_pContext = pContext;
    return S_OK;
}

HRESULT CQuonVideoSampleGrabber::SetAcceptedMediaType(LONG lWidth, LONG lHeight, const GUID* pSubtypes, ULONG ulCount)
{
    if (!IsStopped())
        return E_FAIL;
    m_lWidth = lWidth;
    m_lHeight = lHeight;
    // A null list counts as empty, whatever ulCount says, and so accepts any subtype.
    m_subtypes.assign(pSubtypes, pSubtypes ? pSubtypes + ulCount : nullptr);
    return S_OK;
}

HRESULT CQuonVideoSampleGrabber::SetFrameAllocator(IVideoFrameAllocator* pAllocator)
{
    if (!IsStopped())
        return E_FAIL;
    m_pFrameAllocator = RefPtr(pAllocator);
    return S_OK;
}

HRESULT CQuonVideoSampleGrabber::GetAcceptedMediaType(LONG* plWidth, LONG* plHeight, REFERENCE_TIME* pTimePerFrame,
                                                      GUID* pSubtype)
{
    const CallSite site = Site("GetAcceptedMediaType");
    const CAutoLock lock(ReceiveLock());
    const auto header = VideoHeaderOf(m_input.CurrentMediaType());
    if (!site.Check(m_input.IsConnected(), "!m_pInput->IsConnected().") ||
        !site.Check(header.has_value(), "m_pInput->CurrentMediaType().FormatType() unknown!"))
        return E_FAIL;
    StoreIfWanted(header->bitmap.biWidth, plWidth);
    StoreIfWanted(header->bitmap.biHeight, plHeight);
    StoreIfWanted(header->timePerFrame, pTimePerFrame);
    StoreIfWanted(m_input.CurrentMediaType().subtype, pSubtype);
    return S_OK;
}

// The height is compared with its sign: a filter set to 480 refuses a type with -480.
HRESULT CQuonVideoSampleGrabber::CheckInputType(const AM_MEDIA_TYPE& type) const
{
    const auto header = VideoHeaderOf(type);
    const bool bAccepted = header && !header->bInterlaced && (m_lWidth == 0 || m_lWidth == header->bitmap.biWidth) &&
                           (m_lHeight == 0 || m_lHeight == header->bitmap.biHeight) &&
                           (m_subtypes.empty() || std::ranges::count(m_subtypes, type.subtype) != 0);
    return bAccepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CQuonVideoSampleGrabber::Receive(IMediaSample* pSample)
{
    // Samples of side streams have no picture in the connected format, so they skip both the
    // callback and the base class.
    if (!IsMediaStream(pSample))
        return m_output.Deliver(pSample);
    if (m_pfnCallback)
        Peek(pSample);
    return CTransInPlaceFilter::Receive(pSample);
}

void CQuonVideoSampleGrabber::Peek(IMediaSample* pSample)
{
    const CallSite site = Site("Peek");
    // Zeroed, so path starts as kRawData and the second branch below need not set it.
    GrabbedSampleInfo info{};
    info.pContext = m_pContext;
    info.lSize = pSample->GetActualDataLength();
    info.subtype = m_input.CurrentMediaType().subtype;
    if (const auto header = VideoHeaderOf(m_input.CurrentMediaType())) {
        info.lWidth = header->bitmap.biWidth;
        info.lHeight = header->bitmap.biHeight;
        info.timePerFrame = header->timePerFrame;
    }
    // An empty sample is not shown, but Receive still passes it on.
    if (!site.Check(info.lSize != 0, "0 == fs.lSize!"))
        return;

    // Holds a reference until the callback returns. A callback that keeps the frame longer needs
    // its own.
    RefPtr<IVideoFrame> pFrame;
    if (const auto pHolder = ComQuery<IVideoFrameHolder>(pSample))
        pHolder->GetVideoFrame(pFrame.Put());
    if (pFrame) {
        site.Info("grab path 1.");
        info.path = GrabbedSampleInfo::Path::kEngineFrame;
        info.pData = pFrame.Get();
    } else {
        site.Info("grab path 2.");
        BYTE* pBytes = nullptr;
        if (FAILED(pSample->GetPointer(&pBytes)))
            return;
        info.pData = pBytes;
    }
    m_pfnCallback(&info);
}

} // namespace vantu
