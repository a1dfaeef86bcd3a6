/*
 * Feeds received units to the decoding engine and returns the result as a frame of the allocator.
 * For H.264 the engine decodes into frames of m_buffers, and DecodeFrame hands that frame on, or a
 * resampled one when the pixels are not square. For H.263 the single unit goes in as a plain
 * stream and the picture is copied into a new frame. Both classes need a successful Init first,
 * and hold m_cs through the whole of a decode, so other calls wait for it to end.
 */
#include "receive/room/video_decoder2.h"

#include "core/arithmetic.h"

namespace vantu {
namespace {

// A picture that would need a longer side than this is not stretched at all.
constexpr uint32_t kMaxResampledSide = 8192;

TraceSite SiteOf(const TraceSite& decoder, const char* szOperation)
{
    return {decoder.pObject, decoder.szClass, szOperation};
}

// The descriptor only points at the unit's bytes, so the unit must stay alive until the engine has
// run.
tovBs DescribeUnit(const BufferPtr& pUnit)
{
    return {.Data = pUnit->Data(), .Size = pUnit->DataLength(), .UsedLen = pUnit->DataLength()};
}

tovResult Decode(const TraceSite& trace, CTovDecoder& decoder, const LayerBs& input, tovPic& picture)
{
    if (const tovResult tovrt = decoder.Run(input, picture); tovrt != Code_Ok) {
        trace.Error("DecodeFrame() m_pDec->Decode failed! tovrt = %d.", tovrt);
        return tovrt;
    }
    trace.Info("DecodeFrame, layer_id_dec, finish decoding, width = %d, height = %d", picture.Rect.Width,
               picture.Rect.Height);
    if (picture.Format != VIDEOFMT_I420)
        trace.Error("DecodeFrame() VIDEOFMT_I420 != pic.Format pic.Format = %d.", picture.Format);
    return Code_Ok;
}

// Uses the full size of the planes, not the visible part, which callers pass separately as the
// valid region.
VideoFormat FormatOf(const tovPic& picture)
{
    return {vtI420, picture.Size.Width, picture.Size.Height};
}

PictureView ViewOf(const tovPic& picture)
{
    return PictureView::Planar(ColorSpace::kI420, picture.Data[0], picture.Data[1], picture.Data[2], picture.Stride[0],
                               picture.Stride[1], picture.Size.Width, picture.Size.Height);
}

// The picture with square pixels, stretched along one side. Nothing when it has them already, or when the ratio that
// the stream names is absurd.
std::optional<VideoSize> SquarePixelSize(VideoSize coded, const tovDecodedPicExt& aspect)
{
    if (aspect.SarWidth == aspect.SarHeight || aspect.SarWidth == 0 || aspect.SarHeight == 0)
        return std::nullopt;

    // The shape is width over height as the picture should be shown. 704x576 with a 12:11 ratio
    // gives 768 / 576 = 1.333: the pixels are wide, so the height stays 576 and the width becomes
    // 768. 704x480 with 10:11 also gives 1.333, but there the width stays 704 and the height
    // becomes 528. A side is only ever enlarged, apart from the rounding down to even.
    const double dShape = static_cast<double>(aspect.SarWidth) * coded.ulWidth / aspect.SarHeight / coded.ulHeight;
    const bool bWider = aspect.SarWidth > aspect.SarHeight;
    const uint32_t ulKept = AlignDown(bWider ? coded.ulHeight : coded.ulWidth, 2);
    const double dStretched = (bWider ? ulKept * dShape : ulKept / dShape) + 0.5;
    // I420 halves the chroma planes in both directions, so both sides are made even. The cap comes
    // before the cast because converting a double beyond the range of uint32_t is undefined; a
    // capped value then fails the size test below.
    const uint32_t ulStretched = AlignDown(static_cast<uint32_t>(std::min<double>(dStretched, UINT32_MAX)), 2);
    // A side of 1 has become 0 by the rounding, and is refused here too.
    if (std::min(ulKept, ulStretched) == 0 || std::max(ulKept, ulStretched) > kMaxResampledSide)
        return std::nullopt;
    return bWider ? VideoSize{ulStretched, ulKept} : VideoSize{ulKept, ulStretched};
}

} // namespace

bool CVideoDecoder2::Init(uint32_t ulMode, DecoderErrorSink sink, IVideoFrameAllocator* pAllocator)
{
    const CAutoLock lock(m_cs);
    const bool bHardware = WantsHardware(ulMode);
    // The steps stop at the first failure. m_buffers comes before m_decoder, which is given a
    // reference to it.
    return m_buffers.Init(pAllocator) && m_frames.Init(SiteOf(m_trace, "Init"), pAllocator) &&
           m_decoder.InitDecoder(bHardware ? kTovCodecCameraHardware : kTovCodecCamera, m_buffers, std::move(sink)) &&
           m_decoder.Configure(
               {.uStreamType = kTovStreamRoom, .ulCodecMode = bHardware ? kTovDecodeHardware : kTovDecodeSoftware});
}

IVideoDecoder2::Outcome CVideoDecoder2::DecodeFrame(const UnitList& units)
{
    if (units.empty()) {
        m_trace.Error("DecodeFrame() listNals.size() = 0.");
        return {};
    }

    const CAutoLock lock(m_cs);
    DecodeBsExt description{.bWholeFrame = 1};
    // Cleared rather than rebuilt, so that the vector's memory is reused from picture to picture.
    m_nals.clear();
    for (const BufferPtr& pUnit : units) {
        tovBs& nal = m_nals.emplace_back(DescribeUnit(pUnit));
        // Every unit shares the one description, which lives on this stack frame; the pointers are
        // good only until this call returns.
        nal.Ext = &description.Info;
        nal.ExtSize = sizeof description;
    }
    const auto ulCount = static_cast<uint32_t>(m_nals.size());
    const LayerBs input{.Type = kTovLayerBsNalList, .NalBs = {m_nals.data(), ulCount, ulCount}};

    tovDecodedPicExt aspect;
    // The aspect ratio comes back through the user data, so aspect has to outlive the decode;
    // PostProcessFrame reads it afterwards.
    tovPic picture{.UsrData = &aspect, .UsrDataSize = sizeof aspect};
    // Recovery is asked for only when the error means that the decoder's state is lost. The
    // failures further down return no frame but leave bNeedsRecovery false.
    if (const tovResult tovrt = Decode(m_trace, m_decoder, input, picture); tovrt != Code_Ok)
        return {.bNeedsRecovery = tovIsStateLost(tovrt)};

    RefPtr<IVideoFrame> pFrame = m_buffers.TakeFrame(picture);
    if (!pFrame)
        return {};
    pFrame = PostProcessFrame(std::move(pFrame), picture, aspect);
    if (!pFrame)
        m_trace.Error("DecodeFrame() PostProcessFrame failed!");
    return {std::move(pFrame)};
}

RefPtr<IVideoFrame> CVideoDecoder2::PostProcessFrame(RefPtr<IVideoFrame> pFrame, const tovPic& picture,
                                                     const tovDecodedPicExt& aspect)
{
    const VideoRegion rgnValid = ValidRegionOf(picture);
    // The ratio is applied to the visible region, not to the full planes, so padding does not
    // distort the result.
    const std::optional<VideoSize> size = SquarePixelSize(RegionSize(rgnValid), aspect);
    if (!size) {
        const VideoFormat format = FormatOf(picture);
        // The engine's own frame takes it.
        (void)pFrame->SetVideoFormat(&format);
        (void)pFrame->SetValidRegion(&rgnValid);
        (void)pFrame->SetRotation(0);
        return pFrame;
    }

    const TraceSite site = SiteOf(m_trace, "PostProcessFrame");
    // The new frame holds just the visible picture, so its valid region is the whole of it; the
    // crop below leaves the padding behind.
    const std::optional<BlankFrame> square =
        m_frames.Make(site, {vtI420, size->ulWidth, size->ulHeight}, {0, 0, size->ulWidth, size->ulHeight});
    if (!square)
        return nullptr;
    if (!m_process.Resample_I420_2_I420(Crop(ViewOf(picture), rgnValid), square->picture)) {
        site.Error("CVideoProcess::Resample_I420_2_I420 failed!");
        return nullptr;
    }
    return square->pFrame;
}

void CVideoDecoder2::Postprocess(bool bEnable)
{
    const CAutoLock lock(m_cs);
    m_decoder.Postprocess(bEnable);
}

std::optional<tovDecodeInfo> CVideoDecoder2::GetDecodeInfo()
{
    const CAutoLock lock(m_cs);
    return m_decoder.GetDecodeInfo();
}

// The receive channel calls this when it meets a frame without units, which QueueFrames puts in
// front of what is kept after a drop.
void CVideoDecoder2::SetBsCutOffMark()
{
    const CAutoLock lock(m_cs);
    m_decoder.SetBsCutOffMark();
}

// Waits for a picture that is being decoded, as DecodeFrame holds the same lock.
void CVideoDecoder2::DumpToLog(const char* szTag)
{
    const CAutoLock lock(m_cs);
    m_decoder.DumpToLog(szTag);
}

bool CVideoDecoder2_H263::Init(uint32_t /*ulMode*/, DecoderErrorSink sink, IVideoFrameAllocator* pAllocator)
{
    const CAutoLock lock(m_cs);
    if (!pAllocator) {
        m_trace.Error("Init() NULL == pAllocator!");
        return false;
    }
    return m_frames.Init(SiteOf(m_trace, "Init"), pAllocator) && m_decoder.InitH263Decoder(std::move(sink));
}

IVideoDecoder2::Outcome CVideoDecoder2_H263::DecodeFrame(const UnitList& units)
{
    // The engine gets one contiguous stream here, not a list of units, so the picture must already
    // be in a single buffer.
    if (units.size() != 1) {
        m_trace.Error("DecodeFrame() listBsUnits.size() != 1.");
        return {};
    }

    const CAutoLock lock(m_cs);
    const LayerBs input{.Type = kTovLayerBsStream, .Bs = DescribeUnit(units.front())};
    tovPic picture;
    if (const tovResult tovrt = Decode(m_trace, m_decoder, input, picture); tovrt != Code_Ok)
        return {.bNeedsRecovery = tovIsStateLost(tovrt)};

    // This decoder has no buffer map, so the engine's picture is copied into a frame of the
    // allocator. The copy keeps the full plane size and carries the visible part as its valid
    // region; no aspect ratio is applied.
    const std::optional<BlankFrame> copy =
        m_frames.Make(SiteOf(m_trace, "DecodeFrame"), FormatOf(picture), ValidRegionOf(picture));
    if (!copy)
        return {};
    CVideoHelper::Copy_I420(ViewOf(picture), copy->picture);
    return {copy->pFrame};
}

void CVideoDecoder2_H263::Postprocess(bool)
{
    m_trace.Error("Postprocess() unimplemented.");
}

std::optional<tovDecodeInfo> CVideoDecoder2_H263::GetDecodeInfo()
{
    m_trace.Error("GetDecodeInfo() unimplemented.");
    return std::nullopt;
}

void CVideoDecoder2_H263::SetBsCutOffMark()
{
    const CAutoLock lock(m_cs);
    m_decoder.SetBsCutOffMark();
}

void CVideoDecoder2_H263::DumpToLog(const char* szTag)
{
    const CAutoLock lock(m_cs);
    m_decoder.DumpToLog(szTag);
}

} // namespace vantu
