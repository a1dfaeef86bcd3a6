#include "tov/encode/spatial_layer.h"

#include "tov/encode/sharing_layer_coder.h"
#include "tov/encode/video_layer_coder.h"
#include "tov/h264/picture_tag.h"

namespace vantu::codec {
namespace {

constexpr uint8_t kLevel1b = 9;
constexpr uint8_t kLevelIdcByRow[] = {10, kLevel1b, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51};

// A room system may offer limits beyond its level, and still expects the level it named. OpenH264 writes the one
// that the size and rates call for.
void SetLevel(std::span<uint8_t> sps, tovProfile profile, uint8_t levelIdc)
{
    constexpr size_t kConstraintsByte = 2;
    constexpr size_t kLevelByte = 3;
    constexpr uint8_t kConstraintSet3 = 0x10; // below the High profile, level 1b is level 1.1 with this flag
    constexpr uint8_t kLevel11 = 11;

    const bool bFlagged = levelIdc == kLevel1b && profile != kTovProfileHigh;
    sps[kConstraintsByte] = (sps[kConstraintsByte] & ~kConstraintSet3) | (bFlagged ? kConstraintSet3 : 0);
    sps[kLevelByte] = bFlagged ? kLevel11 : levelIdc;
}

// Whether a side of the frame is the layer's, but for having been rounded up to an even number.
bool IsRoundedTo(int frameSide, int layerSide)
{
    return frameSide == layerSide || (frameSide % 2 && frameSide + 1 == layerSide);
}

// The middle of the picture with the frame's shape, between black bars.
Picture PlaceBetweenBars(const Picture& frame, const Picture& picture)
{
    FillBlack(picture);
    const int width = std::clamp(picture.height * frame.width / frame.height & ~1, 2, picture.width);
    const int height = std::clamp(picture.width * frame.height / frame.width & ~1, 2, picture.height);
    return picture.Crop((picture.width - width) / 2 & ~1, (picture.height - height) / 2 & ~1, width, height);
}

} // namespace

CSpatialLayer::CSpatialLayer(StreamForm form, int nSpatialId) : m_form(form), m_nSpatialId(nSpatialId)
{
    if (form == StreamForm::kSharing)
        m_pCoder = std::make_unique<CSharingLayerCoder>();
    else
        m_pCoder = std::make_unique<CVideoLayerCoder>();
}

tovResult CSpatialLayer::Configure(const LayerSettings& settings)
{
    if (settings.levelRow != m_settings.levelRow)
        m_pCoder->RequestIdr();
    m_settings = settings;
    return m_pCoder->Configure(settings.coder);
}

tovResult CSpatialLayer::Encode(const Picture& frame, bool bTurned, uint16_t picId, LayerBs& record)
{
    const std::optional<Fitted> fitted = Fit(frame, bTurned);
    if (!fitted)
        return Code_OutOfMemory;

    m_output.info = {picId, static_cast<int8_t>(m_nSpatialId)};
    const tovResult result = m_pCoder->Encode(fitted->picture, m_output);
    if (result != Code_Ok || m_output.coded.nals.empty())
        return result;
    m_output.info.average_frame_qp = static_cast<uint8_t>(m_output.coded.header.qp);

    const PictureTagNal tag = WritePictureTag({picId, m_output.info.RefPicId, m_output.chain,
                                               static_cast<uint8_t>(fitted->picture.width - fitted->contentWidth),
                                               static_cast<uint8_t>(fitted->picture.height - fitted->contentHeight)});
    if (m_form != StreamForm::kRoom)
        m_output.coded.nals.push_back(tag);
    record = BuildRecord();
    m_output.coded.nals.clear();
    return Code_Ok;
}

std::optional<CSpatialLayer::Fitted> CSpatialLayer::Fit(const Picture& frame, bool bTurned)
{
    const CAvcEncoder::Format& format = m_settings.coder.codec.format;
    // Scaling by a single pixel would blur every letter.
    const bool bOwnSize = IsRoundedTo(frame.width, m_settings.width) && IsRoundedTo(frame.height, m_settings.height);
    const int width = bOwnSize ? frame.width : m_settings.width;
    const int height = bOwnSize ? frame.height : m_settings.height;
    const bool bTopDown = frame[kY].stride > 0 && frame[kU].stride > 0 && frame[kU].stride == frame[kV].stride;
    if (bOwnSize && bTopDown && width == format.width && height == format.height)
        return Fitted{frame, width, height};

    const std::optional<Picture> picture = m_fitted.GetPicture(VIDEOFMT_I420, format.width, format.height);
    if (!picture)
        return std::nullopt;
    const Picture content = picture->Crop(0, 0, width, height);
    // A camera on its side gives a portrait picture, whatever size the far end has agreed to.
    const bool bCrosswise = bTurned && (frame.width < frame.height) != (width < height) && !content[kU].Empty();
    if (content[kU].Empty())
        FillBlack(*picture);
    if (m_scaler.Scale(frame, bCrosswise ? PlaceBetweenBars(frame, content) : content) != Code_Ok)
        return std::nullopt;
    for (int i = 0; i < kTovMaxPlanes; ++i)
        ExtendEdges((*picture)[i], 0, 0, content[i].width, content[i].height);
    return Fitted{*picture, width, height};
}

// The units are listed where they lie in the byte stream, which starts behind its first start code.
LayerBs CSpatialLayer::BuildRecord()
{
    m_byteStream.clear();
    for (const Nal nal : m_output.coded.nals) {
        m_byteStream.insert(m_byteStream.end(), std::begin(kStartCode), std::end(kStartCode));
        m_byteStream.insert(m_byteStream.end(), nal.begin(), nal.end());
    }

    const auto describe = [this](Bytes bytes) {
        const auto ulSize = static_cast<uint32_t>(bytes.size());
        return tovBs{bytes.data(), ulSize, ulSize, &m_output.info, sizeof(BsExt)};
    };
    m_units.clear();
    std::span<uint8_t> rest = m_byteStream;
    for (const Nal nal : m_output.coded.nals) {
        const std::span<uint8_t> unit = rest.subspan(sizeof kStartCode, nal.size());
        if (TypeOf(nal) == NalType::kSps && m_settings.levelRow < std::size(kLevelIdcByRow))
            SetLevel(unit, m_settings.coder.codec.format.profile, kLevelIdcByRow[m_settings.levelRow]);
        m_units.push_back(describe(unit));
        rest = rest.subspan(sizeof kStartCode + nal.size());
    }

    LayerBs record;
    record.Bs = describe(Bytes(m_byteStream).subspan(sizeof kStartCode));
    const auto ulCount = static_cast<uint32_t>(m_units.size());
    record.NalBs = {m_units.data(), ulCount, ulCount};
    return record;
}

} // namespace vantu::codec
