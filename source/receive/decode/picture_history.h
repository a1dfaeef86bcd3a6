#pragma once

#include <array>
#include <cstdint>

namespace vantu {

// What became of the pictures since the last key picture, by their 16-bit ids. It remembers the half of the id range
// that ends at the newest picture, so that an id may come round again and a look-up costs the same however long the
// stream has run.
class CPictureHistory
{
public:
    struct Entry
    {
        bool bSeen : 1;
        bool bDecoded : 1;
        bool bBase : 1;
    };

    // All clear for a picture that never came.
    Entry Find(uint16_t usId) const;

    void Add(uint16_t usId, bool bDecoded, bool bBase);
    void Clear() { m_bEmpty = true; }

private:
    static constexpr uint16_t kWindow = 0x8000;

    Entry& Slot(uint16_t usId) { return m_entries[usId % kWindow]; }

    std::array<Entry, kWindow> m_entries;
    bool m_bEmpty = true;
    uint16_t m_usNewest = 0;
    uint16_t m_usLastAdded = 0;
};

} // namespace vantu
