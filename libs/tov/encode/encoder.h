#pragma once

#include "tov/common/reporting.h"
#include "tov/encode/spatial_layer.h"

namespace vantu::codec {

// The H.264 encoder of every kind: takes the caller's options and frames, and shares them out to the spatial layers.
class CEncoder final : public tovIEncoder
{
public:
    explicit CEncoder(tovCodecKind kind) : m_kind(kind) {}

    tovResult Init(const tovCallBacks* pCallBacks, uint32_t ulReserved) override;
    tovResult Uninit() override;
    tovResult Encode(const SourcePicture* pPicture, EncodedOutput* pOutput) override;
    tovResult Set(uint32_t ulOption, const void* pValue) override;

private:
    tovResult Configure(const EncodeConfig& config);
    tovResult SetFrameRates(const tovFrameRateConfig& rates);
    tovResult RequestIdr(uint32_t ulSpatialId);
    tovResult RequestKeyPicture(const tovKeyPictureRequest& request);
    tovResult EncodeLayers(const Picture& source, tovRotation rotation, bool bChanged);

    const tovCodecKind m_kind;
    bool m_bInitialised = false;
    CErrorReporter m_errors;
    StreamForm m_form = StreamForm::kLayered;
    std::vector<CSpatialLayer> m_layers;
    CUprightConverter m_upright;
    // One counter for all layers: a receiver that switches layers must not find the new one's references among the
    // old one's pictures.
    uint16_t m_uNextPicId = 0;
    bool m_bCodeUnchanged = false;
    std::vector<LayerBs> m_records;
};

} // namespace vantu::codec
