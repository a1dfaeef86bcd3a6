/*
 * Lends frames of the allocator to the codec as picture buffers and keeps count, by data address,
 * of the uses that the codec holds. QueryBuffer starts an entry with one use, AddRef and Release
 * move the count, and the entry goes when it reaches zero. TakeFrame finds the frame of a decoded
 * picture by its first address and gives up one use. Init must have succeeded before the codec
 * asks for a buffer, since QueryBuffer uses the allocator unchecked.
 */
#include "receive/decode/frame_buffer_map.h"

#include <algorithm>

namespace vantu {

namespace {

constexpr uint32_t kCodecAlignment = 16;

} // namespace

CFrameBufferMap::~CFrameBufferMap()
{
    if (!m_entries.empty())
        m_trace.Error("Uninit() some frames leaked. num = %zu", m_entries.size());
    for (const Entry& entry : m_entries) {
        uint32_t ulLength = 0;
        (void)entry.pFrame->GetDataLength(&ulLength); // it fails only for a null pointer
        m_trace.Error("Uninit() leaked buffer = 0x%x, len = %u.", TraceAddress(entry.pBuffer), ulLength);
    }
}

bool CFrameBufferMap::Init(IVideoFrameAllocator* pAllocator)
{
    if (!pAllocator) {
        m_trace.Error("Init() NULL == pAllocator!");
        return false;
    }
    uint32_t ulAlignment = 0;
    if (const KvResult sr = pAllocator->GetAllocatorConfiguration(&ulAlignment); Failed(sr)) {
        m_trace.Error("Init() pAllocator->GetAllocatorConfiguration failed! sr = 0x%x.", sr);
        return false;
    }
    // Larger multiples of 16 pass, such as 32, while 24 fails on the remainder. The first test is
    // what stops 0, whose remainder is 0 too.
    if (ulAlignment < kCodecAlignment || ulAlignment % kCodecAlignment != 0) {
        m_trace.Error("Init() allocator need 16 byte aligned! alignment = %d.", ulAlignment);
        return false;
    }
    m_pAllocator = RefPtr(pAllocator);
    return true;
}

RefPtr<IVideoFrame> CFrameBufferMap::TakeFrame(const tovPic& picture)
{
    const Entry* pEntry = Find("DecodeFrame", "pic.Data[0]", picture.Data[0]);
    if (!pEntry)
        return nullptr;
    // The reference is copied before Release, which may erase the entry and leave pEntry dangling.
    RefPtr<IVideoFrame> pFrame = pEntry->pFrame;
    Release(picture.Data[0]);
    return pFrame;
}

tovResult CFrameBufferMap::QueryBuffer(uint8_t** ppBuffer, uint32_t ulSize)
{
    RefPtr<IVideoFrame> pFrame;
    if (const KvResult sr = m_pAllocator->GetFrame(ulSize, pFrame.Put()); Failed(sr)) {
        m_trace.Error("QueryBuffer() m_pAllocator->GetFrame failed! sr = 0x%x.", sr);
        return Code_OutOfMemory;
    }
    uint8_t* pBuffer = nullptr;
    if (const KvResult sr = pFrame->GetDataPointer(&pBuffer); Failed(sr)) {
        m_trace.Error("QueryBuffer() pFrame->GetDataPointer failed! sr = 0x%x.", sr);
        return Code_OutOfMemory;
    }
    if (!pBuffer) {
        m_trace.Error("QueryBuffer() NULL == pBuffer!");
        return Code_OutOfMemory;
    }

    (void)pFrame->SetDataLength(ulSize); // the frame was taken for this size
    // The entry's reference keeps the frame alive while the codec holds nothing but the raw
    // address.
    m_entries.push_back({pBuffer, std::move(pFrame), 1});
    *ppBuffer = pBuffer;
    return Code_Ok;
}

tovResult CFrameBufferMap::AddRef(uint8_t* pBuffer)
{
    // An unknown address is traced by Find, and the codec still gets Code_Ok.
    if (Entry* pEntry = Find("AddRef", "buffer", pBuffer))
        ++pEntry->ulUses;
    return Code_Ok;
}

tovResult CFrameBufferMap::Release(uint8_t* pBuffer)
{
    if (Entry* pEntry = Find("Release", "buffer", pBuffer))
        --pEntry->ulUses;
    // Erasing moves the later entries, so a pointer from Find must not be used after this.
    std::erase_if(m_entries, [](const Entry& entry) { return entry.ulUses == 0; });
    return Code_Ok;
}

CFrameBufferMap::Entry* CFrameBufferMap::Find(const char* szOperation, const char* szName, const uint8_t* pBuffer)
{
    const auto found = std::ranges::find(m_entries, pBuffer, &Entry::pBuffer);
    if (found != m_entries.end())
        return &*found;
    m_trace.Error("%s() can not find the frame on map! %s = 0x%x.", szOperation, szName, TraceAddress(pBuffer));
    return nullptr;
}

} // namespace vantu
