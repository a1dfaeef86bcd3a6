// Owning pointers for libavcodec's objects, and the decoder that tov.dll and pex.dll both use.
#pragma once

#include "tov/picture/picture.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <span>

namespace vantu::codec {

struct AvDeleter
{
    void operator()(AVCodecContext* pContext) const { avcodec_free_context(&pContext); }
    void operator()(AVFrame* pFrame) const { av_frame_free(&pFrame); }
    void operator()(AVPacket* pPacket) const { av_packet_free(&pPacket); }
};

template <class T>
using AvPtr = std::unique_ptr<T, AvDeleter>;

// A single-threaded context that keeps libavcodec's complaints off the host's console.
AvPtr<AVCodecContext> CreateAvContext(const AVCodec* pCodec);

// Decodes picture by picture, and refuses whatever libavcodec would have concealed.
class CAvDecoder
{
public:
    struct Settings
    {
        AVCodecID codec = AV_CODEC_ID_NONE;
        int maxPixels = 0;
        bool bExportQuantisers = false;
    };

    explicit CAvDecoder(const Settings& settings) : m_settings(settings) {}

    // Code_Ok when Frame() holds a whole 4:2:0 picture, Code_NoPicture when the codec has none to give.
    tovResult Decode(std::span<const uint8_t> bitStream);

    // Forgets the reference pictures but not the parameter sets.
    void Flush();

    // Whether the stream makes the codec hold pictures back to put them in order.
    bool Reorders() const { return m_pContext && m_pContext->has_b_frames > 0; }

    // These last until the next Decode.
    const AVFrame& Frame() const { return *m_pFrame; }
    Picture GetPicture() const;

private:
    [[nodiscard]] bool Open();

    Settings m_settings;
    AvPtr<AVCodecContext> m_pContext;
    AvPtr<AVPacket> m_pPacket;
    AvPtr<AVFrame> m_pFrame;
};

} // namespace vantu::codec
