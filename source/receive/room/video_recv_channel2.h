#pragma once

#include "core/component.h"
#include "core/frames/output.h"
#include "core/time/rate_limit.h"
#include "receive/channel/packet_queue.h"
#include "receive/channel/play_thread.h"
#include "receive/channel/recv_rate_log.h"
#include "receive/room/recv_statistics.h"
#include "receive/room/room_play_clock.h"
#include "receive/room/video_decoder2.h"
#include "receive/room/video_unpacker2.h"
#include "transport/session_objects.h"
#include "vantu/room_channels.h"

#include <atomic>
#include <memory>
#include <optional>
#include <span>

namespace vantu {

// Shows the H.264 or H.263 video of one room system. The host's thread only counts and queues a packet; one thread of
// the channel depacketises, and another decodes, waits for the play time and delivers. No picture is skipped while the
// threads keep up; once either has fallen too far behind, what waits for it is dropped up to the newest intra picture,
// and another is asked for when none was kept. The session and the observer are called with no lock held.
class CVideoRecvChannel2 final : public CComponent<COutputPort<IVideoRecvChannel2, CVideoOutput>, IDumpInfo>,
                                 private IVideoRecvChannel2Obj
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp,
                                                 uint32_t ulType, uint32_t ulMode,
                                                 IVideoRecvChannel2Observer_RealTime* pObserver,
                                                 ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator,
                                                 IVideoSession2Obj* pSessionObj2, IVideoRecvChannel2** ppOut);

    struct Settings
    {
        uint32_t ulSSRC;
        uint8_t uPayloadType;
        bool bNoTimestamp;
        uint32_t ulType;
        uint32_t ulMode;
        IVideoRecvChannel2Observer_RealTime* pObserver;
    };

    CVideoRecvChannel2();
    ~CVideoRecvChannel2() override;
    [[nodiscard]] bool Init(const Settings& settings, ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator,
                            IVideoSession2Obj* pSessionObj2);

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) override;
    KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) override;
    KvResult DumpToLog(const char* szTag) override;

private:
    [[nodiscard]] bool GetRecvStats(RtcpReportBlock* pBlock) override;
    void SyncNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulRtpTimestamp) override;

    TraceSite Site(const char* szOperation) const { return {this, m_trace.szClass, szOperation}; }
    [[nodiscard]] bool Require(bool bCondition, const char* szFailure) const;
    [[nodiscard]] bool InitCodec(IVideoFrameAllocator* pAllocator);
    void RequestRecovering();

    // What ReceiveRTPPacket dropped of the packets that waited for the parsing thread.
    struct DroppedPackets
    {
        uint32_t ulCount = 0;
        uint32_t ulBytes = 0;
        bool bKeptIntra = false;
    };
    DroppedPackets DropWaitingPackets() VANTU_REQUIRES(m_csRtp);
    // The first packet of the newest intra picture that waits; the end when there is none.
    size_t FindIntraPicture() const VANTU_REQUIRES(m_csRtp);

    // The parsing thread.
    struct TakenPackets
    {
        std::vector<QueuedPacket> packets;
        std::vector<uint16_t> foreignSeqs;
        bool bDropped = false; // ReceiveRTPPacket dropped some since the last take, and kept no intra picture
        bool bCut = false;     // the packets go on after a drop, from an intra picture
    };
    void Thread_Parsing();
    std::optional<TakenPackets> TakePackets();
    void ProcessRtpPacket(std::vector<QueuedPacket> packets, std::span<const uint16_t> foreignSeqs);
    void QueueFrames(std::vector<UnpackedFrame> frames);

    // The decoding thread.
    void PlayFrame(const UnpackedFrame& frame, PlayBacklog backlog);
    // False when the channel stops.
    [[nodiscard]] bool WaitForPlayTime(uint32_t ulDelayMs);
    RefPtr<IVideoFrame> ProcessBsData(const UnpackedFrame& frame);

    const TraceSite m_trace{this, "CVideoRecvChannel2"};
    Settings m_settings{};
    IVideoSession2Obj* m_pSessionObj2 = nullptr;

    CSimpleBufferPool m_pool;
    CSimpleBufferPool m_poolBs;
    const IVideoUnpacker2Plugin* m_pPlugin = nullptr; // for the host's thread, to find an intra picture
    std::unique_ptr<IVideoUnpacker2> m_pUnpacker;
    std::unique_ptr<IVideoDecoder2> m_pDecoder;
    CRecvStatistics m_statistics{m_trace};
    CRecvRateLog m_rateLog{m_trace};
    CRoomPlayClock m_playClock;

    CCriticalSection m_csRecovery;
    CRateLimit m_recoveryRequests VANTU_GUARDED_BY(m_csRecovery);

    CCriticalSection m_csRtp; // Guards the five after the condition, and the writing of the stop flag.
    CConditionVariable m_cvRtp;
    std::vector<QueuedPacket> m_packets VANTU_GUARDED_BY(m_csRtp);
    uint32_t m_ulPacketBytes VANTU_GUARDED_BY(m_csRtp) = 0; // of m_packets
    // of the packets of another payload type, which are not queued
    std::vector<uint16_t> m_foreignSeqs VANTU_GUARDED_BY(m_csRtp);
    // The parsing thread asks for an intra picture on behalf of ReceiveRTPPacket, which must not call the observer
    // on the host's thread: a host may hold around it a lock that its observer takes.
    bool m_bPacketsDropped VANTU_GUARDED_BY(m_csRtp) = false;
    // m_packets begin with the intra picture that a drop kept: the depacketiser is told, so that the gap is no loss.
    bool m_bCutBeforePackets VANTU_GUARDED_BY(m_csRtp) = false;
    // Also read without the lock, between the packets that the parsing thread has taken.
    std::atomic<bool> m_bStopParsing = false;

    CSimpleThread m_threadParsing;
    CPlayThread<UnpackedFrame> m_threadDecoding;
};

} // namespace vantu
