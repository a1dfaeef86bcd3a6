#pragma once

#include "tov/encode/frame_pacer.h"
#include "tov/encode/layer_coder.h"
#include "tov/encode/reference_tracker.h"

namespace vantu::codec {

// A spatial layer as one H.264 stream, whose temporal layers each double the frame rate.
class CVideoLayerCoder final : public CLayerCoder
{
public:
    tovResult Configure(const Settings& settings) override;
    void RequestIdr() override;
    void RequestKeyPicture(const tovKeyPictureRequest& request) override;
    [[nodiscard]] bool Offer(bool bChanged) override;
    tovResult Encode(const Picture& picture, Output& output) override;

private:
    tovResult EncodeBasePicture(const Picture& picture, CAvcEncoder::CodedPicture& coded);

    Settings m_settings;
    CAvcEncoder m_encoder;
    CReferenceTracker m_references{m_encoder};
    CFramePacer m_pacer;
    Clock m_clock;
    int m_nPicturesToSettle = 0;
    bool m_bKeyPicturePending = false;
};

} // namespace vantu::codec
