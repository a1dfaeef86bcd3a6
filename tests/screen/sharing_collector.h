/*
 * Collects what a capturer hands to its input interface, so that a test can look at it from its
 * own thread. Each call copies what it keeps out of the caller's pointers, and readers get copies
 * back, so neither side depends on how long the other's memory lives. Frame descriptions and
 * cursors pile up in lists with a lock of their own, while pixels are held for the latest frame
 * alone, behind a second lock.
 */
#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/os/lock.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vantu {

// GoogleTest finds PrintTo by the argument's namespace, so it has to stay in vantu for a failed
// comparison to print readable numbers.
inline void PrintTo(const VantuRect& rc, std::ostream* pOut)
{
    *pOut << rc.x << ',' << rc.y << ' ' << rc.width << 'x' << rc.height;
}

inline void PrintTo(const VantuPoint& point, std::ostream* pOut)
{
    *pOut << point.x << ',' << point.y;
}

// What another thread reports, for the test's thread to look at.
template <class T>
class CSharedList
{
public:
    void Add(T item)
    {
        const CAutoLock lock(m_cs);
        m_items.push_back(std::move(item));
    }

    std::vector<T> All() const
    {
        const CAutoLock lock(m_cs);
        return m_items;
    }

    // Swaps in an empty list under the same lock that reads the old one, so an item added
    // meanwhile is neither lost nor returned twice.
    std::vector<T> Take()
    {
        const CAutoLock lock(m_cs);
        return std::exchange(m_items, {});
    }

    bool Has(const T& item) const
    {
        const CAutoLock lock(m_cs);
        return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
    }

    size_t Count() const
    {
        const CAutoLock lock(m_cs);
        return m_items.size();
    }

private:
    CCriticalSection m_cs;
    std::vector<T> m_items;
};

// Keeps what a capturer delivers; of the pixels only the newest.
class CSharingCollector final : public CComponent<IASInput, CASInputGuard>
{
public:
    struct Frame
    {
        uint32_t ulId;
        ASFormat format;
        ASRgn rgnValid;
        std::vector<ASRgn> changed;
        ASSize logicalSize;
        uint32_t ulTimestamp;
    };

    struct Cursor
    {
        uint32_t ulId;
        ASCursorInfo info; // Its pointers are stale.
        // Own copies of the bits, since those behind info belong to the caller.
        std::vector<uint8_t> mask;
        std::vector<uint8_t> color;
        ASPoint position;
        uint32_t ulTimestamp;
    };

    KvResult ReceiveCursorData(uint32_t ulId, const ASCursorInfo* pInfo, const ASSize*, const ASPoint* pPosition,
                               uint32_t ulTimestamp) override
    {
        cursors.Add({ulId,
                     *pInfo,
                     {pInfo->pAndBits, pInfo->pAndBits + pInfo->ulAndBitsLen},
                     {pInfo->pXorBits, pInfo->pXorBits + pInfo->ulXorBitsLen},
                     *pPosition,
                     ulTimestamp});
        return kOk;
    }

    KvResult ReceiveASData(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                           const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChangedRgnNum,
                           const ASSize* pLogicalSize, uint32_t ulTimestamp) override
    {
        const Frame frame{ulId,          *pFormat,   *prgnValid, {prgnChanged, prgnChanged + ulChangedRgnNum},
                          *pLogicalSize, ulTimestamp};
        // Held over both writes. The pixels are stored before the list grows, so a test that has
        // seen a new entry in frames gets that frame or a later one from Newest().
        const CAutoLock lock(m_cs);
        m_newest = {frame, {pData, pData + ulDataLen}};
        frames.Add(frame);
        return kOk;
    }

    std::pair<Frame, std::vector<uint8_t>> Newest() const
    {
        const CAutoLock lock(m_cs);
        return m_newest;
    }

    CSharedList<Frame> frames;
    CSharedList<Cursor> cursors;

private:
    CCriticalSection m_cs;
    std::pair<Frame, std::vector<uint8_t>> m_newest{};
};

} // namespace vantu
