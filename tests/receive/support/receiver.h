// Any of the seven receive and parse channels behind one face, with a host that keeps all that comes out of it.
#pragma once

#include "core/frames/output.h"
#include "core/task_worker.h"
#include "core/time/time_schedule.h"
#include "transport/session_objects.h"
#include "vantu/session.h"
#include "vantu/sharing_parse_channel.h"
#include "vantu/sharing_recv_channel.h"
#include "vantu/video_recv_channel.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace vantu::test {

using ByteVector = std::vector<uint8_t>;

enum class Stream
{
    kCamera,
    kSharingData,
    kSharingVideo,
    kDesktop,
};

struct ChannelType
{
    const char* szClass;
    Stream stream;
    bool bParses;
};

constexpr ChannelType kCameraRecv{"CVideoRecvChannel", Stream::kCamera, false};
constexpr ChannelType kCameraParse{"CVideoParseChannel", Stream::kCamera, true};
constexpr ChannelType kDataRecv{"CASRecvChannel", Stream::kSharingData, false};
constexpr ChannelType kDataParse{"CASParseChannel", Stream::kSharingData, true};
constexpr ChannelType kScreenVideoRecv{"CASVideoRecvChannel", Stream::kSharingVideo, false};
constexpr ChannelType kScreenVideoParse{"CASVideoParseChannel", Stream::kSharingVideo, true};
constexpr ChannelType kDesktopRecv{"CDSRecvChannel", Stream::kDesktop, false};
constexpr ChannelType kAllChannels[] = {kCameraRecv,      kCameraParse,      kDataRecv,   kDataParse,
                                        kScreenVideoRecv, kScreenVideoParse, kDesktopRecv};

constexpr uint32_t kSSRC = 0x01020304;

// Its timers fire at once, so that play waits take no real time; or, while it is held, not at all.
class CInstantSchedule final : public CComponent<ITimeSchedule>
{
public:
    KvResult AdviseTime(uint32_t ulMs, bool bPeriodic, ITimeScheduleSink* pSink, uint32_t* pulCookie) override;
    KvResult UnadviseTime(uint32_t ulCookie) override;

    // Fires the timer that is waiting, and holds no more.
    void Resume();

    std::atomic<bool> bHeld = false;
    std::atomic<bool> bFails = false;
    std::atomic<ITimeScheduleSink*> pWaiting = nullptr;
    std::atomic<int> nOpenTimers = 0;
};

// Tells from the traces when the decoding threads have dealt with every picture that was queued for them.
class CDecodeWatch final : public ITraceSink
{
public:
    // Passes on to the log the traces of the given levels.
    explicit CDecodeWatch(ITraceSink* pLog = nullptr, uint32_t ulLevels = kDefaultTraceLevels);
    ~CDecodeWatch();

    [[nodiscard]] bool WaitUntilIdle();
    // After pictures were discarded from a queue, which leaves no trace.
    void Forget();

    void OnTrace(TraceModule module, TraceLevel level, const char* szText, uint32_t ulLength) override;

private:
    ITraceSink* const m_pLog;
    const uint32_t m_ulLevels;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_nPending = 0;
};

struct Picture
{
    VideoSize size;
    size_t hash; // of the luma
    uint8_t uFirstLuma;
    uint32_t ulTimestamp;

    uint32_t ulRotation; // camera
    uint32_t ulFlags;

    uint32_t ulId; // shared screens
    ASType astype;
    ASSize logicalSize;
    uint32_t ulQuantisers;
    size_t bufferHash; // of every byte handed on, also outside the valid region
};

struct Cursor
{
    uint32_t ulId;
    ASCursorInfo info; // without its bits
    ByteVector mask;
    ByteVector colours;
    ASSize logicalSize;
    ASPoint position;
    uint32_t ulTimestamp;
};

struct Bitstream
{
    ByteVector bytes;
    BitstreamPictureInfo info;
    uint32_t ulRotation;
    uint32_t ulDelayMs;
    bool bNtpValid;
};

struct Received
{
    std::vector<Picture> pictures;
    ByteVector lastLuma;
    std::vector<Cursor> cursors;
    std::vector<Bitstream> bitstreams;
    std::vector<ByteVector> requests; // as blocks, also where the observer got fields
    std::vector<uint64_t> frameTimes;
    std::vector<std::string> decoderErrors;
    std::vector<uint32_t> jitters;
};

// Calls `use` with the channel's own interface; kNoInterface where that does not compile for it.
template <class Use, class... Channels>
KvResult CallIfOffered(const std::variant<RefPtr<Channels>...>& pAnyChannel, Use use)
{
    return std::visit(
        [&](const auto& pChannel) {
            if constexpr (std::is_invocable_v<Use, decltype(*pChannel)>)
                return use(*pChannel);
            else
                return kNoInterface;
        },
        pAnyChannel);
}

struct ReceiverOptions
{
    uint32_t ulCodec = 0;
    bool bChromaUpsample = false;
    bool bStartsWithAudio = true; // sharing as video would otherwise wait for it
};

class CReceiver final : public IVideoRecvChannelObserver_RealTime,
                        public IVideoParseChannelObserver_RealTime,
                        public IASRecvChannelObserver_RealTime,
                        public IASParseChannelObserver_RealTime,
                        public IASVideoRecvChannelObserver_RealTime,
                        public IASVideoParseChannelObserver_RealTime,
                        public IBitstreamObserver_RealTime
{
public:
    explicit CReceiver(const ChannelType& channelType, const ReceiverOptions& options = {});
    ~CReceiver();

    // For CHANNEL_CALL.
    template <class Use>
    KvResult Call(Use use) const
    {
        return CallIfOffered(m_pChannel, use);
    }

    KvResult Rtp(std::span<const uint8_t> packet) const;
    KvResult ExtensionData(std::span<const uint8_t> packet, uint32_t ulType = 0) const;
    void Rtcp(std::span<const uint8_t> packet) const;
    void SetCipher(IBitstreamEncryptionFilter* pCipher);

    // Until the task worker has processed every packet so far.
    void WaitForWorker() const;
    // Holds the task worker in a task of its own, which stays until the worker has run it.
    [[nodiscard]] bool HoldWorker(ITaskSink& hold) const;
    // And until the pictures that it queued have been dealt with.
    [[nodiscard]] bool Settle(CDecodeWatch& watch) const;

    Received Got() const;
    size_t PictureCount() const;
    size_t CursorCount() const;

    const ChannelType type;
    const RefPtr<CInstantSchedule> pSchedule = MakeComponent<CInstantSchedule>();

    // Both are called on the channel's threads: set them before packets flow.
    std::function<void(const ByteVector&)> onRequest;
    std::function<void()> onPicture;
    std::function<void()> onCursor;

private:
    class CInput;

    void CreateChannel(const ReceiverOptions& options);
    template <class Session, class Interface, class Factories>
    Interface& CreateSession(const Factories& factories);
    template <class Channel>
    Channel** Put()
    {
        return m_pChannel.emplace<RefPtr<Channel>>().Put();
    }
    template <class Entry>
    KvResult Keep(std::vector<Entry> Received::*pList, Entry entry);
    void KeepPicture(Picture picture, const uint8_t* pLuma, uint32_t ulPitch);

    KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) override;
    KvResult OnAskForRecoverSequence(uint8_t uSpatialId, uint16_t usLayerId, uint16_t usLastSuccess,
                                     bool bValid) override;
    KvResult OnFrameNtpTime(uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) override;
    KvResult OnDecoderError(const char* szText, uint32_t ulLen) override;
    KvResult OnArrivalJitter(uint32_t ulJitterMs) override;
    KvResult OnParseEvent(uint32_t) override { return kOk; }
    KvResult OnBitstream(const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation, uint32_t ulDelayMsLow, uint32_t,
                         uint32_t bNtpValid, uint32_t, uint32_t, const BitstreamPictureInfo* pInfo) override;

    mutable std::mutex m_mutex;
    Received m_got;

    IBitstreamEncryptionFilter* m_pCipher = nullptr;
    ISessionObj* m_pSessionObj = nullptr;
    std::variant<RefPtr<IVideoSession>, RefPtr<IASSession>, RefPtr<IDSSession>> m_pSession;
    std::variant<RefPtr<IVideoRecvChannel>, RefPtr<IVideoParseChannel>, RefPtr<IASRecvChannel>, RefPtr<IASParseChannel>,
                 RefPtr<IASVideoRecvChannel>, RefPtr<IASVideoParseChannel>, RefPtr<IDSRecvChannel>>
        m_pChannel;
};

// An operation of whichever channel a receiver or a call has: CHANNEL_CALL(receiver, SetFecConfig(1, 110)).
#define CHANNEL_CALL(receiver, operation)                                                                              \
    (receiver).Call([&](auto& channel) -> decltype(channel.operation) { return channel.operation; })

} // namespace vantu::test
