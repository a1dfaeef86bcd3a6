/*
 * Calls the observer synchronously, ahead of the consumer, on the thread that delivers the input.
 * Frames are shown as they came, cursors as the BGRA pixels that m_cursor caches between calls.
 */
#include "sharing/pipeline/as_data_grabber.h"

#include "video/frame_picture.h"

namespace vantu {

KvResult CASDataGrabber::CreateInstance(IASDataCB_RealTime* pCB, IKvUnknown** ppOut)
{
    return CreateComponent<CASDataGrabber>(ppOut, pCB);
}

// A null observer makes Init fail, which is why the handlers below use m_pCB unchecked.
bool CASDataGrabber::Init(IASDataCB_RealTime* pCB)
{
    if (!pCB)
        Site(__func__).Error("invalid argument. NULL == pCB.");
    m_pCB = pCB;
    return pCB != nullptr;
}

KvResult CASDataGrabber::OnCursor(const TraceSite& site, const ASCursor& cursor)
{
    // Holds comes first so that a cursor that merely moved is not converted again. An unreadable
    // cursor, or one that cannot be stored, skips the observer but still reaches the output.
    if (CCursorImage::IsReadable(site, cursor.info) && (m_cursor.Holds(cursor) || m_cursor.Assign(site, cursor))) {
        const ASSize size = SizeOf(m_cursor.Picture());
        const VantuRect rect = CCursorImage::LogicalRect(cursor);
        // The observer's answer is not looked at.
        (void)m_pCB->OnCursorDataCB(cursor.ulId, m_cursor.Bytes().data(), uint32_t(m_cursor.Bytes().size()), &size,
                                    &rect, cursor.ulTimestamp);
    }
    m_output.DoDeliverCursorData(cursor);
    return kOk;
}

KvResult CASDataGrabber::OnFrame(const TraceSite&, const ASFrame& frame)
{
    // The observer's answer is not looked at.
    (void)m_pCB->OnASDataCB(frame.ulId, frame.data.data(), uint32_t(frame.data.size()), &frame.format, &frame.rgnValid,
                            frame.changed.data(), uint32_t(frame.changed.size()), &frame.logicalSize,
                            frame.ulTimestamp);
    m_output.DoDeliverASData(frame);
    return kOk;
}

} // namespace vantu
