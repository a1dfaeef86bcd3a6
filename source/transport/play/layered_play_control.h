#pragma once

#include "transport/play/play_control.h"
#include "transport/play/quick_catch_up.h"

namespace vantu {

struct PlayTuning;

// A frame that is about to be queued for decoding.
struct FrameToDecode
{
    uint32_t timestamp_90K = 0;
    uint32_t datalen = 0;
    bool bIntegrated = false;
    uint16_t layer_id = 0;
    uint8_t spatial_id = 0;
    uint16_t ref_layer_id = 0;
    bool bBaseLayer = false;
    bool bIDRLayer = false;
};

// The body of the three controls for layered video. Each frame sets a lag level, by which later frames are dropped
// before decoding or before rendering.
class CLayeredPlayControl : public CPlayControl
{
public:
    // The farthest that frames may be from the audio and still be played in step with it. Ahead of it, each frame
    // waits at most ulMaxDelayMs once it is timed, but the frames after it slow down until they are in step, so that
    // in the end each waits out the whole lead.
    static constexpr uint32_t kMaxSyncDistanceMs = 10000;

    PlayTime GetPlayTime_Smooth(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog);

    // False drops the frame: any but base layers at lag levels 1 and 2, every frame at level 3.
    [[nodiscard]] bool DecodeControl(const FrameToDecode& frame) const;

    // True drops the frame, because rendering cannot keep up.
    [[nodiscard]] bool SkipRendering(uint32_t ulNow);

    // For when the queue has run empty: at level 3 no frame would come to lower the level.
    void ClearLagLevel() { m_video_lag_level = 0; }

protected:
    explicit CLayeredPlayControl(const PlayTuning& tuning);

    // True, with the frame noted as played now, the first time.
    [[nodiscard]] bool TakeFirstFrame(uint32_t ulNow, uint32_t ulRtpTimestamp);

    // Shortens frame intervals as the queue grows.
    static float GetBacklogCoefficient(uint32_t ulCntBufferedBsData);

    bool m_b_smooth_play_received_first_frame = false;
    uint8_t m_video_lag_level = 0;
    CQuickCatchUp m_catchUp;

private:
    struct Frame;

    void DropStaleClocks(Frame& frame) const;
    bool IsSynchronised(const Frame& frame) const;
    uint32_t PlayUnsynchronised(const Frame& frame);
    uint32_t PlayBehind(const Frame& frame);
    uint32_t PlayAhead(const Frame& frame);
    void TraceSynchronised(const char* szWhere, const Frame& frame, float fCoefficient, uint32_t ulDelayMs) const;
    TraceSite Site() const;

    const PlayTuning* m_pTuning;
};

} // namespace vantu
