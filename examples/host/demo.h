// What the demos have in common.
#pragma once

#include "check.h"
#include "meter.h"
#include "options.h"
#include "window.h"

#include "vantu/veneer.h"

#include <vector>

// Each brings its engines up and down again.
Measurements RunCall(vantu::GVeneer& veneer, const Options& options);
Measurements RunShare(vantu::GVeneer& veneer, const Options& options);
// The far end is another program, so this one can only count. False when no picture was shown.
bool RunRoom(vantu::GVeneer& veneer, const Options& options);

constexpr int8_t kFecPayloadType = 110;
constexpr float kFramesPerSecond = 30;
// How long to wait, at the end, for the pictures that are still on their way.
constexpr uint32_t kLastPicturesMs = 500;

// The time of day as NTP, which senders need for their reports.
uint64_t NtpNow();

// Runs the window for the time asked for, calling eachSecond and printing what it returns, then saves the screenshot.
void RunWithProgress(CWindow& window, const Options& options, const std::function<Measurements()>& eachSecond,
                     CNetwork* pNetwork = nullptr);

// Error correction, encryption through the sink, and the time for sender reports: the same for every kind of sender.
template <class SendFacade, class Handle>
void Protect(SendFacade& send, Handle hChannel)
{
    CHECK(send.SetFecConfig(hChannel, 1, kFecPayloadType));
    CHECK(send.SetBitstreamEncryption(hChannel, vantu::kEncryptEveryLayer));
    CHECK(send.UpdateNTPTimestamp(hChannel, NtpNow()));
}

template <class SendFacade, class Handle>
uint32_t PicturesSent(SendFacade& send, Handle hChannel)
{
    uint32_t ulSent = 0;
    send.GetSendStatistics(hChannel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ulSent);
    return ulSent;
}

// The levels that a layered sender may choose from, up to one size.
struct Ladder
{
    Ladder(vantu::GVeneer& veneer, vantu::VideoSize top, bool bAsVideo);

    // Nothing is sent without the ladder and then its threshold.
    template <class SendFacade, class Handle>
    void GiveTo(SendFacade& send, Handle hChannel) const
    {
        CHECK(send.SetEncodeParamList(hChannel, levels.data(), static_cast<uint32_t>(levels.size()), &controller));
        CHECK(send.UpdateLevelThresold(hChannel, static_cast<uint32_t>(levels.size() - 1)));
        CHECK(send.SetOperationPoints(hChannel, &wanted, 1));
    }

    std::vector<vantu::EncodeParam> levels;
    vantu::EncodeControllerInfo controller{};
    vantu::OperationPoint wanted;
};
