#pragma once

#include "core/libraries/codec_wrappers.h"
#include "send/control/encode_config.h"
#include "send/encoder/source_picture.h"

namespace vantu {

class IEncoderSink
{
public:
    // The codec's own error text, from inside a call to the encoder.
    virtual void OnEncoderError(const char* szText, uint32_t ulLen) = 0;

protected:
    ~IEncoderSink() = default;
};

// What all encoder wrappers share: one encoder of the codec library and its configuration. The owning channel calls
// from one thread at a time. What EncodeFrame gives in a subclass lasts until its next call.
class CCodecEncoder : private tovIEventCallBack
{
public:
    ~CCodecEncoder() override;
    CCodecEncoder(const CCodecEncoder&) = delete;
    CCodecEncoder& operator=(const CCodecEncoder&) = delete;

    // Mode 1 asks for the hardware variant of the codec.
    [[nodiscard]] bool Init(uint32_t ulMode, IEncoderSink* pSink = nullptr);

    // After a configuration that the codec refuses, no frame is encoded until it accepts one.
    void SetEncodeParam(const EncodeConfig& param);
    void SetEncodeFps(const EncodeConfig& param);

    void DumpToLog(const char* szTag) const;

protected:
    struct Kind
    {
        const char* szClass;
        tovCodecKind codec;
        tovLayerBsType output;
    };

    using CodecLayers = std::optional<std::span<const LayerBs>>;

    explicit CCodecEncoder(const Kind& kind) : m_kind(kind) {}

    const char* ClassName() const { return m_kind.szClass; }
    TraceSite Site(const char* szOperation) const { return {this, m_kind.szClass, szOperation}; }
    bool IsScreenCodec() const { return m_kind.codec == kTovCodecScreen; }

    [[nodiscard]] bool CheckConfigured() const;
    [[nodiscard]] bool CheckIFlag(const BsExt& ext) const;
    // Trace a failure on behalf of szOperation.
    [[nodiscard]] bool SetOption(const char* szOperation, tovEncoderOption option, const void* pValue);
    [[nodiscard]] bool RequestIdr(const char* szOperation, uint32_t ulSpatialId, uint32_t ulRepeatCount = 0);

    CodecLayers Encode(const FrameView& frame, tovRotation rotation);
    CodecLayers Encode(const ASFrame& frame);

    uint8_t m_spatial_layer_num = 0;
    std::array<uint8_t, kMaxSpatialLayers> m_temporalLayerNum{};
    CChangedRegions m_changedRegions;

private:
    tovResult Notify(int32_t nEvent, void* pRecord) override;
    CodecLayers Encode(SourcePicture picture, RegionList regions);

    const Kind m_kind;
    CSharedService<CTovWrapper> m_pTovWrapper;
    tovIEncoder* m_pEnc = nullptr;
    IEncoderSink* m_pSink = nullptr;
};

} // namespace vantu
