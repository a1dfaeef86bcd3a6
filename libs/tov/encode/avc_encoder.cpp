#include "tov/encode/avc_encoder.h"

#include "tov/common/reporting.h"

#include <wels/codec_api.h>

#include <algorithm>
#include <utility>

namespace vantu::codec {
namespace {

// OpenH264's limits.
constexpr float kLeastFrameRate = 1;
constexpr float kMostFrameRate = 60;
constexpr uint32_t kLeastNalLimit = 440;
constexpr double kLeastBitRate = 1000;
constexpr double kMostBitRate = 200'000'000;

// Its own ceilings (42, and 35 for screens) make it skip pictures long before it need, and hide from the engine's rate
// adaptation how bad things are. Below the floors more bits buy nothing that can be seen.
constexpr int kLeastCameraQp = 14;
constexpr int kLeastScreenQp = 20;

constexpr EProfileIdc kProfiles[] = {PRO_BASELINE, PRO_MAIN, PRO_HIGH};

// Rebuilding an encoder at every change of size frees megabytes of pictures that the heap then cannot hand out again.
// A sender moves between a few sizes as its bandwidth changes.
constexpr size_t kMostParked = 3;

float LibraryFrameRate(const CAvcEncoder::Settings& settings)
{
    return std::clamp(settings.frameRate, kLeastFrameRate, kMostFrameRate);
}

// Keeps the bits per picture right where the frame rate had to be clamped.
int LibraryBitRate(const CAvcEncoder::Settings& settings)
{
    const double dBitRate = static_cast<double>(settings.bitRate) * LibraryFrameRate(settings) / settings.frameRate;
    return static_cast<int>(std::clamp(dBitRate, kLeastBitRate, kMostBitRate));
}

// OpenH264 fills partial macroblocks with black. Below a white page that edge makes scrolling dear, and its error
// hides small changes. So screens are filled up here, and the SPS crops the filling off again.
int LibrarySide(const CAvcEncoder::Format& format, int side)
{
    return format.bScreen ? (side + kMacroblockSize - 1) / kMacroblockSize * kMacroblockSize : side;
}

// What scrolls into a page is best predicted from its background: the value that half of its last rows have.
// Without one the filling is grey: one that changed from picture to picture would count towards a change of scene.
uint8_t BackgroundAtBottom(const Plane& plane)
{
    std::array<int, UINT8_MAX + 1> counts{};
    const int rows = std::min(plane.height, kMacroblockSize);
    for (int y = plane.height - rows; y < plane.height; ++y) {
        for (const uint8_t sample : std::span(plane.Row(y), plane.width))
            ++counts[sample];
    }
    constexpr uint8_t kGrey = 128;
    const auto commonest = std::ranges::max_element(counts);
    return 2 * *commonest >= rows * plane.width ? static_cast<uint8_t>(commonest - counts.begin()) : kGrey;
}

void FillUp(const Plane& content, const Plane& filled)
{
    CopyPlane(content, filled);
    ExtendEdges(filled.Crop(0, 0, filled.width, content.height), 0, 0, content.width, content.height);
    if (filled.height > content.height)
        FillPlane(filled.Crop(0, content.height, filled.width, filled.height - content.height),
                  BackgroundAtBottom(content));
}

SEncParamExt ParametersFor(ISVCEncoder& encoder, const CAvcEncoder::Settings& settings, bool bScreenMode)
{
    const CAvcEncoder::Format& format = settings.format;
    SEncParamExt parameters;
    encoder.GetDefaultParams(&parameters);
    SSpatialLayerConfig& layer = parameters.sSpatialLayers[0];

    parameters.iUsageType = bScreenMode ? SCREEN_CONTENT_REAL_TIME : CAMERA_VIDEO_REAL_TIME;
    parameters.iPicWidth = layer.iVideoWidth = LibrarySide(format, format.width);
    parameters.iPicHeight = layer.iVideoHeight = LibrarySide(format, format.height);
    parameters.fMaxFrameRate = layer.fFrameRate = LibraryFrameRate(settings);
    parameters.iTemporalLayerNum = settings.temporalLayers;
    parameters.iComplexityMode = settings.bFast ? LOW_COMPLEXITY : MEDIUM_COMPLEXITY;
    parameters.iEntropyCodingModeFlag = format.profile != kTovProfileBaseline;
    layer.uiProfileIdc = kProfiles[format.profile];
    parameters.eSpsPpsIdStrategy = CONSTANT_ID;
    parameters.bEnableSceneChangeDetect = bScreenMode;
    parameters.bEnableBackgroundDetection = !bScreenMode;
    parameters.bEnableAdaptiveQuant = false;

    parameters.iRCMode = format.fixedQp ? RC_OFF_MODE : RC_BITRATE_MODE;
    parameters.bEnableFrameSkip = !format.fixedQp;
    parameters.iTargetBitrate = layer.iSpatialBitrate = LibraryBitRate(settings);
    parameters.iMinQp = format.bScreen ? kLeastScreenQp : kLeastCameraQp;
    parameters.iMaxQp = kMaxQp;
    layer.iDLayerQp = format.fixedQp.value_or(layer.iDLayerQp);

    // A new long-term picture about every second; the period counts pictures of temporal layer 0.
    parameters.bEnableLongTermReference = format.bLongTerm;
    parameters.iLtrMarkPeriod = std::max(static_cast<int>(layer.fFrameRate) >> (settings.temporalLayers - 1), 2);

    if (format.maxNalSize) {
        layer.sSliceArgument.uiSliceMode = SM_SIZELIMITED_SLICE;
        parameters.uiMaxNalSize = layer.sSliceArgument.uiSliceSizeConstraint =
            std::max(format.maxNalSize, kLeastNalLimit);
    }
    return parameters;
}

void TraceLibraryError(void*, int, const char* szText)
{
    Trace(kTovTraceError, "%s", szText);
}

void CollectNals(const SFrameBSInfo& output, CAvcEncoder::CodedPicture& coded)
{
    for (const SLayerBSInfo& layer : std::span(output.sLayerInfo, output.iLayerNum)) {
        const uint8_t* pData = layer.pBsBuf;
        for (const int length : std::span(layer.pNalLengthInByte, layer.iNalCount)) {
            coded.nals.push_back(Bytes(pData, length).subspan(sizeof kStartCode));
            pData += length;
        }
        coded.temporalId = layer.uiTemporalId;
    }
}

} // namespace

void CAvcEncoder::Deleter::operator()(ISVCEncoder* pEncoder) const
{
    WelsDestroySVCEncoder(pEncoder);
}

tovResult CAvcEncoder::Configure(const Settings& settings)
{
    const Settings previous = std::exchange(m_settings, settings);
    return (m_pEncoder && Adjust(previous)) || Open() ? Code_Ok : Code_Failed;
}

bool CAvcEncoder::Open()
{
    Park();
    m_bIdrPending = true;
    m_bScreenMode = WantsScreenMode();
    m_shape = {m_settings.format, m_bScreenMode, m_settings.temporalLayers};
    if (Resume())
        return true;

    ISVCEncoder* pEncoder = nullptr;
    if (WelsCreateSVCEncoder(&pEncoder) != 0)
        return false;
    m_pEncoder.reset(pEncoder);

    int traceLevel = WELS_LOG_ERROR;
    WelsTraceCallback traceCallback = TraceLibraryError;
    pEncoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);
    pEncoder->SetOption(ENCODER_OPTION_TRACE_CALLBACK, &traceCallback);

    const SEncParamExt parameters = ParametersFor(*pEncoder, m_settings, m_bScreenMode);
    if (pEncoder->InitializeExt(&parameters) != cmResultSuccess)
        m_pEncoder.reset();
    return m_pEncoder != nullptr;
}

void CAvcEncoder::Park()
{
    if (!m_pEncoder)
        return;
    if (m_parked.size() == kMostParked)
        m_parked.erase(m_parked.begin());
    m_parked.push_back({m_shape, std::move(m_pEncoder)});
}

// Takes back a parked encoder of the current shape. Its next picture is an IDR, which also clears its references and
// long-term marks; its rate control goes on from what it had learnt of the stream.
bool CAvcEncoder::Resume()
{
    const auto parked = std::ranges::find(m_parked, m_shape, &Parked::shape);
    if (parked == m_parked.end())
        return false;
    m_pEncoder = std::move(parked->pEncoder);
    m_parked.erase(parked);
    if (ApplyRates())
        return true;
    m_pEncoder.reset();
    return false;
}

// Applies the settings to the running encoder, if it can take them.
bool CAvcEncoder::Adjust(const Settings& previous)
{
    if (m_settings.format != previous.format)
        return false;

    // It sizes its buffers for the layers it starts with, and its long-term marking counts on their period.
    if (m_settings.temporalLayers != previous.temporalLayers) {
        if (m_settings.temporalLayers > previous.temporalLayers || m_settings.format.bLongTerm)
            return false;
        SEncParamExt parameters = ParametersFor(*m_pEncoder, m_settings, m_bScreenMode);
        if (m_pEncoder->SetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &parameters) != cmResultSuccess) {
            m_pEncoder.reset(); // half changed: none to park
            return false;
        }
        m_shape.temporalLayers = m_settings.temporalLayers;
        return true;
    }
    return ApplyRates();
}

bool CAvcEncoder::ApplyRates()
{
    float frameRate = LibraryFrameRate(m_settings);
    SBitrateInfo bitRate{SPATIAL_LAYER_ALL, LibraryBitRate(m_settings)};
    int complexity = m_settings.bFast ? LOW_COMPLEXITY : MEDIUM_COMPLEXITY;
    return m_pEncoder->SetOption(ENCODER_OPTION_FRAME_RATE, &frameRate) == cmResultSuccess &&
           m_pEncoder->SetOption(ENCODER_OPTION_BITRATE, &bitRate) == cmResultSuccess &&
           m_pEncoder->SetOption(ENCODER_OPTION_COMPLEXITY, &complexity) == cmResultSuccess;
}

tovResult CAvcEncoder::Encode(const Picture& picture, CodedPicture& coded)
{
    coded.nals.clear();
    if ((!m_pEncoder || m_bScreenMode != WantsScreenMode()) && !Open())
        return Code_Failed;
    return m_settings.format.bScreen ? EncodeScreen(picture, coded) : EncodeFrame(picture, coded);
}

tovResult CAvcEncoder::EncodeScreen(const Picture& screen, CodedPicture& coded)
{
    const std::optional<Picture> picture = FillMacroblocks(screen);
    if (!picture)
        return Code_OutOfMemory;

    const bool bIdrAsked = m_bIdrPending;
    const tovResult result = EncodeFrame(m_screen.Prepare(*picture, bIdrAsked ? 0 : m_nLastQp), coded);
    if (result != Code_Ok || coded.nals.empty())
        return result;
    m_screen.Commit(*picture, coded.header.bIdr && !bIdrAsked);
    m_nLastQp = coded.header.qp;

    if (TypeOf(coded.nals.front()) == NalType::kSps && !picture->SameSize(screen)) {
        m_croppedSps = CropTo(coded.nals.front(), screen.width, screen.height);
        if (m_croppedSps.empty())
            return Fail();
        coded.nals.front() = m_croppedSps;
    }
    return Code_Ok;
}

std::optional<Picture> CAvcEncoder::FillMacroblocks(const Picture& screen)
{
    const int width = LibrarySide(m_settings.format, screen.width);
    const int height = LibrarySide(m_settings.format, screen.height);
    if (width == screen.width && height == screen.height)
        return screen;

    const std::optional<Picture> filled = m_filled.GetPicture(VIDEOFMT_I420, width, height);
    for (int i = 0; filled && i < kTovMaxPlanes; ++i)
        FillUp(screen[i], (*filled)[i]);
    return filled;
}

tovResult CAvcEncoder::EncodeFrame(const Picture& picture, CodedPicture& coded)
{
    if (m_bIdrPending)
        m_pEncoder->ForceIntraFrame(true);

    SSourcePicture source{videoFormatI420};
    for (int i = 0; i < kTovMaxPlanes; ++i) {
        source.pData[i] = picture[i].data;
        source.iStride[i] = picture[i].stride;
    }
    source.iPicWidth = picture.width;
    source.iPicHeight = picture.height;
    m_dTimeMs += 1000.0 / LibraryFrameRate(m_settings);
    source.uiTimeStamp = static_cast<long long>(m_dTimeMs);

    SFrameBSInfo output{};
    if (m_pEncoder->EncodeFrame(&source, &output) != cmResultSuccess)
        return Fail();
    if (output.eFrameType == videoFrameTypeSkip)
        return Code_Ok;

    CollectNals(output, coded);
    if (!ReadHeader(coded))
        return Fail();
    m_bIdrPending &= !coded.header.bIdr;
    return Code_Ok;
}

bool CAvcEncoder::ReadHeader(CodedPicture& coded)
{
    for (const Nal nal : coded.nals) {
        if (IsParameterSet(nal) && !m_sets.Store(nal))
            return false; // Its slices would be read with an older set of the same id.
        if (IsSlice(nal))
            return ParseSliceHeader(nal, m_sets, coded.header) == SliceError::kNone;
    }
    return false;
}

tovResult CAvcEncoder::Fail()
{
    m_pEncoder.reset();
    m_bIdrPending = true;
    return Code_Failed;
}

void CAvcEncoder::JudgeLongTermMark(uint32_t ulIdrPicId, uint32_t ulFrameNum, bool bReceived)
{
    SLTRMarkingFeedback feedback{bReceived ? LTR_MARKING_SUCCESS : LTR_MARKING_FAILED, ulIdrPicId,
                                 static_cast<int>(ulFrameNum), 0};
    if (m_pEncoder)
        m_pEncoder->SetOption(ENCODER_LTR_MARKING_FEEDBACK, &feedback);
}

void CAvcEncoder::PredictFromLongTerm(uint32_t ulIdrPicId)
{
    constexpr int kUnknownFrameNum = -1;
    SLTRRecoverRequest request{LTR_RECOVERY_REQUEST, ulIdrPicId, 0, kUnknownFrameNum, 0};
    if (m_pEncoder)
        m_pEncoder->SetOption(ENCODER_LTR_RECOVERY_REQUEST, &request);
}

} // namespace vantu::codec
