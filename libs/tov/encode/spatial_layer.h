#pragma once

#include "tov/encode/layer_settings.h"
#include "tov/picture/geometry.h"

namespace vantu::codec {

// One spatial layer from frame to output record: brings the frame to size, has it coded, and owns the result.
class CSpatialLayer
{
public:
    CSpatialLayer(StreamForm form, int nSpatialId);

    tovResult Configure(const LayerSettings& settings);
    const LayerSettings& GetSettings() const { return m_settings; }
    CLayerCoder& Coder() { return *m_pCoder; }

    // Takes upright I420. The record, which is empty when rate control skips the frame, lasts until the next call.
    tovResult Encode(const Picture& frame, bool bTurned, uint16_t picId, LayerBs& record);

private:
    struct Fitted
    {
        Picture picture;
        int contentWidth = 0;
        int contentHeight = 0;
    };

    std::optional<Fitted> Fit(const Picture& frame, bool bTurned);
    LayerBs BuildRecord();

    StreamForm m_form;
    int m_nSpatialId;
    LayerSettings m_settings;
    std::unique_ptr<CLayerCoder> m_pCoder;
    CScaler m_scaler;
    CPictureBuffer m_fitted;

    CLayerCoder::Output m_output;
    std::vector<uint8_t> m_byteStream;
    std::vector<tovBs> m_units;
};

} // namespace vantu::codec
