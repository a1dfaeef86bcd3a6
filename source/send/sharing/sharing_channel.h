/*
 * Takes in captured frames and cursor updates for the sharing channels. A frame is validated
 * without the lock, then counted, admitted by StartFrame and handed to the derived class through
 * ProcessOneFrame. A cursor update is encoded, packed and given straight to the observer. Both
 * paths take the same channel lock, so frames and cursor updates never interleave, and InitChannel
 * has to run before either to set the observer.
 */
#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "send/common/send_operations.h"
#include "send/sharing/cursor_encoder.h"
#include "send/sharing/cursor_packer.h"
#include "transport/payload/cursor_packet.h"
#include "vantu/sharing_send_channel.h"

namespace vantu {

// The input side of the three sharing channels: the admission of frames, and the cursor, which goes to the host and
// not into RTP. They have no thread of their own: everything happens on the one that delivers.
template <class Operations>
class CSharingSendChannel : public CComponent<Operations, CASInputGuard, IDumpInfo>
{
public:
    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) final
    {
        // A request for the plain input interface is answered with the channel's own interface;
        // other ids pass through unchanged.
        const KvIid& answered = iid == IASInput::kIid ? Operations::kIid : iid;
        return CComponent<Operations, CASInputGuard, IDumpInfo>::NonDelegatingQueryInterface(answered, ppOut);
    }

    KvResult ReceiveASData(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                           const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChangedRgnNum,
                           const ASSize* pLogicalSize, uint32_t ulTimestamp) final
    {
        const TraceSite site = this->Site("ReceiveASData");
        const std::optional<ASFrame> frame = ReadSharingFrame(site, ulId, pData, ulDataLen, pFormat, prgnValid,
                                                              prgnChanged, ulChangedRgnNum, pLogicalSize, ulTimestamp);
        // Validation works on the arguments alone, so bad input is refused before the lock is
        // taken and never reaches the statistics.
        if (!frame || !CheckSharingFrame(site, *frame, {atI420, atBGR32, atBGR32VFlip}))
            return kInvalidArgument;

        const CAutoLock lock(this->m_csChannel);
        ++this->m_statistics.ulFramesReceived;
        // Adds one only when some region changed. A frame with no changed region counts as
        // received but not as processed, and still goes on to StartFrame.
        this->m_statistics.ulFramesProcessed += ulChangedRgnNum > 0;
        // A frame that is not admitted still yields kOk, so the caller cannot tell a skipped frame
        // from a sent one.
        if (!this->StartFrame(SizeOf(frame->rgnValid)))
            return kOk;
        return ProcessOneFrame(*frame, {.ulNow = NowMs(),
                                        .ulCaptureMs = ulTimestamp,
                                        .logicalSize = {pLogicalSize->ulWidth, pLogicalSize->ulHeight}});
    }

    KvResult ReceiveCursorData(uint32_t ulId, const ASCursorInfo* pInfo, const ASSize* pLogicalSize,
                               const ASPoint* pLogicalPosition, uint32_t ulTimestamp) final
    {
        if (!pInfo || !pLogicalSize || !pLogicalPosition)
            return kInvalidArgument;
        const CAutoLock lock(this->m_csChannel);
        // Without an observer there is nowhere to send the cursor, so it is dropped with kOk.
        // SendCursor relies on this test and uses the pointer unchecked.
        if (m_pObserver)
            SendCursor({ulId, *pInfo, *pLogicalSize, *pLogicalPosition, ulTimestamp});
        return kOk;
    }

    // The sender and the cursor's encoder and packer trace only what Init fixed, so this needs no lock.
    KvResult DumpToLog(const char* szTag) VANTU_NO_THREAD_SAFETY_ANALYSIS final
    {
        this->DumpSender(szTag);
        m_cursorencoder.DumpToLog(szTag);
        m_cursorpacker.DumpToLog(szTag);
        return kOk;
    }

protected:
    explicit CSharingSendChannel(const CursorDialect& dialect)
        : m_bRtpCursorTimestamps(dialect.bRtpTimestamps), m_cursorencoder(dialect)
    {}

    [[nodiscard]] bool InitChannel(const SenderKind& kind, uint32_t ulSSRC, uint32_t ulMode,
                                   IASSendChannelObserver_RealTime* pObserver, ISessionObj* pSessionObj)
    {
        // The observer is stored before the sender is set up, so an encoder error raised during
        // setup can already reach it. The pointer is borrowed: no reference is taken here.
        m_pObserver = pObserver;
        return this->InitSender(kind, ulSSRC, ulMode, pSessionObj);
    }

    // With the lock held, the commands applied and a bandwidth above 0.
    [[nodiscard]] virtual KvResult ProcessOneFrame(const ASFrame& frame, SendFrameContext context)
        VANTU_REQUIRES(this->m_csChannel) = 0;

private:
    void SendCursor(const ASCursor& cursor) VANTU_REQUIRES(this->m_csChannel)
    {
        const std::span<const uint8_t> message = m_cursorencoder.Encode(cursor);
        if (message.empty()) {
            this->Site("ReceiveCursorData").Error("m_cursorencoder.Encode failed!");
            return;
        }
        // In the RTP dialect the time first passes through m_cursorTime and is then scaled from
        // milliseconds to RTP ticks; at the usual 90 kHz video clock, 40 ms are 3600 ticks. In the
        // other dialect the caller's timestamp goes out as it came, and m_cursorTime is not
        // advanced.
        const uint32_t ulTimestamp =
            m_bRtpCursorTimestamps ? m_cursorTime.Next(cursor.ulTimestamp) * kRtpVideoTicksPerMs : cursor.ulTimestamp;
        // The observer is called once for each packet, on the delivering thread and with the
        // channel lock held, so a slow observer holds up the frames as well.
        for (const BufferPtr& pPacket : m_cursorpacker.Pack(message, ulTimestamp, this->m_pool))
            m_pObserver->OnExtensionData(kExtensionTypeCursor, pPacket->Data(), pPacket->DataLength());
    }

    void OnEncoderError(const char* szText, uint32_t ulLen) final
    {
        if (m_pObserver)
            m_pObserver->OnEncodeError(szText, ulLen);
    }

    IASSendChannelObserver_RealTime* m_pObserver = nullptr;
    const bool m_bRtpCursorTimestamps;
    CIncreasingTimestamp m_cursorTime VANTU_GUARDED_BY(this->m_csChannel);
    CCursorEncoder m_cursorencoder VANTU_GUARDED_BY(this->m_csChannel);
    CASCursorPacker m_cursorpacker VANTU_GUARDED_BY(this->m_csChannel);
};

// The input rate that sharing as video and desktop sharing assume until they have measured one.
constexpr float kAssumedScreenVideoFps = 25.0f;

} // namespace vantu
