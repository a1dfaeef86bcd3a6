#pragma once

#include "transport/play/layered_play_control.h"

#include <optional>

namespace vantu {

// Play-out of sharing as video. It waits for the first audio, or two seconds, before it starts.
class CASVideoPlayControl : public CLayeredPlayControl
{
public:
    // The longest that play-out waits for the first audio.
    static constexpr uint32_t kAudioWaitMs = 2000;

    CASVideoPlayControl();

    // Forgets everything. Always true.
    [[nodiscard]] bool Init();

    // Also starts play-out.
    void UpdateRefNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow);

    // Called as media arrives; starts play-out once the wait for audio is over.
    void UpdateParseFrame(uint32_t ulNow);

    bool IsPlaying() const { return m_play_status == PlayStatus::kPlaying; }

    // Lets every frame through until play-out has started.
    [[nodiscard]] bool DecodeControl(const FrameToDecode& frame) const;

    // The delay that keeps a cursor update, stamped at 90 kHz, in step with the picture. Never drops it.
    std::optional<uint32_t> GetCursorPlayTime(uint32_t ulCursorRtpTimestamp, uint32_t ulNow);

    // Traces the whole state as a warning.
    void Inquire() const;

private:
    enum class PlayStatus : uint8_t
    {
        kWaitingForAudio = 0,
        kPlaying = 2,
    };

    float GetCursorCoefficient(uint32_t ulCursorTimeMs, uint32_t ulNow) const;

    uint32_t m_ulLastCursorPlayRtpTimeMs = 0;
    uint32_t m_ulLastCursorPlayLocalTimeMs = 0; // 0 until the first cursor
    uint32_t m_ulFirstPacketArriveTime = 0;     // 0 until the first packet
    PlayStatus m_play_status = PlayStatus::kWaitingForAudio;
};

} // namespace vantu
