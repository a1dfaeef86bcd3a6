#pragma once

#include "core/os/lock.h"
#include "receive/decode/frame_buffer_map.h"
#include "receive/decode/tov_decoder.h"
#include "receive/room/unpacker2_plugin.h"
#include "video/frame_maker.h"
#include "video/video_process.h"

namespace vantu {

// Decodes a room system's pictures into I420 frames of an allocator. Any thread may call.
class IVideoDecoder2
{
public:
    struct Outcome
    {
        RefPtr<IVideoFrame> pFrame{}; // null after a failure, which is traced
        bool bNeedsRecovery = false;  // only an IDR picture will help
    };

    virtual ~IVideoDecoder2() = default;

    // Mode 1 asks for the hardware variant of the codec.
    [[nodiscard]] virtual bool Init(uint32_t ulMode, DecoderErrorSink sink, IVideoFrameAllocator* pAllocator) = 0;
    virtual Outcome DecodeFrame(const UnitList& units) = 0;
    virtual void Postprocess(bool bEnable) = 0;
    virtual std::optional<tovDecodeInfo> GetDecodeInfo() = 0;
    // Part of the stream has been lost.
    virtual void SetBsCutOffMark() = 0;
    virtual void DumpToLog(const char* szTag) = 0;
};

// H.264. Pictures with pixels that are not square are resampled.
class CVideoDecoder2 final : public IVideoDecoder2
{
public:
    bool Init(uint32_t ulMode, DecoderErrorSink sink, IVideoFrameAllocator* pAllocator) override;
    Outcome DecodeFrame(const UnitList& units) override;
    void Postprocess(bool bEnable) override;
    std::optional<tovDecodeInfo> GetDecodeInfo() override;
    void SetBsCutOffMark() override;
    void DumpToLog(const char* szTag) override;

private:
    RefPtr<IVideoFrame> PostProcessFrame(RefPtr<IVideoFrame> pFrame, const tovPic& picture,
                                         const tovDecodedPicExt& aspect) VANTU_REQUIRES(m_cs);

    const TraceSite m_trace{this, "CVideoDecoder2"};

    CCriticalSection m_cs; // Guards all that follows.
    CFrameBufferMap m_buffers VANTU_GUARDED_BY(m_cs){m_trace};
    CTovDecoder m_decoder VANTU_GUARDED_BY(m_cs){m_trace};
    std::vector<tovBs> m_nals VANTU_GUARDED_BY(m_cs);
    CFrameMaker m_frames VANTU_GUARDED_BY(m_cs){CFrameMaker::Wording::kSize};
    CVideoProcess m_process VANTU_GUARDED_BY(m_cs);
};

class CVideoDecoder2_H263 final : public IVideoDecoder2
{
public:
    bool Init(uint32_t ulMode, DecoderErrorSink sink, IVideoFrameAllocator* pAllocator) override;
    Outcome DecodeFrame(const UnitList& units) override;
    void Postprocess(bool bEnable) override;
    std::optional<tovDecodeInfo> GetDecodeInfo() override;
    void SetBsCutOffMark() override;
    void DumpToLog(const char* szTag) override;

private:
    const TraceSite m_trace{this, "CVideoDecoder2_H263"};

    CCriticalSection m_cs; // Guards all that follows.
    CTovDecoder m_decoder VANTU_GUARDED_BY(m_cs){m_trace};
    CFrameMaker m_frames VANTU_GUARDED_BY(m_cs){CFrameMaker::Wording::kResultOnly};
};

} // namespace vantu
