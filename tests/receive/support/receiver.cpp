#include "receive/support/receiver.h"

#include "core/arithmetic.h"
#include "core/frames/frame_check.h"
#include "core/os/event.h"
#include "core/task_worker.h"
#include "support/wait.h"
#include "transport/payload/recovery_request.h"
#include "transport/session/as_session.h"
#include "transport/session/ds_session.h"
#include "transport/session/video_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace vantu::test {

namespace {

constexpr std::string_view kQueuedTraces[] = {"ProcessRtpPacket(), layer_id_dec, layer_id =",
                                              "CASRecvChannel::ProcessRtpPacket(), built"};
constexpr std::string_view kFinishedTraces[] = {
    " use time = ",      "m_decoder.DecodeFrame failed", "m_pDecryption", "rendering too slow", "active old frame",
    "temporal 0 process"}; // what sharing data drops as it is taken
// What a bound drops: this many pictures.
constexpr std::string_view kDroppedTrace = "the decoding thread has fallen behind: ";

size_t HashOf(std::span<const uint8_t> bytes)
{
    return std::hash<std::string_view>()({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

bool HasAny(std::string_view text, std::span<const std::string_view> parts)
{
    return std::ranges::any_of(parts, [&](std::string_view part) { return text.find(part) != text.npos; });
}

} // namespace

KvResult CInstantSchedule::AdviseTime(uint32_t, bool, ITimeScheduleSink* pSink, uint32_t* pulCookie)
{
    if (bFails)
        return kFailed;
    *pulCookie = ++nOpenTimers;
    if (bHeld)
        pWaiting = pSink;
    else
        (void)pSink->OnTime(); // a timer's result is not looked at
    return kOk;
}

KvResult CInstantSchedule::UnadviseTime(uint32_t)
{
    --nOpenTimers;
    return kOk;
}

void CInstantSchedule::Resume()
{
    bHeld = false;
    (void)pWaiting.exchange(nullptr)->OnTime(); // a timer's result is not looked at
}

CDecodeWatch::CDecodeWatch(ITraceSink* pLog, uint32_t ulLevels) : m_pLog(pLog), m_ulLevels(ulLevels)
{
    SetTraceSink(kAllModules, kDefaultTraceLevels, this);
}

CDecodeWatch::~CDecodeWatch()
{
    SetTraceSink(kAllModules, kDefaultTraceLevels, m_pLog);
}

bool CDecodeWatch::WaitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [this] { return m_nPending <= 0; });
}

void CDecodeWatch::Forget()
{
    const std::lock_guard lock(m_mutex);
    m_nPending = 0;
}

void CDecodeWatch::OnTrace(TraceModule module, TraceLevel level, const char* szText, uint32_t ulLength)
{
    if (m_pLog && (level & m_ulLevels))
        m_pLog->OnTrace(module, level, szText, ulLength);

    int nChange = HasAny(szText, kQueuedTraces) - HasAny(szText, kFinishedTraces);
    if (const char* pDropped = std::strstr(szText, kDroppedTrace.data())) {
        int nDropped = 0;
        if (std::sscanf(pDropped + kDroppedTrace.size(), "%d", &nDropped) == 1)
            nChange -= nDropped;
    }
    if (nChange != 0 && !std::strstr(szText, "ParseChannel::")) {
        const std::lock_guard lock(m_mutex);
        m_nPending += nChange;
        m_idle.notify_all();
    }
}

class CReceiver::CInput final : public CComponent<IVideoInput, IASInput, IInputExtra>
{
public:
    explicit CInput(CReceiver& owner) : m_owner(owner) {}

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override
    {
        const FrameView view = *ReadFrame({}, pFrame);
        const Planes<uint8_t> planes = view.ContentPlanes();
        m_owner.KeepPicture({.size = {view.region.ulWidth, view.region.ulHeight},
                             .ulTimestamp = ulTimestamp,
                             .ulRotation = view.ulRotation,
                             .ulFlags = pExtra->ulFlags},
                            planes.data[0], planes.pitch[0]);
        return kOk;
    }

    KvResult ReceiveASData(uint32_t ulId, const uint8_t* pData, uint32_t ulLen, const ASFormat* pFormat,
                           const ASRgn* prgnValid, const ASRgn*, uint32_t, const ASSize* pLogicalSize,
                           uint32_t ulTimestamp) override
    {
        m_owner.KeepPicture({.size = {prgnValid->ulWidth, prgnValid->ulHeight},
                             .ulTimestamp = ulTimestamp,
                             .ulId = ulId,
                             .astype = pFormat->astype,
                             .logicalSize = *pLogicalSize,
                             .ulQuantisers = std::exchange(m_ulQuantisers, 0),
                             .bufferHash = HashOf({pData, ulLen})},
                            pData + prgnValid->ulY * pFormat->ulWidth + prgnValid->ulX, pFormat->ulWidth);
        return kOk;
    }

    KvResult ReceiveCursorData(uint32_t ulId, const ASCursorInfo* pInfo, const ASSize* pLogicalSize,
                               const ASPoint* pPosition, uint32_t ulTimestamp) override
    {
        (void)m_owner.Keep(&Received::cursors, Cursor{ulId,
                                                      *pInfo,
                                                      {pInfo->pAndBits, pInfo->pAndBits + pInfo->ulAndBitsLen},
                                                      {pInfo->pXorBits, pInfo->pXorBits + pInfo->ulXorBitsLen},
                                                      *pLogicalSize,
                                                      *pPosition,
                                                      ulTimestamp});
        if (m_owner.onCursor)
            m_owner.onCursor();
        return kOk;
    }

    // Copies the quantisers, so that a sanitizer checks their count.
    KvResult InputExtraData(const char* szKey, uintptr_t first, uint32_t ulSecond) override
    {
        if (const auto* pQuantisers = reinterpret_cast<const uint8_t*>(first);
            pQuantisers && szKey == std::string_view("decode_qp_info"))
            m_ulQuantisers = static_cast<uint32_t>(m_quantisers.assign(pQuantisers, pQuantisers + ulSecond).size());
        return kOk;
    }

private:
    CReceiver& m_owner;
    std::string m_quantisers;
    uint32_t m_ulQuantisers = 0;
};

CReceiver::CReceiver(const ChannelType& channelType, const ReceiverOptions& options) : type(channelType)
{
    CreateChannel(options);
    const auto pInput = MakeComponent<CInput>(*this);
    CHANNEL_CALL(*this, ConnectInput(pInput.Get()));
    CHANNEL_CALL(*this, SetCursorOutput(pInput.Get()));
    CHANNEL_CALL(*this, SetBitstreamObserver(this));
    if (type.stream == Stream::kSharingVideo && options.bStartsWithAudio)
        CHANNEL_CALL(*this, UpdateRefNTPTimestamp(GetNtpTime()));
}

CReceiver::~CReceiver()
{
    m_pChannel = {};
}

template <class Session, class Interface, class Factories>
Interface& CReceiver::CreateSession(const Factories& factories)
{
    auto& pSession = m_pSession.emplace<RefPtr<Interface>>();
    (void)Session::CreateInstance(nullptr, pSession.Put(), factories); // it fails only out of memory
    m_pSessionObj = static_cast<Session*>(pSession.Get());
    return *pSession;
}

// The sessions are the engine's own, but they give their channels our schedule, which they find through the observer.
void CReceiver::CreateChannel(const ReceiverOptions& options)
{
    static constexpr auto kScheduleOf = [](auto* pObserver) {
        return static_cast<CReceiver*>(pObserver)->pSchedule.Get();
    };

    if (type.stream == Stream::kCamera) {
        VideoChannelFactories factories = kVideoChannels;
        factories.pfnRecv = [](uint32_t ulSSRC, uint32_t ulMode, auto* pObserver, ITimeSchedule*, auto... rest) {
            return kVideoChannels.pfnRecv(ulSSRC, ulMode, pObserver, kScheduleOf(pObserver), rest...);
        };
        auto& session = CreateSession<CVideoSession, IVideoSession>(factories);
        if (type.bParses)
            session.CreateVideoParseChannel(kSSRC, this, Put<IVideoParseChannel>());
        else
            session.CreateVideoRecvChannel(kSSRC, options.ulCodec, this, nullptr, Put<IVideoRecvChannel>());
    } else if (type.stream == Stream::kDesktop) {
        DSChannelFactories factories = kDSChannels;
        factories.pfnRecv = [](uint32_t ulSSRC, uint32_t ulCodec, auto* pObserver, ITimeSchedule*, auto... rest) {
            return kDSChannels.pfnRecv(ulSSRC, ulCodec, pObserver, kScheduleOf(pObserver), rest...);
        };
        CreateSession<CDSSession, IDSSession>(factories).CreateDSRecvChannel(kSSRC, options.ulCodec, this,
                                                                             Put<IDSRecvChannel>());
    } else {
        ASChannelFactories factories = kASChannels;
        factories.pfnRecv = [](uint32_t ulSSRC, uint32_t ulCodec, bool bChroma, auto* pObserver, ITimeSchedule*,
                               auto... rest) {
            return kASChannels.pfnRecv(ulSSRC, ulCodec, bChroma, pObserver, kScheduleOf(pObserver), rest...);
        };
        factories.pfnVideoRecv = [](uint32_t ulSSRC, uint32_t ulCodec, auto* pObserver, ITimeSchedule*, auto... rest) {
            return kASChannels.pfnVideoRecv(ulSSRC, ulCodec, pObserver, kScheduleOf(pObserver), rest...);
        };
        auto& session = CreateSession<CASSession, IASSession>(factories);
        const bool bVideo = type.stream == Stream::kSharingVideo;
        if (bVideo && type.bParses)
            session.CreateASVideoParseChannel(kSSRC, this, Put<IASVideoParseChannel>());
        else if (bVideo)
            session.CreateASVideoRecvChannel(kSSRC, options.ulCodec, this, Put<IASVideoRecvChannel>());
        else if (type.bParses)
            session.CreateASParseChannel(kSSRC, this, Put<IASParseChannel>());
        else
            session.CreateASRecvChannel(kSSRC, options.ulCodec, options.bChromaUpsample, this, Put<IASRecvChannel>());
    }
}

KvResult CReceiver::Rtp(std::span<const uint8_t> packet) const
{
    const auto ulLen = static_cast<uint32_t>(packet.size());
    const KvResult result = CHANNEL_CALL(*this, ReceiveRTPPacket(packet.data(), ulLen, NowMs()));
    return result != kNoInterface ? result : CHANNEL_CALL(*this, ReceiveRTPPacket(packet.data(), ulLen));
}

KvResult CReceiver::ExtensionData(std::span<const uint8_t> packet, uint32_t ulType) const
{
    const auto ulLen = static_cast<uint32_t>(packet.size());
    return type.bParses ? CHANNEL_CALL(*this, ReceiveExtensionData(ulType, packet.data(), ulLen))
                        : CHANNEL_CALL(*this, ReceiveExtensionData(ulType, packet.data(), ulLen, 0));
}

void CReceiver::Rtcp(std::span<const uint8_t> packet) const
{
    std::visit([&](const auto& p) { p->ReceiveRTCPPacket(packet.data(), static_cast<uint32_t>(packet.size())); },
               m_pSession);
}

void CReceiver::SetCipher(IBitstreamEncryptionFilter* pCipher)
{
    m_pCipher = pCipher;
    CHANNEL_CALL(*this, SetBitstreamDecryption(pCipher));
}

void CReceiver::WaitForWorker() const
{
    struct Marker final : ITaskSink
    {
        void OnTaskProcess() override { reached.Set(); }
        void OnTaskCancel() override {}
        CEvent reached;
    } marker;
    // Without its thread the worker runs nothing that could be waited for.
    if (Failed(m_pSessionObj->GetTaskWorker()->Assign(&marker)))
        return;
    (void)marker.reached.Wait(); // It waits for ever, so it cannot time out.
}

bool CReceiver::HoldWorker(ITaskSink& hold) const
{
    return m_pSessionObj->GetTaskWorker()->Assign(&hold) == kOk;
}

bool CReceiver::Settle(CDecodeWatch& watch) const
{
    WaitForWorker();
    if (!watch.WaitUntilIdle())
        return false;
    // A decoder's failure is traced before the request that follows from it. This waits for the lock that both hold.
    return CHANNEL_CALL(*this, SetBitstreamDecryption(m_pCipher)) == kOk;
}

Received CReceiver::Got() const
{
    const std::lock_guard lock(m_mutex);
    return m_got;
}

size_t CReceiver::PictureCount() const
{
    const std::lock_guard lock(m_mutex);
    return type.bParses ? m_got.bitstreams.size() : m_got.pictures.size();
}

size_t CReceiver::CursorCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_got.cursors.size();
}

template <class Entry>
KvResult CReceiver::Keep(std::vector<Entry> Received::*pList, Entry entry)
{
    const std::lock_guard lock(m_mutex);
    (m_got.*pList).push_back(std::move(entry));
    return kOk;
}

void CReceiver::KeepPicture(Picture picture, const uint8_t* pLuma, uint32_t ulPitch)
{
    ByteVector luma;
    for (uint32_t y = 0; y < picture.size.ulHeight; ++y, pLuma += ulPitch)
        luma.insert(luma.end(), pLuma, pLuma + picture.size.ulWidth);
    picture.uFirstLuma = luma.front();
    picture.hash = HashOf(luma);
    {
        const std::lock_guard lock(m_mutex);
        m_got.pictures.push_back(picture);
        m_got.lastLuma = std::move(luma);
    }
    if (onPicture)
        onPicture();
}

KvResult CReceiver::OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen)
{
    const ByteVector block(pInfo, pInfo + ulInfoLen);
    if (onRequest)
        onRequest(block);
    return Keep(&Received::requests, block);
}

KvResult CReceiver::OnAskForRecoverSequence(uint8_t uSpatialId, uint16_t usLayerId, uint16_t usLastSuccess, bool bValid)
{
    const auto block = WriteRecoveryBlock(VideoRecoveryRequest{uSpatialId, usLayerId, usLastSuccess, bValid});
    return OnAskForRecoverSequence(block.data(), kVideoRecoveryBlockSize);
}

KvResult CReceiver::OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh)
{
    return Keep(&Received::frameTimes, JoinWords(ulNtpMsLow, ulNtpMsHigh));
}

KvResult CReceiver::OnDecoderError(const char* szText, uint32_t ulLen)
{
    return Keep(&Received::decoderErrors, std::string(szText, ulLen));
}

KvResult CReceiver::OnArrivalJitter(uint32_t ulJitterMs)
{
    return Keep(&Received::jitters, ulJitterMs);
}

KvResult CReceiver::OnBitstream(const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation, uint32_t ulDelayMsLow,
                                uint32_t, uint32_t bNtpValid, uint32_t, uint32_t, const BitstreamPictureInfo* pInfo)
{
    return Keep(&Received::bitstreams,
                Bitstream{{pData, pData + ulLen}, *pInfo, ulRotation, ulDelayMsLow, bNtpValid != 0});
}

} // namespace vantu::test
