#pragma once

#include "core/frames/output.h"
#include "core/os/clock.h"
#include "receive/channel/channel_front.h"
#include "receive/channel/recv_body.h"
#include "receive/channel/screen_backlog.h"
#include "receive/sharing/cursor_intake.h"

namespace vantu {

// Delivers a decoded screen as one sharing frame that has changed all over, its quantisers first.
void DeliverScreen(const CASOutput& output, const BsRecord& record, const DecodedPicture& picture, uint32_t ulNow);

// What the receive channels of a shared screen add to their body: the sharing output, and the cursor's road to it.
// Cursor messages are rebuilt on the host's thread, and a thread of their own decodes and times them.
template <class Interface, class Body>
class CScreenReceiver : public CChannelFront<COutputPort<Interface, CASOutput>, Body>
{
public:
    KvResult ReceiveExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen, uint32_t) final
    {
        if (!m_cursor.CheckPacket(ulType, pData, ulLen))
            return kInvalidArgument;
        const BufferPtr pPacket = this->CopyToPool("ReceiveExtensionData", {pData, ulLen});
        if (!pPacket)
            return kOutOfMemory;
        QueueCursors(m_cursor.FeedQueued("ReceiveExtensionData", pPacket));
        return kOk;
    }

protected:
    using CChannelFront<COutputPort<Interface, CASOutput>, Body>::CChannelFront;

    // The last step of Init.
    [[nodiscard]] bool Start(uint32_t ulSSRC, FrameTimeSink frameTimes, ITimeSchedule& timeSchedule,
                             ISessionObj& session)
    {
        if (!m_threadCursorDecoding.Start(&timeSchedule)) {
            this->m_trace.Error("Init() m_threadCursorDecoding Create failed.");
            return false;
        }
        return Body::Start(ulSSRC, std::move(frameTimes), timeSchedule, session);
    }

    // While they are held, pictures and cursors only gather.
    void HoldThreads(bool bHeld)
    {
        this->m_threadDecoding.Hold(bHeld);
        m_threadCursorDecoding.Hold(bHeld);
    }

    // On the cursor thread, under the play lock: the delay, or nothing to drop the update.
    virtual std::optional<uint32_t> GetCursorPlayTime(uint32_t ulBuffered, uint32_t ulTimestamp, uint32_t ulNow)
        VANTU_REQUIRES(this->m_csPlay) = 0;

private:
    static constexpr const char* kCursorThread = "Thread_CursorDecoding";

    void Uninit() final
    {
        m_threadCursorDecoding.Stop();
        Body::Uninit();
    }

    void Deliver(const BsRecord& record, const DecodedPicture& picture, uint32_t ulNow) final
    {
        DeliverScreen(this->m_output, record, picture, ulNow);
    }

    void DumpCursor(const char* szTag) VANTU_REQUIRES(this->m_csState) final { m_cursor.DumpToLog(szTag); }

    // What matters of a cursor is its newest position and shape, so once the thread has fallen that far behind, only
    // the newest message is kept, after the newest shape.
    void QueueCursors(CCursorIntake::Fed fed)
    {
        if (fed.records.empty())
            return;
        const auto pushed = m_threadCursorDecoding.PushWithin(
            std::move(fed.records), kMaxQueuedCursors, [](const CursorRecord&) { return true; }, std::move(fed.shape));
        if (pushed.ulDropped == 0)
            return;
        this->m_trace.Warning("ReceiveExtensionData() the cursor decoding thread has fallen behind: %u cursor messages "
                              "of %u bytes dropped, %s. ssrc = %u.",
                              pushed.ulDropped, pushed.ulDroppedBytes,
                              pushed.bKeptRestart ? "the newest goes on after its shape" : "none kept", this->m_ulSSRC);
    }

    void PlayCursor(const CursorRecord& record, PlayBacklog backlog)
    {
        std::optional<ASCursor> cursor = m_cursor.Decode(kCursorThread, record);
        if (!cursor || record.bShapeOnly)
            return;
        const std::optional<uint32_t> delayMs = ScheduleCursor(record, backlog.ulCntBufferedBsData);
        if (!delayMs || !m_threadCursorDecoding.WaitForPlayTime(*delayMs))
            return;
        cursor->ulTimestamp = NowMs();
        this->m_output.DoDeliverCursorData(*cursor);
    }

    std::optional<uint32_t> ScheduleCursor(const CursorRecord& record, uint32_t ulBuffered)
    {
        const CAutoLock lock(this->m_csPlay);
        const std::optional<uint32_t> delayMs = GetCursorPlayTime(ulBuffered, record.ulTimestamp, NowMs());
        if (!delayMs) {
            this->Site(kCursorThread)
                .Info("skip cursor.ulTimestamp = %u,ulCntBufferedCursorBsData = %u.", record.ulTimestamp, ulBuffered);
        }
        return delayMs;
    }

    CCursorIntake m_cursor{this->m_trace, this->m_kind};
    CPlayThread<CursorRecord> m_threadCursorDecoding{this->Site(kCursorThread),
                                                     std::bind_front(&CScreenReceiver::PlayCursor, this)};
};

} // namespace vantu
