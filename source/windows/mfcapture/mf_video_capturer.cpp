/*
 * Opens a camera's media source, settles the type of its samples and turns each sample into an
 * engine frame. Init activates the source, chooses a type, reads the format and rate from it and
 * then looks for camera controls; each step needs the source, and the format needs the type. Start
 * hands source and type to m_reader, which calls OnReadSample for the samples; that copies or
 * decodes one through MakeVideoFrame and passes it to DeliverFrame. m_format describes what the
 * camera sends, while callers are told OutputFormat, which differs for MJPG.
 */
#include "windows/mfcapture/mf_video_capturer.h"

#include <algorithm>

#include "core/frames/pixel_layout.h"
#include "windows/mfcapture/mf_dumps.h"
#include "windows/mfcapture/mf_media_type.h"

namespace vantu {

bool CMFVideoCapturer::Init(CMFVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFramesPerSecond,
                            IVideoFrameAllocator* pAllocator)
{
    const CallSite site = Site("Init");
    site.Info("begin");
    if (!m_pMFAPIWrapper.Rob(site) || !AcceptArguments(pDevice, pFormat, fFramesPerSecond, pAllocator))
        return false;
    // ActivateSource traces its own failure, so a null source only leaves pType null and ends Init
    // below.
    m_pSource = Device().ActivateSource(site);
    const ComPtr<IMFMediaType> pType = m_pSource ? ChooseMediaType(pFormat, fFramesPerSecond) : nullptr;
    if (!pType || !AdoptFormat(pType.Get()))
        return false;
    // Runs last and returns nothing, so a camera whose controls cannot be reached still captures.
    FindCameraControl();
    site.Info("end");
    return true;
}

void CMFVideoCapturer::OnFinalRelease()
{
    constexpr char kOperation[] = "Vantu::CMFVideoCapturer::Uninit";
    const CallSite site = Site("Uninit");
    site.Info("begin");
    (void)Stop(); // teardown goes on whatever it answers
    // The reader is stopped before its source is shut down, and the shutdown needs both m_pSource
    // and the device, so the references go afterwards. The source is null if Init got no further
    // than activating it.
    if (m_pSource)
        Device().ShutDownSource(m_pSource.Get());
    ReleaseCom(m_pSource, kOperation);
    ReleaseCom(m_pChosenType, kOperation);
    m_pExtend.Reset();
    site.Info("end");
}

// The type that the samples will have.
ComPtr<IMFMediaType> CMFVideoCapturer::ChooseMediaType(const VideoFormat* pFormat, float fFramesPerSecond)
{
    const CallSite site = Site("Init");
    const ComPtr<IMFMediaTypeHandler> pHandler = CMFVideoCapDevice::GetSelectMediaTypeHandler(m_pSource.Get());
    if (!site.Check(pHandler.Get(), "CMFVideoCapDevice::GetSelectMediaTypeHandler failed!") ||
        !site.Check(Device().QueryBastMatchedMediaType(pFormat, fFramesPerSecond, m_pChosenType),
                    "QueryBastMatchedMediaType failed."))
        return nullptr;
    site.Info("dump queried type");
    Dump_MFMediaType(m_pChosenType.Get());

    ComPtr<IMFMediaType> pOffered;
    // No queried type means that the camera keeps its format. m_pChosenType stays null, which
    // Start passes on to the reader, and the current type is returned only to describe the
    // samples. If it cannot be read, the result is null and Init fails.
    if (!m_pChosenType) {
        if (site.CheckResult(pHandler->GetCurrentMediaType(pOffered.Put()),
                             "pHandler->GetCurrentMediaType failed.  hr=0x%x")) {
            site.Info("dump the default media type");
            Dump_MFMediaType(pOffered.Get());
        }
        return pOffered;
    }

    const HRESULT hrSupported = pHandler->IsMediaTypeSupported(m_pChosenType.Get(), pOffered.Put());
    // A closest match replaces the queried type in m_pChosenType, so that the reader and m_format
    // agree on what will arrive.
    if (pOffered) {
        site.Info("dump the closest matching media type");
        Dump_MFMediaType(pOffered.Get());
        m_pChosenType = pOffered;
    } else {
        // A refusal is only traced: the reader may still take it.
        (void)site.Check(SUCCEEDED(hrSupported), "fmt can not support!");
    }
    return m_pChosenType;
}

bool CMFVideoCapturer::AdoptFormat(IMFMediaType* pType)
{
    const CallSite site = Site("Init");
    const std::optional<VideoFormat> format = MFMediaType2VideoFormat(pType);
    m_format = format.value_or(VideoFormat{});
    // The checks run in order, and an unknown video type or a missing frame rate refuses the
    // camera as a failed conversion does.
    return site.Check(format.has_value(), "MFMediaType2VideoFormat failed!") &&
           site.Check(m_format.videotype != vtNone, "can not use unknown video type!") &&
           site.CheckResult(GetFrameRate(pType, MF_MT_FRAME_RATE, m_fFramesPerSecond),
                            "MFGetAttributeRatio MF_MT_FRAME_RATE failed.  hr=0x%x");
}

void CMFVideoCapturer::FindCameraControl()
{
    // The filter serves only to reach the controls; the samples come from m_pSource either way.
    // Without a filter the source itself is asked for them.
    if (const ComPtr<IBaseFilter> pFilter = Device().GenerateBaseFilter()) {
        AttachCameraControl(pFilter.Get());
        return;
    }
    Site("Init").Warning("((CMFVideoCapDevice*)m_pDevice)->GenerateBaseFilter(&pBaseFilter) failed.");
    AttachCameraControl(m_pSource.Get());
}

KvResult CMFVideoCapturer::Start()
{
    const CallSite site = Site("Start");
    TraceObj(kTraceInfo, this, "CMFVideoCapturer::Start().");
    const CAutoLock lock(m_csStartStop);
    if (!site.Check(m_reader.Start(*m_pMFAPIWrapper.Get(), m_pSource.Get(), m_pChosenType.Get()),
                    "m_reader.Start failed."))
        return kFailed;
    site.Info("end.");
    return kOk;
}

KvResult CMFVideoCapturer::Stop()
{
    TraceObj(kTraceInfo, this, "CMFVideoCapturer::Stop().");
    // Keeps Start and Stop from working on m_reader at once. OnReadSample does not take this lock
    // itself.
    const CAutoLock lock(m_csStartStop);
    m_reader.Stop();
    Site("Stop").Info("end.");
    return kOk;
}

KvResult CMFVideoCapturer::GetOutputVideoFormat(VideoFormat* pFormat, float* pfFramesPerSecond)
{
    // Either pointer may be null, but not both.
    if (!pFormat && !pfFramesPerSecond) {
        Site("GetOutputVideoFormat").Error("invalid argument. pFormat and pfFramesPerSecond are empty.");
        return kInvalidArgument;
    }
    StoreIfWanted(OutputFormat(), pFormat);
    StoreIfWanted(m_fFramesPerSecond, pfFramesPerSecond);
    return kOk;
}

VideoFormat CMFVideoCapturer::OutputFormat() const
{
    // MJPG is decoded before delivery, so a 1280x720 MJPG camera is announced as 1280x720 I420.
    // Other types leave as they came.
    return {m_format.videotype == vtMJPG ? vtI420 : m_format.videotype, m_format.ulWidth, m_format.ulHeight};
}

void CMFVideoCapturer::OnReadSample(IMFSample* pSample)
{
    const CallSite site = Site("OnReadSample");
    if (!site.Check(pSample, "NULL ==  pSample"))
        return;
    Dump_IMFSample(pSample);
    ComPtr<IMFMediaBuffer> pBuffer;
    // A sample may consist of several buffers; this joins them, so that MakeVideoFrame deals with
    // one block.
    if (!site.CheckResult(pSample->ConvertToContiguousBuffer(pBuffer.Put()),
                          "pSample->ConvertToContiguousBuffer failed.  hr=0x%x"))
        return;
    Dump_IMFMediaBuffer(pBuffer.Get());

    // A sample that gives no frame is traced and dropped, and the next one is handled afresh.
    if (const RefPtr<IVideoFrame> pFrame = MakeVideoFrame(pBuffer.Get());
        site.Check(pFrame.Get(), "MakeVideoFrame failed!"))
        DeliverFrame(site.szOperation, pFrame.Get(), OutputFormat(), m_fFramesPerSecond);
}

RefPtr<IVideoFrame> CMFVideoCapturer::MakeVideoFrame(IMFMediaBuffer* pBuffer)
{
    const CallSite site = Site("MakeVideoFrame");
    // JPEG data has no rows of pixels, so the two-dimensional way is not tried for it.
    const bool bCompressed = m_format.videotype == vtMJPG;
    DWORD dwLength = 0;
    // Locking a buffer of padded rows would make a packed copy of its own first.
    if (const auto p2DBuffer = bCompressed ? nullptr : ComQuery<IMF2DBuffer>(pBuffer)) {
        Dump_IMF2DBuffer(p2DBuffer.Get());
        p2DBuffer->GetContiguousLength(&dwLength);
        // ContiguousCopyTo leaves out the row padding while it writes, so the picture goes
        // straight into the frame in a single copy.
        return CopyFrame(dwLength, [&](uint8_t* pTo) {
            return site.CheckResult(p2DBuffer->ContiguousCopyTo(pTo, dwLength),
                                    "p2DBuffer->ContiguousCopyTo failed.  hr=0x%x");
        });
    }

    BYTE* pBytes = nullptr;
    if (!site.CheckResult(pBuffer->Lock(&pBytes, nullptr, &dwLength), "pBuffer->Lock failed.  hr=0x%x"))
        return nullptr;
    const auto copy = [&](uint8_t* pTo) {
        std::copy_n(pBytes, dwLength, pTo);
        return true;
    };
    // pBytes is valid only until Unlock, so the frame must be finished before it. The buffer is
    // unlocked even when no frame was made.
    const RefPtr<IVideoFrame> pFrame = bCompressed ? DecodeFrame({pBytes, dwLength}) : CopyFrame(dwLength, copy);
    return site.CheckResult(pBuffer->Unlock(), "pBuffer->Unlock failed.  hr=0x%x") ? pFrame : nullptr;
}

RefPtr<IVideoFrame> CMFVideoCapturer::DecodeFrame(std::span<const uint8_t> jpeg)
{
    // The memory is as large as the decoder asks for; the length is cut to that of the I420
    // picture once decoding has succeeded.
    const auto [pFrame, data] = TakeFrame(CMjpgProcess::DestinationSize(m_format.ulWidth, m_format.ulHeight));
    if (!pFrame || !Site("MakeVideoFrame")
                        .Check(m_mjpgprocess.Mjpg2I420(jpeg, m_format.ulWidth, m_format.ulHeight, data),
                               "m_mjpgprocess.Mjpg2I420 failed!"))
        return nullptr;
    // The frame was taken for this size.
    (void)pFrame->SetDataLength(static_cast<uint32_t>(PictureSize(OutputFormat())));
    return pFrame;
}

// A long sample arrives whole, and a short one is filled up with zeros.
template <class Copy>
RefPtr<IVideoFrame> CMFVideoCapturer::CopyFrame(DWORD dwLength, Copy copy)
{
    // For a picture of 614400 bytes, a sample of 620000 gets a frame of 620000, while one of
    // 600000 gets 614400 with the last 14400 zeroed below.
    const auto [pFrame, data] = TakeFrame(std::max<uint64_t>(PictureSize(m_format), dwLength));
    if (!pFrame || !copy(data.data()))
        return nullptr;
    if (data.size() > dwLength) {
        Site("MakeVideoFrame").Warning("ulWantLen > cbLength! ulWantLen = %zu,cbLength = %lu.", data.size(), dwLength);
        std::ranges::fill(data.subspan(dwLength), 0);
    }
    return pFrame;
}

// An empty Destination means failure, so callers must test pFrame before they touch the data.
CMFVideoCapturer::Destination CMFVideoCapturer::TakeFrame(uint64_t size)
{
    const auto ulSize = static_cast<uint32_t>(size);
    RefPtr<IVideoFrame> pFrame;
    // A size beyond 32 bits is refused without asking the allocator: 4294967296 would be cut to 0,
    // which differs from the size and gives kOutOfMemory.
    if (const KvResult result = ulSize == size ? m_pAllocator->GetFrame(ulSize, pFrame.Put()) : kOutOfMemory;
        Failed(result)) {
        Site("MakeVideoFrame").Error("m_pAllocator->GetFrame failed! size = %llu,sr = 0x%x.", size, result);
        return {};
    }
    uint8_t* pData = nullptr;
    // The engine's own frame, taken for this size, takes both.
    (void)pFrame->GetDataPointer(&pData);
    (void)pFrame->SetDataLength(ulSize); // the frame was taken for this size
    return {pFrame, {pData, ulSize}};
}

} // namespace vantu
