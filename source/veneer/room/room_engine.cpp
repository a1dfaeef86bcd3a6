#include "veneer/engine.h"
#include "veneer/room/recv_unit.h"
#include "veneer/room/send_unit.h"
#include "veneer/veneer.h"
#include "veneer/video/channel_units.h"

namespace vantu {
namespace {

class CVeneer_VideoSendChannel2 : public CFacade<VideoSendChannel2, CVeneer_VideoSharedData2>
{
    using Unit = CVeneer_VideoSendChannel2_Unit;

public:
    explicit CVeneer_VideoSendChannel2(CVeneer_VideoSharedData2& shared) : CFacade(shared, "CVeneer_VideoSendChannel2")
    {}

    KvResult CreateSendChannel(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulType, uint32_t ulProfile,
                               Unit** phChannel) override
    {
        return CreateUnit("CreateSendChannel", phChannel, ulSSRC, uPayloadType, ulType, ulProfile);
    }
    KvResult DestroySendChannel(Unit* pUnit) override { return DestroyUnit(__func__, pUnit); }
    KvResult DumpToLog(Unit* pUnit, const char* szTag) override
    {
        return Forward(Hold(__func__, pUnit), &IDumpInfo::DumpToLog, szTag);
    }
    KvResult UpdateNTPTimestamp(Unit* pUnit, uint64_t ullNtpTime) override
    {
        return Forward(Hold(__func__, pUnit), &IVideoSendChannel2::UpdateNTPTimestamp, ullNtpTime);
    }
    KvResult SendIDRFrame(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &IVideoSendChannel2::SendIDRFrame);
    }
    KvResult SetMaxBitrate(Unit* pUnit, uint32_t ulMaxBitrate) override
    {
        return Forward(Hold(__func__, pUnit), &IVideoSendChannel2::SetMaxBitrate, ulMaxBitrate);
    }
    KvResult UpdatePerfCtrlInfo(Unit* pUnit, const PerfCtrlInfo* pInfo) override
    {
        return Forward(Hold(__func__, pUnit), &IVideoSendChannel2::UpdatePerfCtrlInfo, pInfo);
    }
    KvResult SetCapabilityParameter(Unit* pUnit, const H264Capability* pCapability, bool b239) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::SetCapabilityParameter, pCapability, b239);
    }
    KvResult AddPicture(Unit* pUnit, uint32_t ulId, const uint8_t* pPicData, uint32_t ulWidth, uint32_t ulHeight,
                        float fLeft, float fTop, float fRight, float fBottom) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::AddPicture, ulId,
                       {pPicData, ulWidth, ulHeight, fLeft, fTop, fRight, fBottom});
    }
    KvResult DelPicture(Unit* pUnit, uint32_t ulId) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::DelPicture, ulId);
    }
    KvResult InsertOneFrame(Unit* pUnit, const uint8_t* pPicture, uint32_t ulWidth, uint32_t ulHeight,
                            bool bSharingContent) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::InsertOneFrame, pPicture, {ulWidth, ulHeight}, bSharingContent);
    }
};

class CVeneer_VideoRecvChannel2 : public CFacade<VideoRecvChannel2, CVeneer_VideoSharedData2>
{
    using Unit = CVeneer_VideoRecvChannel2_Unit;

public:
    explicit CVeneer_VideoRecvChannel2(CVeneer_VideoSharedData2& shared) : CFacade(shared, "CVeneer_VideoRecvChannel2")
    {}

    KvResult CreateRecvChannel(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp, uint32_t ulType,
                               uint32_t ulMode, Unit** phChannel) override
    {
        return CreateUnit("CreateRecvChannel", phChannel, ulSSRC, uPayloadType, bNoTimestamp, ulType, ulMode);
    }
    KvResult DestroyRecvChannel(Unit* pUnit) override { return DestroyUnit(__func__, pUnit); }
    KvResult DumpToLog(Unit* pUnit, const char* szTag) override
    {
        return Forward(Hold(__func__, pUnit), &IDumpInfo::DumpToLog, szTag);
    }
    KvResult ReceiveRTPPacket(Unit* pUnit, const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) override
    {
        return Forward(Hold(__func__, pUnit), &IVideoRecvChannel2::ReceiveRTPPacket, pData, ulLen, ulArrivalMs);
    }
    KvResult UpdateRefNTPTimestamp(Unit* pUnit, uint64_t ullNTPTimestamp) override
    {
        return Forward(Hold(__func__, pUnit), &IVideoRecvChannel2::UpdateRefNTPTimestamp, ullNTPTimestamp);
    }
    KvResult EnableVideoDataCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::EnableVideoDataCB, IsOn(bEnable));
    }
    KvResult ConnectToSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Join(Hold(__func__, pUnit), &Unit::ConnectInput, HoldPeer(__func__, hSender));
    }
    KvResult DisconnectFromSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Part(Hold(__func__, pUnit), &Unit::DisconnectInput, HoldPeer(__func__, hSender));
    }
};

class CVeneer_VideoEngine2 final : public CEngine<VideoEngine2, CVeneer_VideoSharedData2>,
                                   public CVeneer_VideoSendChannel2,
                                   public CVeneer_VideoRecvChannel2
{
public:
    CVeneer_VideoEngine2(Sink* pSink, GContent& content)
        : CEngine(pSink, content), CVeneer_VideoSendChannel2(m_data), CVeneer_VideoRecvChannel2(m_data)
    {}

    // What the host has left goes, as in the other engines, before the session that its channels are registered with,
    // and each feeder before what it feeds.
    ~CVeneer_VideoEngine2() override
    {
        CVeneer_VideoRecvChannel2::LetGoOfLeftOvers();
        CVeneer_VideoSendChannel2::LetGoOfLeftOvers();
    }

    bool Init()
    {
        return InitSession("CVeneer_VideoEngine2", "m_pContent->CreateVideoSession2", &GContent::CreateVideoSession2);
    }

    VideoSendChannel2* GetVideoSendChannel2() override { return this; }
    VideoRecvChannel2* GetVideoRecvChannel2() override { return this; }
};

} // namespace

KvResult CVeneer::CreateVideoEngine2(VideoEngine2Sink* pSink, VideoEngine2** ppEngine)
{
    return HandOut(CreateEngine<CVeneer_VideoEngine2>({this, "CVeneer", __func__}, pSink, m_content, ppEngine),
                   ppEngine);
}

} // namespace vantu
