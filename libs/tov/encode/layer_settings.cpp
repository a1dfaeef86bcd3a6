#include "tov/encode/layer_settings.h"

#include "tov/h264/parameter_sets.h"

#include <algorithm>
#include <cmath>

namespace vantu::codec {
namespace {

bool IsRate(float rate)
{
    return rate > 0 && std::isfinite(rate);
}

bool IsSide(uint32_t ulSide)
{
    return ulSide > 0 && ulSide <= kMaxDimension;
}

int CodedSide(int side)
{
    return std::max((side + 1) & ~1, kMacroblockSize);
}

// A desktop of several monitors can be larger than H.264 allows. It is better sent smaller than not at all.
void ShrinkToLargestLevel(int& width, int& height)
{
    const double aspect = static_cast<double>(height) / width;
    while (MacroblockCount(width, height) > kMaxMacroblocks) {
        width = (width - 1) / kMacroblockSize * kMacroblockSize;
        height = static_cast<int>(width * aspect) & ~1;
    }
}

} // namespace

StreamForm StreamFormOf(tovCodecKind kind, const EncodeConfig& config)
{
    const bool bScreen = kind >= kTovCodecScreen;
    if (config.nConnectMode == kTovConnectRoomCamera || config.nConnectMode == kTovConnectRoomContent)
        return StreamForm::kRoom;
    return bScreen && config.nConnectMode != kTovConnectDesktop ? StreamForm::kSharing : StreamForm::kLayered;
}

bool LayerSettings::SetRates(float inputRate, float layerRate)
{
    if (!IsRate(inputRate) || !IsRate(layerRate))
        return false;
    coder.inputRate = inputRate;
    coder.codec.frameRate = std::min(layerRate, coder.inputRate);
    return true;
}

std::optional<LayerSettings> TranslateConfig(tovCodecKind kind, const EncodeConfig& config,
                                             const LayerEncodeConfig& layer)
{
    LayerSettings settings;
    const bool bFixedQp = layer.nFixQp >= 0;
    if (!IsSide(layer.width) || !IsSide(layer.height) || layer.profile > kTovProfileHigh || layer.temporal_num < 1 ||
        layer.temporal_num > kTovMaxTemporalLayers || (bFixedQp ? layer.nFixQp > kMaxQp : layer.bitrate == 0) ||
        !settings.SetRates(config.nInputFrameRate, layer.fps))
        return std::nullopt;

    const StreamForm form = StreamFormOf(kind, config);
    const bool bScreen = kind >= kTovCodecScreen;
    settings.width = layer.width;
    settings.height = layer.height;
    ShrinkToLargestLevel(settings.width, settings.height);
    settings.levelRow = form == StreamForm::kRoom ? layer.level : kTovNoLevel;

    CAvcEncoder::Settings& codec = settings.coder.codec;
    codec.format.width = CodedSide(settings.width);
    codec.format.height = CodedSide(settings.height);
    codec.format.profile = static_cast<tovProfile>(layer.profile);
    codec.format.bScreen = bScreen;
    // OpenH264's screen mode turns long-term pictures off on a link that can lose packets, and then answers a recovery
    // request with an IDR picture. On a lossless link it makes every picture long-term but picks their references by
    // content alone, heeding neither recovery requests nor marking feedback. So a screen cannot recover from a named
    // picture.
    codec.format.bLongTerm = layer.Ref.bLongTermRefEnabled && form == StreamForm::kLayered && !bScreen;
    codec.format.fixedQp = bFixedQp ? std::optional(layer.nFixQp) : std::nullopt;
    codec.format.maxNalSize = layer.nSliceBits;
    codec.temporalLayers = layer.temporal_num;
    codec.bFast = layer.complx_level == 0;
    codec.bitRate = layer.bitrate;

    CLayerCoder::Settings& coder = settings.coder;
    for (int i = 0; i < layer.temporal_num && form == StreamForm::kSharing; ++i)
        coder.temporalRates[i] =
            layer.temporal_fps && IsRate(layer.temporal_fps[i]) ? layer.temporal_fps[i] : layer.fps;
    coder.keyPeriodSeconds = layer.RA.nPeriod;
    coder.idrFlag = bScreen ? kTovIFlagScreenIdr : kTovIFlagVideoIdr;
    coder.periodicKeyFlag = layer.RA.nType == kTovRandomAccessKey ? kTovIFlagScreenKey : coder.idrFlag;
    return settings;
}

} // namespace vantu::codec
