#include "tov/encode/video_layer_coder.h"

namespace vantu::codec {
namespace {

// Coding goes on for a while after a screen has come to rest: that carries the change into every temporal layer, and
// lets rate control sharpen what it first had to send coarsely.
constexpr int kSettlingPictures = 30;

} // namespace

tovResult CVideoLayerCoder::Configure(const Settings& settings)
{
    m_settings = settings;
    return m_encoder.Configure(settings.codec);
}

void CVideoLayerCoder::RequestIdr()
{
    m_encoder.ForceIdr();
}

void CVideoLayerCoder::RequestKeyPicture(const tovKeyPictureRequest& request)
{
    if (!m_encoder.IsIdrPending() && m_references.RecoverFrom(request.uLastSuccessId))
        m_bKeyPicturePending = true;
    else
        m_encoder.ForceIdr();
}

bool CVideoLayerCoder::Offer(bool bChanged)
{
    m_pacer.Advance(m_settings.codec.frameRate / m_settings.inputRate);
    m_clock.Advance(m_settings);
    if (m_clock.IsKeyDue(m_settings))
        m_encoder.ForceIdr();
    if (bChanged || m_encoder.IsIdrPending() || m_bKeyPicturePending)
        m_nPicturesToSettle = kSettlingPictures;
    return m_pacer.IsDue() && (m_nPicturesToSettle > 0 || m_clock.IsHeartbeatDue());
}

tovResult CVideoLayerCoder::Encode(const Picture& picture, Output& output)
{
    m_pacer.Take();
    CAvcEncoder::CodedPicture& coded = output.coded;
    const tovResult result =
        m_bKeyPicturePending ? EncodeBasePicture(picture, coded) : m_encoder.Encode(picture, coded);
    if (result != Code_Ok || coded.nals.empty())
        return result;

    const std::optional<uint16_t> referenceId = m_references.Record(coded, output.info.PicId);
    if (!referenceId) {
        m_encoder.ForceIdr();
        return Code_Failed;
    }
    output.info.RefPicId = *referenceId;
    output.info.t_id = static_cast<int8_t>(coded.temporalId);
    output.info.base_flag = coded.temporalId == 0;
    output.info.synpoint_flag = coded.header.bIdr || m_bKeyPicturePending;
    output.info.IFlag = coded.header.bIdr ? m_settings.idrFlag : kTovIFlagNone;

    m_bKeyPicturePending = false;
    m_nPicturesToSettle = std::max(m_nPicturesToSettle - 1, 0);
    m_clock.sincePicture = 0;
    if (coded.header.bIdr)
        m_clock.sinceKey = 0;
    return Code_Ok;
}

// OpenH264 cannot be told to start its temporal pattern again. Nothing after the next base picture refers to the
// pictures before it, so the rest of the pattern is coded and thrown away.
tovResult CVideoLayerCoder::EncodeBasePicture(const Picture& picture, CAvcEncoder::CodedPicture& coded)
{
    tovResult result;
    do
        result = m_encoder.Encode(picture, coded);
    while (result == Code_Ok && !coded.nals.empty() && coded.temporalId != 0);
    return result;
}

} // namespace vantu::codec
