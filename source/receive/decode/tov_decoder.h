#pragma once

#include "core/global_share.h"
#include "core/libraries/codec_wrappers.h"
#include "core/trace.h"
#include "receive/unpack/bs_record.h"
#include "vantu/video_frame.h"

#include <functional>
#include <optional>

namespace vantu {

// Takes the codec's error text, whose length counts the terminating zero. May be empty.
using DecoderErrorSink = std::function<void(const char* szText, uint32_t ulLen)>;

// One decoder or parser object of a codec library. Failures of setting up and of options are traced on the owner's
// behalf. The owner serialises all calls.
class CTovDecoder final : private tovIEventCallBack
{
public:
    // The site names the owner and its class.
    explicit CTovDecoder(const TraceSite& trace) : m_trace(trace) {}
    ~CTovDecoder() override { Uninit(); }

    // The buffers must outlive this object. The sink's texts end in the id of the record at fault, if there is one.
    [[nodiscard]] bool InitDecoder(tovCodecKind kind, tovIBufferCallBack& buffers, DecoderErrorSink sink);
    [[nodiscard]] bool InitH263Decoder(DecoderErrorSink sink);
    [[nodiscard]] bool InitParser(tovCodecKind kind);
    [[nodiscard]] bool Configure(const tovDecodeConfig& config);
    void Uninit();

    // Decodes or parses one picture. A failure is the caller's to trace.
    tovResult Run(const LayerBs& layer, tovPic& picture);
    // The same for a clear bit stream of the layered or sharing payload; the codec completes the description.
    tovResult Run(const BsRecord& record, std::span<const uint8_t> bits, tovPic& picture, BsExt& description);

    // The description of the last record that was run.
    const std::optional<BsRecord>& LastRecord() const { return m_lastRecord; }

    // For the owner's traces: "DecodeFrame" and "Decode", or "ParseFrame" and "Parse".
    const char* FrameOperation() const { return IsParser() ? "ParseFrame" : "DecodeFrame"; }
    const char* CodecOperation() const { return IsParser() ? "Parse" : "Decode"; }

    [[nodiscard]] bool Set(const char* szOperation, tovDecoderOption option, const char* szOption, const void* pValue);
    void Postprocess(bool bEnable);
    // Part of the stream has been lost.
    void SetBsCutOffMark();
    std::optional<tovDecodeInfo> GetDecodeInfo(const char* szOperation = "GetDecodeInfo");
    // One quantiser for each macroblock of the last picture, or null.
    const uint8_t* GetQpInfo();
    void DumpToLog(const char* szTag);

private:
    [[nodiscard]] bool Init(tovCodecKind kind, const tovCallBacks& callbacks);
    [[nodiscard]] bool InitCreated(const char* szCreate, tovResult created, const tovCallBacks& callbacks);
    TraceSite InitSite() const { return {m_trace.pObject, m_trace.szClass, "Init"}; }
    bool IsParser() const { return m_mode == kTovModeParse; }
    tovResult Notify(int32_t nEvent, void* pRecord) override;

    const TraceSite m_trace;
    CSharedService<CTovWrapper> m_pTovWrapper;
    CSharedService<CPexWrapper> m_pPexWrapper; // in its place, for H.263
    tovIDecoder* m_pDec = nullptr;
    tovDecoderMode m_mode = kTovModeDecode;
    DecoderErrorSink m_sink;
    std::optional<BsRecord> m_lastRecord;
};

// The host chooses between a kind and its hardware variant with a value that is 1 for the latter.
constexpr bool WantsHardware(uint32_t ulVariant)
{
    return ulVariant == 1;
}

inline VideoRegion ValidRegionOf(const tovPic& picture)
{
    return {static_cast<uint32_t>(picture.Rect.x), static_cast<uint32_t>(picture.Rect.y),
            static_cast<uint32_t>(picture.Rect.Width), static_cast<uint32_t>(picture.Rect.Height)};
}

constexpr VideoSize RegionSize(const VideoRegion& region)
{
    return {region.ulWidth, region.ulHeight};
}

} // namespace vantu
