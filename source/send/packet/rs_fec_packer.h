#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "transport/fec/fec_sender.h"
#include "transport/rtp/rtp_packet.h"

#include <optional>

namespace vantu {

// Adds FEC packets to a layer's packets, as many as the worst loss of the last ten to twenty seconds calls for.
class CRsFECPacker
{
public:
    CRsFECPacker() { RsFecPacker_Init(m_state); }
    virtual ~CRsFECPacker() = default;

    // The loss is in thousandths.
    virtual void UpdateLossRatio(uint32_t ulNow, uint16_t usLoss) = 0;
    uint8_t LossClass() const { return m_fec_level; }

    void SetPayloadType(uint8_t uPayloadType) { m_uPayloadType = uPayloadType; }
    uint8_t PayloadType() const { return m_uPayloadType; }
    // Replaces the level that the packets carry, unless it is kNoFecLevel.
    void SetFixedLevel(int8_t iLevel) { m_state.iFixedLevel = iLevel; }

    PacketList GenerateFecPackets(const PacketList& layer, CSimpleBufferPool& pool);

protected:
    bool HasReports() const { return m_maxLossTime.has_value(); }
    // Gives the worst loss of the window.
    uint16_t AddLoss(uint32_t ulNow, uint16_t usLoss);
    void SetLossClass(const char* szClass, uint16_t usLoss, uint8_t uLossClass);

private:
    RsFecPackerState m_state;
    uint8_t m_uPayloadType = kDefaultFecPayloadType;
    uint8_t m_fec_level = 0;

    uint16_t m_usMaxLoss = 0;
    uint16_t m_usRunnerUpLoss = 0; // the worst since the maximum, which it replaces when that is too old
    std::optional<uint32_t> m_maxLossTime;
};

// For layered video. The two costliest loss classes need a high average, not just a high peak.
class CVideoRsFECPacker final : public CRsFECPacker
{
public:
    void UpdateLossRatio(uint32_t ulNow, uint16_t usLoss) override;

private:
    uint32_t m_ulAverageStart = 0;
    uint32_t m_ulLossSum = 0;
    uint32_t m_ulReportCount = 0;
    bool m_bHighAverage = false;
};

// For sharing data, which reckons with a quarter of the reported loss.
class CASRsFECPacker final : public CRsFECPacker
{
public:
    void UpdateLossRatio(uint32_t ulNow, uint16_t usLoss) override;
};

} // namespace vantu
