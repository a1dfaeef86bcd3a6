#pragma once

#include "tov/common/av_codec.h"
#include "tov/common/reporting.h"
#include "tov/decode/stream_checker.h"

#include <string>

namespace vantu::codec {

// The H.264 decoder and parser of every kind.
class CDecoder final : public tovIDecoder
{
public:
    explicit CDecoder(tovCodecKind kind) : m_kind(kind) {}

    tovResult Init(const tovCallBacks* pCallBacks, uint32_t ulMode) override;
    tovResult Uninit() override;
    tovResult Parse(const LayerBsArray* pInput, tovPic* pPicture) override;
    tovResult Decode(const LayerBsArray* pInput, tovPic* pPicture) override;
    tovResult Set(uint32_t ulOption, const void* pValue) override;
    tovResult Get(uint32_t ulOption, void* pValue) override;

private:
    // One H.264 stream. Only sharing data has more than one; a chain opens its codec with its first picture.
    struct Chain
    {
        CStreamChecker checker;
        CAvDecoder codec;
    };

    tovResult Admit(const LayerBsArray* pInput);
    tovResult DecodeAdmitted();
    tovResult SendToCodec(bool bParameterSetsOnly);
    tovResult Deliver(tovPic& pic);
    void DescribeInput(const LayerBs& layer, tovPic& pic) const;
    tovResult GetQuantisers(const uint8_t** ppQuantisers);
    tovResult Conclude(tovResult result) const;
    std::string Explain(tovResult result) const;
    Chain& CurrentChain() { return m_chains[m_tag ? m_tag->chain : 0]; }
    const Chain& CurrentChain() const { return m_chains[m_tag ? m_tag->chain : 0]; }

    const tovCodecKind m_kind;
    std::optional<tovDecoderMode> m_mode; // set between Init and Uninit
    tovIBufferCallBack* m_pBuffers = nullptr;
    CErrorReporter m_errors;
    std::string m_sLabel;
    std::vector<Chain> m_chains;

    // Of the last call.
    std::vector<Nal> m_nals;
    std::optional<PictureTag> m_tag;
    std::vector<uint8_t> m_byteStream;
    bool m_bHavePicture = false;
    std::vector<uint8_t> m_quantisers;
    tovDecodeInfo m_info;
};

} // namespace vantu::codec
