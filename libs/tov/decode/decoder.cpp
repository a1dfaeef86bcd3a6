/*
 * Checks H.264 input before libavcodec sees it, then copies the decoded picture into the caller's
 * buffer. Parse and Decode both go through Admit, which splits the input and lets the checker of
 * the tagged chain judge it; Parse stops at the headers, while Decode goes on to the codec.
 * Checker and codec must agree on what has been decoded, so each learns of what the other refuses.
 * The steps after Admit rely on the NALs and the tag that it stores.
 */
#include "tov/decode/decoder.h"

extern "C" {
#include <libavutil/video_enc_params.h>
}

#include <algorithm>

namespace vantu::codec {
namespace {

// libavcodec counts the padding of its rows against the limit, which the parameter sets have already passed.
constexpr int kMaxPixels = 2 * kMaxMacroblocks * kMacroblockSize * kMacroblockSize;

void AppendNals(const tovBs& bs, std::vector<Nal>& nals)
{
    if (bs.Data)
        SplitNals({bs.Data, bs.UsedLen}, nals);
}

bool IsEmptyList(const LayerBs& layer)
{
    return !layer.NalBs.Units || layer.NalBs.UsedNum == 0;
}

// When both forms are offered the plain buffer wins, and the list counts only if that buffer is
// null.
bool IsNalList(const LayerBs& layer)
{
    return layer.Type == kTovLayerBsNalList || (layer.Type == kTovLayerBsBoth && !layer.Bs.Data);
}

} // namespace

tovResult CDecoder::Init(const tovCallBacks* pCallBacks, uint32_t ulMode)
{
    Uninit();
    m_pBuffers = pCallBacks ? pCallBacks->pBuffer : nullptr;
    // Parsing needs no buffer callback, decoding does. A refusal leaves m_mode empty, so the other
    // calls answer Code_NotReady.
    if (ulMode != kTovModeParse && (ulMode != kTovModeDecode || !m_pBuffers))
        return Code_InvalidArgument;

    m_mode = static_cast<tovDecoderMode>(ulMode);
    m_errors = CErrorReporter(pCallBacks);
    const CAvDecoder::Settings settings{AV_CODEC_ID_H264, kMaxPixels, m_kind >= kTovCodecScreenVideo};
    for (int i = 0; i < kTovMaxTemporalLayers; ++i)
        m_chains.push_back({{}, CAvDecoder(settings)});
    return Code_Ok;
}

tovResult CDecoder::Uninit()
{
    m_mode.reset();
    m_chains.clear();
    m_bHavePicture = false;
    m_info = {};
    return Code_Ok;
}

tovResult CDecoder::Parse(const LayerBsArray* pInput, tovPic* pPicture)
{
    if (m_mode != kTovModeParse)
        return Code_NotReady;

    const tovResult result = pPicture ? Admit(pInput) : Code_InvalidArgument;
    if (result == Code_Ok) {
        const Sps& sps = CurrentChain().checker.Header().sps;
        pPicture->Size = {static_cast<uint32_t>(sps.width), static_cast<uint32_t>(sps.height)};
        DescribeInput(*pInput->Layers, *pPicture);
    }
    return Conclude(result);
}

tovResult CDecoder::Decode(const LayerBsArray* pInput, tovPic* pPicture)
{
    if (m_mode != kTovModeDecode)
        return Code_NotReady;

    // Cleared before anything can fail, since the codec may drop the frame that GetQuantisers
    // reads.
    m_bHavePicture = false;
    tovResult result = pPicture ? Admit(pInput) : Code_InvalidArgument;
    if (result == Code_Ok)
        result = DecodeAdmitted();
    else if (result != Code_InvalidArgument)
        SendToCodec(true); // The checker has kept them, and will admit pictures that rely on them.

    if (result == Code_Ok)
        result = Deliver(*pPicture);
    if (result == Code_Ok)
        DescribeInput(*pInput->Layers, *pPicture);
    return Conclude(result);
}

// Fills m_nals and m_tag for the rest of the call. The tag is read from the last NAL and must be
// set before CurrentChain is used, because it selects the chain; untagged input goes to chain 0.
tovResult CDecoder::Admit(const LayerBsArray* pInput)
{
    if (!pInput || !pInput->Layers || pInput->Count != 1 || pInput->Layers->Type > kTovLayerBsNalList)
        return Code_InvalidArgument;

    const LayerBs& layer = *pInput->Layers;
    m_nals.clear();
    if (!IsNalList(layer))
        AppendNals(layer.Bs, m_nals);
    else if (!IsEmptyList(layer))
        std::for_each_n(layer.NalBs.Units, layer.NalBs.UsedNum, [this](const tovBs& bs) { AppendNals(bs, m_nals); });
    if (m_nals.empty())
        return Code_InvalidArgument;

    m_tag = ParsePictureTag(m_nals.back());
    const tovResult result = CurrentChain().checker.Admit(m_nals, m_tag);

    // Parameter sets and other side information may travel alone only between room systems.
    const bool bNoise =
        result == Code_NoPicture && !IsNalList(layer) && std::none_of(m_nals.begin(), m_nals.end(), IsParameterSet);
    // A plain buffer with only an SEI NAL thus becomes Code_BitstreamErr, while the same NAL in a
    // list stays Code_NoPicture.
    return bNoise ? Code_BitstreamErr : result;
}

tovResult CDecoder::DecodeAdmitted()
{
    Chain& chain = CurrentChain();
    // The checker has accepted a fresh start after a loss, so the codec must drop its old
    // references before it gets the new picture.
    if (chain.checker.Restarted())
        chain.codec.Flush();

    tovResult result = SendToCodec(false);
    // No picture is a fair answer only while the codec reorders or waits for a second field.
    if (result == Code_NoPicture && !chain.codec.Reorders() && !chain.checker.Header().bField)
        result = Code_BitstreamErr; // libavcodec has dropped it.
    // The checker has already counted this picture as decoded. Retract makes it lose its state if
    // the picture was a reference, so that dependants are not admitted.
    if (result != Code_Ok && result != Code_NoPicture)
        chain.checker.Retract();
    return result;
}

// Joins the NALs into one byte stream with a start code before each. If only parameter sets are
// wanted and there are none, the stream is empty and CAvDecoder::Decode returns before it touches
// the codec.
tovResult CDecoder::SendToCodec(bool bParameterSetsOnly)
{
    m_byteStream.clear();
    for (const Nal nal : m_nals) {
        if (bParameterSetsOnly && !IsParameterSet(nal))
            continue;
        m_byteStream.insert(m_byteStream.end(), std::begin(kStartCode), std::end(kStartCode));
        const auto mended = TypeOf(nal) == NalType::kSps ? ReplaceAbsurdAspect(nal) : std::vector<uint8_t>();
        const Nal sent = mended.empty() ? nal : Nal(mended);
        m_byteStream.insert(m_byteStream.end(), sent.begin(), sent.end());
    }
    return CurrentChain().codec.Decode(m_byteStream);
}

// The caller may write to its buffer or reuse it, so it gets a copy and the reference pictures stay private.
tovResult CDecoder::Deliver(tovPic& pic)
{
    const CAvDecoder& codec = CurrentChain().codec;
    const Picture decoded = codec.GetPicture();
    const auto ulSize = static_cast<uint32_t>(PackedSize(VIDEOFMT_I420, decoded.width, decoded.height));
    uint8_t* pBuffer = nullptr;
    // Without a buffer the caller loses this picture, but the codec keeps it as a reference, so
    // nothing is retracted.
    if (m_pBuffers->QueryBuffer(&pBuffer, ulSize) != Code_Ok || !pBuffer)
        return Code_OutOfMemory;

    const Picture packed = PackedView(pBuffer, VIDEOFMT_I420, decoded.width, decoded.height);
    CopyPicture(decoded, packed);
    Describe(packed, pic);
    if (auto* pExtension = ExtensionOf<tovDecodedPicExt>(pic)) {
        const AVRational aspect = codec.Frame().sample_aspect_ratio;
        // libavcodec gives 0:1 for an unknown aspect, which is passed on as 1:1.
        const bool bKnown = aspect.num > 0 && aspect.den > 0;
        pExtension->SarWidth = bKnown ? aspect.num : 1;
        pExtension->SarHeight = bKnown ? aspect.den : 1;
    }

    const Sps& sps = CurrentChain().checker.Header().sps;
    // Profile 66 at level 31 packs to 66 * 256 + 31 = 16927.
    m_info = {static_cast<uint32_t>(sps.profile << 8 | sps.level), m_kind >= kTovCodecScreen};
    m_bHavePicture = true;
    return Code_Ok;
}

void CDecoder::DescribeInput(const LayerBs& layer, tovPic& pic) const
{
    const PictureTag tag = m_tag.value_or(PictureTag{});
    // A width of 640 with padRight 8 gives 632. Padding as large as the picture leaves 1, not zero
    // or less.
    pic.Rect = {0, 0, std::max<int>(pic.Size.Width - tag.padRight, 1),
                std::max<int>(pic.Size.Height - tag.padBottom, 1)};

    // Units[0] exists, because Admit refuses an empty list and this runs only after it succeeds.
    const tovBs& first = IsNalList(layer) ? layer.NalBs.Units[0] : layer.Bs;
    if (first.Ext && first.ExtSize >= sizeof(BsExt)) {
        const int8_t idrFlag = m_kind >= kTovCodecScreen ? kTovIFlagScreenIdr : kTovIFlagVideoIdr;
        first.Ext->IFlag = m_chains[tag.chain].checker.Header().bIdr ? idrFlag : kTovIFlagNone;
    }
}

tovResult CDecoder::Conclude(tovResult result) const
{
    // Code_NoPicture and the other codes go back without a trace or an event.
    if (result != Code_BitstreamErr && result != Code_StateLost)
        return result;

    const std::string strWhat = Explain(result);
    Trace(kTovTraceWarning, "CDecoder [%s] %s", m_sLabel.c_str(), strWhat.c_str());
    return m_errors.Report(result, strWhat.c_str());
}

// A receiver that joins late may never see the parameter sets that a far end sends only at the start.
std::string CDecoder::Explain(tovResult result) const
{
    if (result == Code_BitstreamErr)
        return "damaged picture";
    // Code_StateLost comes only from the checker, which resets MissingSet on each Admit, so an id
    // found here belongs to this call.
    const std::optional<ParameterSetId>& missing = CurrentChain().checker.MissingSet();
    if (!missing)
        return "reference picture missing";
    return std::string("parameter set missing: ") + (missing->type == NalType::kSps ? "SPS " : "PPS ") +
           std::to_string(missing->id);
}

tovResult CDecoder::Set(uint32_t ulOption, const void* pValue)
{
    if (!m_mode)
        return Code_NotReady;
    if (!pValue)
        return Code_InvalidArgument;

    switch (ulOption) {
    case OPTION_DECODE_CONFIG:
    case OPTION_POST_PROCESS: return Code_Ok; // H.264 deblocks inside its prediction loop, whatever is asked.
    case OPTION_OCCUR_BS_ERROR:
        // frame_num wraps as early as 16, so a long loss can look like none.
        if (*static_cast<const uint32_t*>(pValue))
            m_chains.front().checker.LoseState();
        return Code_Ok;
    // The text must end in a zero. It is copied, so the caller need not keep it.
    case OPTION_SET_MEETING_UUID: m_sLabel = static_cast<const char*>(pValue); return Code_Ok;
    default: return Code_Unsupported;
    }
}

tovResult CDecoder::Get(uint32_t ulOption, void* pValue)
{
    if (!m_mode)
        return Code_NotReady;
    if (!pValue)
        return Code_InvalidArgument;

    switch (ulOption) {
    case OPTION_DECODE_INFO: *static_cast<tovDecodeInfo*>(pValue) = m_info; return Code_Ok;
    case OPTION_QP_INFO: return GetQuantisers(static_cast<const uint8_t**>(pValue));
    default: return Code_Unsupported;
    }
}

// The pointer handed out leads into m_quantisers, so its contents last only until the next
// successful call here.
tovResult CDecoder::GetQuantisers(const uint8_t** ppQuantisers)
{
    *ppQuantisers = nullptr;
    if (!m_bHavePicture)
        return Code_NotReady;
    const AVFrame& frame = CurrentChain().codec.Frame();
    const AVFrameSideData* pSideData = av_frame_get_side_data(&frame, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
    // Init asks for this side data only from kTovCodecScreenVideo upwards, so lower kinds end
    // here.
    if (!pSideData)
        return Code_Unsupported;

    auto* pParameters = reinterpret_cast<AVVideoEncParams*>(pSideData->data);
    // The larger count keeps both the writes below and a reader who goes by macroblocks within the
    // array.
    m_quantisers.resize(std::max<size_t>(pParameters->nb_blocks, MacroblockCount(frame.width, frame.height)));
    // A base of 26 with a delta of -3 gives 23.
    for (unsigned i = 0; i < pParameters->nb_blocks; ++i)
        m_quantisers[i] = static_cast<uint8_t>(pParameters->qp + av_video_enc_params_block(pParameters, i)->delta_qp);
    *ppQuantisers = m_quantisers.data();
    return Code_Ok;
}

} // namespace vantu::codec
