/*
 * Weighs one, two and three temporal layers against each other and gives the number with the best
 * score. For each candidate the bit rate becomes packets for each picture, FEC packets are added,
 * the loss rate turns these into a chance of arrival for each layer, and those chances give a
 * frame rate that the media share and the coding efficiency then scale. The inputs are the public
 * fields, which the caller sets beforehand; the methods are const and store nothing, so a choice
 * holds just for the inputs of that call.
 */
#include "send/control/gop_structure_cal.h"

#include "core/trace.h"

#include <algorithm>
#include <cmath>

namespace vantu {
namespace {

// By number of layers: the share of a GOP's bytes in one picture of each layer, and the coding efficiency.
constexpr double kPictureShare[3][3] = {{1.0}, {0.6, 0.4}, {0.4, 0.3, 0.15}};
constexpr double kBonus[3] = {1.0, 0.9, 0.8};

constexpr double kPayloadSize = 1300;
constexpr double kSmallPayloadSize = 500;
constexpr uint32_t kSmallPacketLimit = 5;
constexpr double kMaxPictureBytes = 1e9;
constexpr double kMaxLossProbability = 0.99999;

uint32_t PacketsFor(double dBytes, double dPayloadSize)
{
    return static_cast<uint32_t>(std::ceil(dBytes / dPayloadSize));
}

// The probability that at most ulSpare of ulPackets are lost.
double SurvivalProbability(uint32_t ulPackets, uint32_t ulSpare, double dLoss)
{
    // Starts from the chance that nothing is lost and gets each further binomial term from the one
    // before, which avoids factorials. With 4 packets, 1 spare and a loss of 0.1: 0.6561 + 0.6561
    // * 4 * 0.1 / 0.9 = 0.9477. The loss must stay below 1 because of the division; no packets at
    // all give 1.
    double dTerm = std::pow(1 - dLoss, ulPackets);
    double dSum = dTerm;
    for (uint32_t ulLost = 1; ulLost <= ulSpare; ++ulLost) {
        dTerm *= (ulPackets - ulLost + 1) * dLoss / (ulLost * (1 - dLoss));
        dSum += dTerm;
    }
    return dSum;
}

} // namespace

std::optional<CGopStructureCal::Choice> CGopStructureCal::CalcBestGop() const
{
    if (!bEnabled)
        return std::nullopt;

    // One layer without FEC stands when the rate is not positive, as the loop, which divides by
    // fps further down, is then skipped.
    Choice best{1, 0};
    double dBestScore = 0;
    double dMediaShareOfOne = 1;
    for (uint32_t n = 1; n <= kMaxLayers && fps > 0; ++n) {
        const Reception reception = CalcLayerReceiveProbability(n, CalcLayerPackets(n));
        const double dMediaShare = 1 - reception.dFecShare;
        if (n == 1)
            dMediaShareOfOne = dMediaShare;

        // Media share is judged relative to the single layer: 0.8 there and 0.72 here give -0.1,
        // and with two layers' 0.9 a worth of 0.8.
        const double dWorth = (dMediaShare - dMediaShareOfOne) / dMediaShareOfOne + kBonus[n - 1];
        const double dScore = dWorth * CalcEffectiveFrameRate(n, reception);
        // A tie keeps the structure with fewer layers.
        if (dScore > dBestScore) {
            dBestScore = dScore;
            best = {n, static_cast<uint8_t>(std::lround(reception.dFecShare * 100))};
        }
    }
    return best;
}

void CGopStructureCal::TraceInfo() const
{
    TraceObj(kTraceInfo, this,
             "CGopStructureCal::TraceInfo, bitrate = %d, fps = %.2f, loss_rate = %d, fec_level = %d, NRtt = %d, "
             "fec_protect_type = %d, m_bFecFlag = %d",
             bitrate, fps, LossRate(), fec_level, NRtt, fec_protect_type, m_bFecFlag);
}

// In thousandths.
uint32_t CGopStructureCal::LossRate() const
{
    // Without FEC the loss counts as zero, so every structure reaches the full frame rate and the
    // efficiency alone decides, in favour of one layer.
    return m_bFecFlag ? kFecLossThresholds[std::min<size_t>(fec_level, kFecLossThresholds.size() - 1)] : 0;
}

uint32_t CGopStructureCal::FecPackets(uint32_t ulLayerNum, uint32_t ulLayer, uint32_t ulSourcePackets) const
{
    if (!m_bFecFlag || !protectLevels)
        return 0;

    FecCountTable table = FecCountTable::kFixedLevel;
    int8_t iLevel = (*protectLevels)[ulLayer];
    // A negative level means that none is fixed, and the usual level comes with a different count
    // table.
    if (iLevel < 0) {
        table = FecCountTable::kPacketLevel;
        iLevel = GetTemporalLayerFecLevel(static_cast<uint8_t>(ulLayerNum), static_cast<uint8_t>(ulLayer),
                                          fec_protect_type != 0);
    }
    return GetFecPacketCount(static_cast<uint8_t>(fec_level), static_cast<uint8_t>(iLevel), table, ulSourcePackets);
}

CGopStructureCal::PacketCounts CGopStructureCal::CalcLayerPackets(uint32_t ulLayerNum) const
{
    // A GOP has 1, 2 or 4 pictures. At 640000 bit/s, 20 fps and three layers it holds 16000 bytes,
    // of which the base picture's 0.4 is 6400 bytes, or 5 packets.
    const double dGopBytes = (1u << (ulLayerNum - 1)) * (bitrate / fps) / 8;
    PacketCounts packets{};
    for (uint32_t i = 0; i < ulLayerNum; ++i) {
        const double dBytes = std::floor(std::min(kPictureShare[ulLayerNum - 1][i] * dGopBytes, kMaxPictureBytes));
        packets[i] = PacketsFor(dBytes, kPayloadSize);
        // A small base picture is reckoned in smaller packets, up to five: 1500 bytes make 3
        // instead of 2.
        if (i == 0 && packets[i] < kSmallPacketLimit)
            packets[i] = std::min(PacketsFor(dBytes, kSmallPayloadSize), kSmallPacketLimit);
    }
    return packets;
}

CGopStructureCal::Reception CGopStructureCal::CalcLayerReceiveProbability(uint32_t ulLayerNum,
                                                                          const PacketCounts& packets) const
{
    Reception reception{};
    double dFecPackets = 0;
    double dAllPackets = 0;
    for (uint32_t i = 0; i < ulLayerNum; ++i) {
        const uint32_t ulFec = FecPackets(ulLayerNum, i, packets[i]);
        reception.probability[i] = SurvivalProbability(packets[i] + ulFec, ulFec, LossRate() / 1000.0);
        dFecPackets += ulFec;
        dAllPackets += packets[i] + ulFec;
    }
    reception.dFecShare = dAllPackets > 0 ? dFecPackets / dAllPackets : 0;
    return reception;
}

// A lost base picture freezes the video for a round trip; a lost upper one costs itself and what depends on it.
double CGopStructureCal::CalcEffectiveFrameRate(uint32_t ulLayerNum, const Reception& reception) const
{
    // The upper bound keeps the division by 1 - lost(0) away from zero.
    const auto lost = [&](size_t i) { return std::clamp(1 - reception.probability[i], 0.0, kMaxLossProbability); };
    // The odds of losing a base picture times the round trip: 4 intervals and a loss of 0.2 give 4
    // * 0.25 = 1 frozen interval.
    const double dFrozenIntervals = std::max(NRtt, 1u) * lost(0) / (1 - lost(0));

    double dShownPerGop = 1;
    if (ulLayerNum >= 2)
        dShownPerGop += 1 - lost(1);
    // Of the two top pictures in a GOP, one also needs the middle layer's picture.
    if (ulLayerNum >= 3)
        dShownPerGop += (1 - lost(2)) + (1 - lost(1)) * (1 - lost(2));
    return fps * dShownPerGop / ((1u << (ulLayerNum - 1)) + dFrozenIntervals);
}

} // namespace vantu
