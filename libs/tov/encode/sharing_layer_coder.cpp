#include "tov/encode/sharing_layer_coder.h"

namespace vantu::codec {

tovResult CSharingLayerCoder::Configure(const Settings& settings)
{
    const bool bNewFormat = settings.codec.format != m_settings.codec.format;
    const bool bNewLayers = settings.codec.temporalLayers != ChainCount();
    m_settings = settings;
    m_chains.resize(settings.codec.temporalLayers);

    CAvcEncoder::Settings chainSettings = settings.codec;
    chainSettings.temporalLayers = 1;
    for (Chain& chain : m_chains) {
        if (const tovResult result = chain.encoder.Configure(chainSettings); result != Code_Ok)
            return result;
    }

    if (bNewFormat)
        RequestIdr();
    else if (bNewLayers)
        RestartFrom(1); // The upper chains now go to other receivers.
    if (m_requestedChain)
        m_requestedChain = std::min(*m_requestedChain, ChainCount() - 1);
    return Code_Ok;
}

void CSharingLayerCoder::RequestIdr()
{
    m_requestedChain = 0;
    m_keyFlag = kTovIFlagScreenIdr;
}

// The base chain cannot start again from the picture that the receiver names, as camera video does: OpenH264's screen
// mode does not predict from a chosen long-term picture (see TranslateConfig). So it starts again with an IDR picture.
void CSharingLayerCoder::RequestKeyPicture(const tovKeyPictureRequest& request)
{
    const int chain = std::min<uint32_t>(request.ulTemporalId, ChainCount() - 1);
    if (chain == 0)
        RequestIdr();
    else
        m_requestedChain = std::min(chain, m_requestedChain.value_or(chain));
}

void CSharingLayerCoder::RestartFrom(int chain)
{
    for (; chain < ChainCount(); ++chain)
        m_chains[chain].encoder.ForceIdr();
}

bool CSharingLayerCoder::Offer(bool bChanged)
{
    for (int i = 0; i < ChainCount(); ++i) {
        const bool bTop = i == ChainCount() - 1;
        const float rate = bTop ? m_settings.codec.frameRate : m_settings.temporalRates[i];
        m_chains[i].pacer.Advance(rate / m_settings.inputRate);
        m_chains[i].bBehind |= bChanged;
    }
    m_clock.Advance(m_settings);
    if (m_clock.IsKeyDue(m_settings) && m_requestedChain != 0) {
        m_requestedChain = 0;
        m_keyFlag = m_settings.periodicKeyFlag;
    }

    const std::optional<int> chain = ChooseChain();
    m_nChosenChain = chain.value_or(0);
    return chain.has_value();
}

std::optional<int> CSharingLayerCoder::ChooseChain() const
{
    std::optional<int> wanted = m_requestedChain;
    for (int i = 0; i < ChainCount() && !wanted; ++i) {
        if (m_chains[i].bBehind && m_chains[i].pacer.IsDue())
            wanted = i;
    }
    if (!wanted)
        return m_clock.IsHeartbeatDue() ? std::optional(0) : std::nullopt;

    // A receiver refuses a layer until it has decoded a picture of every lower one.
    for (int i = 0; i < *wanted; ++i) {
        if (m_chains[i].encoder.IsIdrPending())
            return i;
    }
    return wanted;
}

tovResult CSharingLayerCoder::Encode(const Picture& picture, Output& output)
{
    // The sender takes a sync point to heal every higher layer too, and ignores their requests from before it.
    const bool bSyncPoint = m_requestedChain.has_value();
    if (bSyncPoint)
        RestartFrom(m_nChosenChain);

    Chain& chain = m_chains[m_nChosenChain];
    const tovResult result = chain.encoder.Encode(picture, output.coded);
    if (result != Code_Ok || output.coded.nals.empty())
        return result;

    BsExt& info = output.info;
    output.chain = info.t_id = static_cast<int8_t>(m_nChosenChain);
    info.RefPicId = output.coded.header.bIdr ? info.PicId : chain.lastPicId;
    info.synpoint_flag = bSyncPoint;
    // No chain survives the loss of a picture, and each shows the whole screen to whoever can read it: none may be
    // dropped or left unencrypted.
    info.base_flag = true;
    // An intra picture that chain 0 chose for a new slide is no key picture, which would restart all chains.
    if (m_nChosenChain > 0 && output.coded.header.bIdr)
        info.IFlag = kTovIFlagScreenKey;
    if (m_nChosenChain == 0 && bSyncPoint) {
        info.IFlag = m_keyFlag;
        m_clock.sinceKey = 0;
    }

    chain.lastPicId = info.PicId;
    for (int i = m_nChosenChain; i < ChainCount(); ++i) {
        m_chains[i].pacer.Take();
        m_chains[i].bBehind = false;
    }
    m_requestedChain.reset();
    m_clock.sincePicture = 0;
    return Code_Ok;
}

} // namespace vantu::codec
