/*
 * Drives one encoder of the codec library: creates it, passes it options and pictures, and checks
 * what comes back. Init must have succeeded before options are set or frames are encoded, because
 * those calls go straight through m_pEnc. SetEncodeParam then fills the layer counts that
 * CheckConfigured tests. The overloads of Encode that take a frame only describe it, and both end
 * in the private one. Failures are traced here, so callers need only look at the result.
 */
#include "send/encoder/codec_encoder.h"

namespace vantu {
namespace {

constexpr uint32_t kHardwareMode = 1;

// Used for traces only. An option without an entry gives an empty string, and the message then
// reads "m_pEnc->Set failed!".
const char* OptionName(tovEncoderOption option)
{
    switch (option) {
    case OPTION_ENCODE_CONFIG: return "(OPTION_ENCODE_CONFIG)";
    case OPTION_KEY_PICTURE_REQUEST: return "(OPTION_KEY_PICTURE_REQUEST)";
    case OPTION_NEW_ATTENDEE_KEY_PICTURE_REQUEST: return "(OPTION_NEW_ATTENDEE_KEY_PICTURE_REQUEST)";
    case OPTION_IDR_PICTURE_REQUEST: return "(OPTION_IDR_PICTURE_REQUEST)";
    case OPTION_FRAME_RATE_CONFIG: return "(OPTION_FRAME_RATE_CONFIG)";
    default: return "";
    }
}

} // namespace

CCodecEncoder::~CCodecEncoder()
{
    // Notify forwards errors only while a sink is set, so clearing it first keeps an error raised
    // during Uninit from reaching an owner that may itself be going away.
    m_pSink = nullptr;
    if (m_pEnc) {
        m_pEnc->Uninit();
        m_pTovWrapper->DestroyEncoderInterface(m_pEnc);
    }
}

bool CCodecEncoder::Init(uint32_t ulMode, IEncoderSink* pSink)
{
    const TraceSite site = Site("Init");
    if (!m_pTovWrapper.Rob(site))
        return false;

    // The hardware variant of a codec kind is the next number: kind k is created as k + 1 in mode
    // 1 and as k in any other mode. Each software kind must therefore be followed directly by its
    // hardware twin.
    const int32_t nKind = m_kind.codec + (ulMode == kHardwareMode ? 1 : 0);
    if (const tovResult tovrt = m_pTovWrapper->CreateEncoderInterface(&m_pEnc, nKind); tovrt != Code_Ok) {
        site.Error("m_pTovWrapper->CreateEncoderInterface failed! tovrt = %d.", tovrt);
        return false;
    }
    if (!m_pEnc) {
        site.Error("NULL == m_pEnc.");
        return false;
    }
    const tovCallBacks callBacks{.pEvent = this};
    if (const tovResult tovrt = m_pEnc->Init(&callBacks, 0); tovrt != Code_Ok) {
        site.Error("m_pEnc->Init failed! tovrt = %d.", tovrt);
        return false;
    }
    // Set last, so error events raised while the codec initializes are not forwarded; the caller
    // learns of that failure from the return value.
    m_pSink = pSink;
    return true;
}

void CCodecEncoder::SetEncodeParam(const EncodeConfig& param)
{
    if (param.nSpatialLayerNum < 0 || param.nSpatialLayerNum > kTovMaxSpatialLayers) {
        Site("SetEncodeParam").Error("invalid argument! param.nSpatialLayerNum = %d.", param.nSpatialLayerNum);
        return;
    }
    // Zeroed before the codec is asked, so that a refusal leaves 0 and CheckConfigured fails. A
    // layer count out of range returns earlier and leaves the previous configuration in force.
    m_spatial_layer_num = 0;
    if (!SetOption("SetEncodeParam", OPTION_ENCODE_CONFIG, &param))
        return;
    // Index and count advance together: two layers with temporal_num 3 and 1 leave {3, 1} at the
    // front and a count of 2.
    for (const LayerEncodeConfig& layer : Layers(param))
        m_temporalLayerNum[m_spatial_layer_num++] = static_cast<uint8_t>(layer.temporal_num);
}

void CCodecEncoder::SetEncodeFps(const EncodeConfig& param)
{
    // No rate may exceed the input rate. With input 15, actual 30 and layers at 7.5 and 30, the
    // codec gets 15, 15 and {7.5, 15}.
    const float fInputRate = param.nInputFrameRate;
    tovFrameRateConfig rates{fInputRate, std::min(fInputRate, param.nActualFrameRate)};
    std::ranges::transform(Layers(param), rates.fLayerRate,
                           [=](const LayerEncodeConfig& layer) { return std::min(fInputRate, layer.fps); });
    // A failure is traced, and the encoder keeps its rates.
    (void)SetOption("SetEncodeFps", OPTION_FRAME_RATE_CONFIG, &rates);
}

void CCodecEncoder::DumpToLog(const char* szTag) const
{
    Site("DumpToLog").Info("[%s],m_pEnc = 0x%p", szTag, static_cast<void*>(m_pEnc));
}

bool CCodecEncoder::CheckConfigured() const
{
    if (m_spatial_layer_num == 0)
        Site("EncodeFrame").Error("m_spatial_layer_num is not initialized!");
    return m_spatial_layer_num != 0;
}

bool CCodecEncoder::CheckIFlag(const BsExt& ext) const
{
    // A range test, so it relies on the order of the flag values. CNalEncoder::AddLayer casts the
    // flag to IFlag after this check.
    if (ext.IFlag >= kTovIFlagNone && ext.IFlag <= kTovIFlagScreenIdr)
        return true;
    TraceObj(kTraceError, this, "%s::EncodeFrame(), unknown IFlag! IFlag = %d", ClassName(), ext.IFlag);
    return false;
}

// The void pointer drops the type, so pValue must point to the record that belongs to the option.
bool CCodecEncoder::SetOption(const char* szOperation, tovEncoderOption option, const void* pValue)
{
    const tovResult tovrt = m_pEnc->Set(option, pValue);
    if (tovrt != Code_Ok)
        Site(szOperation).Error("m_pEnc->Set%s failed! tovrt = %d.", OptionName(option), tovrt);
    return tovrt == Code_Ok;
}

bool CCodecEncoder::RequestIdr(const char* szOperation, uint32_t ulSpatialId, uint32_t ulRepeatCount)
{
    const tovIdrRequest request{ulSpatialId, ulRepeatCount};
    return SetOption(szOperation, OPTION_IDR_PICTURE_REQUEST, &request);
}

CCodecEncoder::CodecLayers CCodecEncoder::Encode(const FrameView& frame, tovRotation rotation)
{
    const std::optional<SourcePicture> picture = MakeSourcePicture(frame);
    if (!picture) {
        Site("EncodeFrame").Error("unknown videotype! vt = %d.", frame.format.videotype);
        return std::nullopt;
    }
    return Encode(*picture, {.Rotation = rotation});
}

CCodecEncoder::CodecLayers CCodecEncoder::Encode(const ASFrame& frame)
{
    const std::optional<SourcePicture> picture = MakeSourcePicture(frame);
    if (!picture) {
        Site("EncodeFrame").Error("unknown astype! at = %d.", frame.format.astype);
        return std::nullopt;
    }

    // A room system expects a steady stream, even of a screen that stands still.
    const std::span<const tovRect> regions = m_changedRegions.Of(frame);
    // An empty list reaches this point when the frame repeats the last encoded one, or when its
    // changes all lie outside the content. Only wrappers with NAL output set the option, and they
    // do so again for each such frame; if it is refused, the frame is not encoded.
    const uint32_t ulNoValue = 0;
    if (regions.empty() && m_kind.output == kTovLayerBsNalList &&
        !SetOption("EncodeFrame", OPTION_UNCHANGED_PICTURE, &ulNoValue))
        return std::nullopt;

    const CodecLayers layers = Encode(*picture, {regions.data(), static_cast<uint32_t>(regions.size())});
    // Marked only after success, so a failed frame counts as a gap. If 7 was encoded and 8 failed,
    // 9 no longer follows the last encoded frame and is sent as changed all over.
    if (layers)
        m_changedRegions.MarkEncoded(frame);
    return layers;
}

CCodecEncoder::CodecLayers CCodecEncoder::Encode(SourcePicture picture, RegionList regions)
{
    // Points at this function's own parameter, which lives through the call to the codec below.
    picture.UsrData = &regions;
    picture.UsrDataSize = sizeof regions;
    EncodedOutput output;
    if (const tovResult tovrt = m_pEnc->Encode(&picture, &output); tovrt != Code_Ok) {
        Site("EncodeFrame").Error("m_pEnc->Encode failed! tovrt = %d.", tovrt);
        return std::nullopt;
    }

    const std::span<const LayerBs> layers(output.Layers, output.Count);
    for (const LayerBs& layer : layers) {
        // A layer must carry the form that this wrapper reads later, alone or with the other one.
        // A single mismatch rejects the whole picture.
        if (layer.Type != kTovLayerBsBoth && layer.Type != m_kind.output) {
            Site("EncodeFrame").Error("invalid layerBsArray.Type = %d.", layer.Type);
            return std::nullopt;
        }
    }
    // Also true for an empty list. A skipped frame is only noted and still counts as success.
    if (std::ranges::all_of(layers, [](const LayerBs& layer) { return !layer.Bs.UsedLen && !layer.NalBs.UsedNum; }))
        Site("EncodeFrame").Info("output layer number is zero.");
    return layers;
}

tovResult CCodecEncoder::Notify(int32_t nEvent, void* pRecord)
{
    if (nEvent == kTovEventError && m_pSink) {
        // The record's type depends on the event, so the cast holds only after the test for an
        // error event.
        const auto* p = static_cast<const tovErrorEvent*>(pRecord);
        Site("Notify").Error("p->size = %d,p->err_stream : %s.", p->size, p->err_stream);
        m_pSink->OnEncoderError(p->err_stream, p->size);
    }
    return Code_Ok;
}

} // namespace vantu
