/*
 * Declares the encoder, which needs Init and then a configuration through Set before Encode.
 */
#pragma once

#include "pex/pex.h"
#include "tov/common/av_codec.h"

namespace vantu::codec {

// Baseline H.263, one picture for every frame.
class CH263Encoder final : public pexIEncoder
{
public:
    tovResult Init(const tovCallBacks* pCallBacks, uint32_t ulReserved) override;
    tovResult Uninit() override;
    tovResult Encode(const SourcePicture* pPicture, EncodedOutput* pOutput) override;
    tovResult Set(uint32_t ulOption, const void* pValue) override;

private:
    tovResult Configure(const EncodeConfig& config);

    AvPtr<AVCodecContext> m_pContext;
    AvPtr<AVFrame> m_pFrame;
    AvPtr<AVPacket> m_pPacket;
    bool m_bIntraRequested = false;
    // Not restarted by a new configuration, so picture ids run on across it.
    int64_t m_nFrames = 0;
    // With m_record and m_pPacket, the storage that Encode's output points to.
    BsExt m_info;
    LayerBs m_record;
};

} // namespace vantu::codec
