#include "receive/decode/picture_history.h"

#include "core/time/wraparound.h"

namespace vantu {

CPictureHistory::Entry CPictureHistory::Find(uint16_t usId) const
{
    const bool bRemembered = !m_bEmpty && static_cast<uint16_t>(m_usNewest - usId) < kWindow;
    return bRemembered ? m_entries[usId % kWindow] : Entry{};
}

void CPictureHistory::Add(uint16_t usId, bool bDecoded, bool bBase)
{
    if (m_bEmpty) {
        m_entries.fill({});
        m_usNewest = m_usLastAdded = usId;
        m_bEmpty = false;
    }

    // Ids that step back belong to a new flow, whose pictures must not lean on the later ones of the old flow: of
    // those only their coming is remembered, as if the new flow had hidden them.
    for (; IsNewerSequenceNumber(m_usLastAdded, usId); --m_usLastAdded)
        Slot(m_usLastAdded) = {.bSeen = Slot(m_usLastAdded).bSeen};
    while (IsNewerSequenceNumber(usId, m_usNewest))
        Slot(++m_usNewest) = {};

    Slot(usId) = {.bSeen = true, .bDecoded = bDecoded, .bBase = bBase};
    m_usLastAdded = usId;
}

} // namespace vantu
