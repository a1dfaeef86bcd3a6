#pragma once

#include "tov/encode/frame_pacer.h"
#include "tov/encode/layer_coder.h"

namespace vantu::codec {

// Sharing data, whose temporal layers run at rates such as 1, 5 and 15 frames a second and come and go with their
// subscribers. Each layer is an H.264 stream of its own, a chain, and a receiver of layer t shows the pictures of
// chains 0 to t as they come. A frame goes to the lowest chain whose turn it is and whose receivers have not seen it,
// so a slide that changes now and then is coded once, and the upper chains only work while the screen keeps moving.
class CSharingLayerCoder final : public CLayerCoder
{
public:
    tovResult Configure(const Settings& settings) override;
    void RequestIdr() override;
    void RequestKeyPicture(const tovKeyPictureRequest& request) override;
    [[nodiscard]] bool Offer(bool bChanged) override;
    tovResult Encode(const Picture& picture, Output& output) override;

private:
    struct Chain
    {
        CAvcEncoder encoder;
        CFramePacer pacer;
        bool bBehind = true; // its receivers have not seen the screen as it is now
        uint16_t lastPicId = 0;
    };

    int ChainCount() const { return static_cast<int>(m_chains.size()); }
    void RestartFrom(int chain);
    std::optional<int> ChooseChain() const;

    Settings m_settings;
    std::vector<Chain> m_chains;
    Clock m_clock;
    std::optional<int> m_requestedChain; // must restart with the next frame; for chain 0 that is a key picture
    int8_t m_keyFlag = kTovIFlagScreenIdr;
    int m_nChosenChain = 0;
};

} // namespace vantu::codec
