#pragma once

#include "core/frames/output.h"
#include "receive/channel/channel_front.h"
#include "receive/channel/parse_body.h"
#include "receive/sharing/cursor_intake.h"

namespace vantu {

// What the parse channels of a shared screen add to their body: the cursor, which is decoded on the task worker and
// delivered at once.
template <class Interface, class Body>
class CScreenParser : public CChannelFront<Interface, Body>
{
public:
    KvResult ReceiveExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen) final
    {
        if (!m_cursor.CheckPacket(ulType, pData, ulLen))
            return kInvalidArgument;
        return this->QueueCopy("ReceiveExtensionData", QueuedPacket::Kind::kCursor, {pData, ulLen});
    }

    KvResult SetCursorOutput(IASInput* pInput) final
    {
        return pInput ? m_output.ConnectInput(pInput) : m_output.DisconnectInput();
    }

protected:
    using CChannelFront<Interface, Body>::CChannelFront;

    // Under the state lock: the update, stamped in milliseconds of the sender, or nothing to drop it.
    virtual std::optional<ASCursor> ProcessCursorBsData(const CursorRecord& record) VANTU_REQUIRES(this->m_csState) = 0;

    void Inquire() VANTU_REQUIRES(this->m_csState) override
    {
        Body::Inquire();
        m_cursor.Inquire();
    }

    CCursorIntake m_cursor{this->m_trace, this->m_kind};

private:
    void ProcessExtensionData(const BufferPtr& pPacket) VANTU_REQUIRES(this->m_csState) final
    {
        for (const CursorRecord& record : m_cursor.Feed("ProcessExtensionData", pPacket)) {
            if (const std::optional<ASCursor> cursor = ProcessCursorBsData(record))
                m_output.DoDeliverCursorData(*cursor);
        }
    }

    void DumpCursor(const char* szTag) VANTU_REQUIRES(this->m_csState) final { m_cursor.DumpToLog(szTag); }

    CASOutput m_output;
};

} // namespace vantu
