/*
 * Turns option calls into a row of spatial layers and passes each source frame through them,
 * gathering one record per layer for the caller. Init has to come first, then a configuration
 * through Set, which builds the layers; until then Encode answers Code_NotReady. Encode decides
 * whether the frame counts as changed, and EncodeLayers then offers it to the layers in order.
 * Picture ids come from one counter that runs on through reconfiguration and Init.
 */
#include "tov/encode/encoder.h"

#include <algorithm>
#include <utility>

namespace vantu::codec {
namespace {

// Regions may lie partly outside the picture. One with x = -16 and Width = 16 ends just before
// column 0 and does not touch; with Width = 17 it does. Negating the size, known to be positive by
// then, avoids the overflow that x + Width could meet.
bool Touches(const tovRect& region, const Picture& picture)
{
    return region.Width > 0 && region.Height > 0 && region.x < picture.width && region.y < picture.height &&
           region.x > -region.Width && region.y > -region.Height;
}

// OpenH264 finds the changed blocks by itself; the regions only spare it the frames in which there are none.
bool HasChanges(const RegionList& regions, const Picture& picture)
{
    // A count without an array still says that something changed, only not where.
    if (!regions.Regions)
        return regions.Count > 0;
    return std::any_of(regions.Regions, regions.Regions + regions.Count,
                       [&](const tovRect& region) { return Touches(region, picture); });
}

} // namespace

tovResult CEncoder::Init(const tovCallBacks* pCallBacks, uint32_t)
{
    m_layers.clear();
    m_errors = CErrorReporter(pCallBacks);
    m_bInitialised = true;
    return Code_Ok;
}

tovResult CEncoder::Uninit()
{
    m_layers.clear();
    m_bInitialised = false;
    return Code_Ok;
}

tovResult CEncoder::Set(uint32_t ulOption, const void* pValue)
{
    if (!m_bInitialised)
        return Code_NotReady;
    if (!pValue)
        return Code_InvalidArgument;

    switch (ulOption) {
    case OPTION_ENCODE_CONFIG: return Configure(*static_cast<const EncodeConfig*>(pValue));
    case OPTION_FRAME_RATE_CONFIG: return SetFrameRates(*static_cast<const tovFrameRateConfig*>(pValue));
    case OPTION_KEY_PICTURE_REQUEST: return RequestKeyPicture(*static_cast<const tovKeyPictureRequest*>(pValue));
    case OPTION_IDR_PICTURE_REQUEST: return RequestIdr(static_cast<const tovIdrRequest*>(pValue)->ulSpatialId);
    case OPTION_NEW_ATTENDEE_KEY_PICTURE_REQUEST:
        return RequestIdr(static_cast<const tovNewAttendeeRequest*>(pValue)->ulSpatialId);
    // Holds until an Encode call with a valid source uses it up. The value is not read, yet the
    // pointer must not be null.
    case OPTION_UNCHANGED_PICTURE: m_bCodeUnchanged = true; return Code_Ok;
    default: return Code_Unsupported;
    }
}

tovResult CEncoder::Configure(const EncodeConfig& config)
{
    const int count = config.nSpatialLayerNum;
    if (count < 0 || count > kTovMaxSpatialLayers || (count > 0 && !config.pLayers))
        return Code_InvalidArgument;

    // All layers are translated before any is touched, so an invalid configuration leaves the
    // running ones as they were.
    std::optional<LayerSettings> settings[kTovMaxSpatialLayers];
    for (int i = 0; i < count; ++i) {
        settings[i] = TranslateConfig(m_kind, config, config.pLayers[i]);
        if (!settings[i])
            return m_errors.Report(Code_InvalidArgument, "invalid layer configuration");
    }

    const StreamForm form = StreamFormOf(m_kind, config);
    // A layer gets its form when it is built, so a new form keeps none. With the same form, going
    // from 3 layers to 2 keeps the first two, and going from 2 to 3 keeps both and appends index
    // 2.
    const int kept = form == m_form ? std::min<int>(count, m_layers.size()) : 0;
    m_form = form;
    m_layers.erase(m_layers.begin() + kept, m_layers.end());
    for (int i = 0; i < count; ++i) {
        if (i >= kept)
            m_layers.emplace_back(form, i);
        if (const tovResult result = m_layers[i].Configure(*settings[i]); result != Code_Ok) {
            m_layers.clear();
            return m_errors.Report(result, "the encoder refused the configuration");
        }
    }
    return Code_Ok;
}

tovResult CEncoder::SetFrameRates(const tovFrameRateConfig& rates)
{
    tovResult result = Code_Ok;
    for (size_t i = 0; i < m_layers.size() && result == Code_Ok; ++i) {
        // Works on a copy, so rates that SetRates rejects never reach the layer.
        LayerSettings settings = m_layers[i].GetSettings();
        const bool bValid = settings.SetRates(rates.fInputRate, rates.fLayerRate[i]);
        result = bValid ? m_layers[i].Configure(settings) : Code_InvalidArgument;
    }
    return result;
}

tovResult CEncoder::RequestIdr(uint32_t ulSpatialId)
{
    if (m_layers.empty())
        return Code_Ok; // Every layer starts with one.
    if (ulSpatialId >= m_layers.size())
        return Code_InvalidArgument;
    m_layers[ulSpatialId].Coder().RequestIdr();
    return Code_Ok;
}

tovResult CEncoder::RequestKeyPicture(const tovKeyPictureRequest& request)
{
    // RequestIdr settles an id without a layer: Code_Ok while there are no layers at all,
    // otherwise Code_InvalidArgument.
    if (request.ulSpatialId >= m_layers.size())
        return RequestIdr(request.ulSpatialId);
    m_layers[request.ulSpatialId].Coder().RequestKeyPicture(request);
    return Code_Ok;
}

tovResult CEncoder::Encode(const SourcePicture* pPicture, EncodedOutput* pOutput)
{
    if (!pOutput)
        return Code_InvalidArgument;
    *pOutput = {};
    if (m_layers.empty())
        return Code_NotReady;

    const std::optional<Picture> source = ViewOf(pPicture);
    const RegionList* pRegions = source ? ExtensionOf<const RegionList>(*pPicture) : nullptr;
    if (!source || (pRegions && !IsRotation(pRegions->Rotation)))
        return m_errors.Report(Code_InvalidArgument, "invalid source picture");

    // The exchange stands first so that the flag is cleared whatever the other conditions say.
    const bool bChanged = std::exchange(m_bCodeUnchanged, false) || m_kind < kTovCodecScreenVideo || !pRegions ||
                          HasChanges(*pRegions, *source);
    const auto rotation = pRegions ? static_cast<tovRotation>(pRegions->Rotation) : kTovRotate0;
    if (const tovResult result = EncodeLayers(*source, rotation, bChanged); result != Code_Ok)
        return result;

    // Other forms keep an empty record for a layer without output, so that a record's index
    // remains its layer's. The output points into m_records and lasts until the next Encode.
    if (m_form == StreamForm::kRoom)
        std::erase_if(m_records, [](const LayerBs& record) { return record.Bs.UsedLen == 0; });
    *pOutput = {m_records.data(), static_cast<uint32_t>(m_records.size())};
    return Code_Ok;
}

// One layer's failure must not cost the others a picture that they go on to predict from, so it fails the call only
// when there is nothing to deliver.
tovResult CEncoder::EncodeLayers(const Picture& source, tovRotation rotation, bool bChanged)
{
    m_records.assign(m_layers.size(), {});
    const uint16_t uFirstPicId = m_uNextPicId;
    std::optional<Picture> upright;
    tovResult failure = Code_Ok;

    for (size_t i = 0; i < m_layers.size(); ++i) {
        // Offer must see every frame, even after another layer has failed, because layers count
        // time in frames.
        if (!m_layers[i].Coder().Offer(bChanged))
            continue;
        // The first layer that wants the frame has it converted, and later ones share the result.
        tovResult result = upright ? Code_Ok : m_upright.Convert(source, rotation, upright.emplace());
        if (result == Code_Ok)
            result = m_layers[i].Encode(*upright, rotation != kTovRotate0, m_uNextPicId, m_records[i]);

        if (result != Code_Ok) {
            failure = m_errors.Report(result, "encoding failed");
            // Emplacing fills the optional even when Convert fails; without the reset the next
            // layer would encode that leftover.
            upright.reset();
        } else if (m_records[i].Bs.UsedLen > 0) {
            // Pictures without data use up no id: if the counter is at 7 and only layers 0 and 2
            // deliver, they get 7 and 8.
            ++m_uNextPicId;
        }
    }
    return m_uNextPicId == uFirstPicId ? failure : Code_Ok;
}

} // namespace vantu::codec
