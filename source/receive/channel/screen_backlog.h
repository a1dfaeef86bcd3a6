// How much may wait for the decoding and cursor threads of a shared screen's receive channel.
#pragma once

#include "transport/play/as_play_control.h"
#include "transport/play/as_video_play_control.h"
#include "transport/play/play_tuning.h"
#include "vantu/encode_param.h"

#include <algorithm>

namespace vantu {

// Each bound holds what a sound share makes its queue hold while the item at hand waits as long as its play-out lets
// it, and a second more for what comes while that item is decoded: at 60 pictures a second, the most that a screen is
// captured at, and 20 Mbit/s, what a desktop of 2560x1440 at that rate is sent at, at most. Pictures that wait for
// their play time are no decoder that has fallen behind. The bytes keep a 32-bit host's memory safe from a far end that
// sends faster than the channel decodes.
constexpr uint32_t kMostScreenPicturesPerSecond = 60;
constexpr uint64_t kMostScreenBitsPerSecond = 20'000'000;
constexpr uint32_t kScreenBacklogMarginMs = 1000;

constexpr PlayBacklog ScreenBacklogOver(uint32_t ulWaitMs, uint32_t ulRecordsPerPicture, uint32_t ulBytes)
{
    const uint64_t ullMs = uint64_t{ulWaitMs} + kScreenBacklogMarginMs;
    return {.ulCntBufferedBsData =
                static_cast<uint32_t>(ullMs * kMostScreenPicturesPerSecond * ulRecordsPerPicture / 1000),
            .ulBytes = ulBytes};
}

constexpr uint32_t ScreenBytesOver(uint32_t ulWaitMs)
{
    return static_cast<uint32_t>((uint64_t{ulWaitMs} + kScreenBacklogMarginMs) * kMostScreenBitsPerSecond / 8 / 1000);
}

// Sharing data waits out a lead over the audio of up to 5 s; it has a record for each picture.
constexpr PlayBacklog kMaxQueuedSharingData =
    ScreenBacklogOver(CASPlayControl::kMaxLeadMs, 1, ScreenBytesOver(CASPlayControl::kMaxLeadMs));

// A screen as video or a desktop in step with the audio waits out a lead of up to 10 s, and a screen as video waits for
// the first audio up to 2 s before it starts; either has a record for each spatial layer.
constexpr uint32_t kLongestScreenVideoWaitMs =
    std::max({CLayeredPlayControl::kMaxSyncDistanceMs, kScreenMaxDelayMs, CASVideoPlayControl::kAudioWaitMs});
constexpr PlayBacklog kMaxQueuedScreenVideo =
    ScreenBacklogOver(kLongestScreenVideoWaitMs, kMaxSpatialLayers, ScreenBytesOver(kLongestScreenVideoWaitMs));

// Cursor updates of a screen as video wait with its pictures, for the first audio and in step with them; those of the
// other two are played within 300 ms. A shape seldom changes, and a position takes a few bytes.
constexpr PlayBacklog kMaxQueuedCursors = ScreenBacklogOver(kLongestScreenVideoWaitMs, 1, 4 << 20);

} // namespace vantu
