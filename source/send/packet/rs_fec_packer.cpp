/*
 * Chooses how strongly a stream is protected from the loss its receivers report, and has FEC
 * packets made for a layer at that strength. Reports raise a windowed maximum, the maximum is
 * mapped to a loss class, and the class is kept until GenerateFecPackets uses it.
 */
#include "send/packet/rs_fec_packer.h"

#include "core/trace.h"

#include <algorithm>
#include <utility>

namespace vantu {
namespace {

constexpr uint32_t kLossWindowMs = 10000;
constexpr uint32_t kMinReportsForAverage = 10;
constexpr uint32_t kHighAverageLoss = 150;
constexpr uint8_t kMaxClassForPeaks = 3;
// The sharing stream classes a quarter of the reported loss.
constexpr uint16_t kSharingLossDivisor = 4;

} // namespace

PacketList CRsFECPacker::GenerateFecPackets(const PacketList& layer, CSimpleBufferPool& pool)
{
    PacketList fecPackets;
    RsFecPacker_ProtectLayer(m_state, layer, m_fec_level, m_uPayloadType, pool, fecPackets);
    return fecPackets;
}

// Loss 80 at 0 ms, 50 at 4000 and 20 at 10001 leave 50 as the maximum, dated 10001 rather than
// 4000, which is how a loss can outlive one window. The unsigned time difference stays right when
// the clock wraps.
uint16_t CRsFECPacker::AddLoss(uint32_t ulNow, uint16_t usLoss)
{
    const bool bNewMaximum = !m_maxLossTime || usLoss > m_usMaxLoss;
    m_usRunnerUpLoss = std::max(m_usRunnerUpLoss, usLoss);
    if (bNewMaximum || ulNow - *m_maxLossTime > kLossWindowMs) {
        m_usMaxLoss = std::exchange(m_usRunnerUpLoss, 0);
        m_maxLossTime = ulNow;
    }
    return m_usMaxLoss;
}

void CRsFECPacker::SetLossClass(const char* szClass, uint16_t usLoss, uint8_t uLossClass)
{
    m_fec_level = uLossClass;
    TraceObj(kTraceInfo, this, "%s::Pack loss_ratio =%3d, max_loss_rate_10s =%3d, m_fec_level =%2d", szClass, usLoss,
             m_usMaxLoss, m_fec_level);
}

void CVideoRsFECPacker::UpdateLossRatio(uint32_t ulNow, uint16_t usLoss)
{
    // This must come before AddLoss, which makes HasReports true.
    if (!HasReports())
        m_ulAverageStart = ulNow;
    m_ulLossSum += usLoss;
    // A window closes with the eleventh report at the earliest. The division drops the fraction,
    // so the average has to reach 151 to count as high, and the verdict holds until the next
    // window closes.
    if (++m_ulReportCount > kMinReportsForAverage && ulNow - m_ulAverageStart > kLossWindowMs) {
        m_bHighAverage = m_ulLossSum / m_ulReportCount > kHighAverageLoss;
        m_ulAverageStart = ulNow;
        m_ulLossSum = m_ulReportCount = 0;
    }

    const uint8_t uLossClass = GetFecLossClass(AddLoss(ulNow, usLoss));
    SetLossClass("CVideoRsFECPacker", usLoss, m_bHighAverage ? uLossClass : std::min(uLossClass, kMaxClassForPeaks));
}

void CASRsFECPacker::UpdateLossRatio(uint32_t ulNow, uint16_t usLoss)
{
    const auto usRatio = static_cast<uint16_t>(usLoss / kSharingLossDivisor);
    // The first loss is still recorded, so it can set the class at the second report.
    const bool bFirstReport = !HasReports(); // it only opens the window
    const uint16_t usMaxLoss = AddLoss(ulNow, usRatio);
    if (!bFirstReport)
        SetLossClass("CASRsFECPacker", usRatio, GetFecLossClass(usMaxLoss));
}

} // namespace vantu
