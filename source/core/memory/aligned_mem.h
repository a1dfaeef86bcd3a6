#pragma once

#include <cstdint>

namespace vantu {

class CMem
{
public:
    CMem() = default;
    virtual ~CMem() = default;
    CMem(const CMem&) = delete;
    CMem& operator=(const CMem&) = delete;

    uint8_t* Data() const { return m_pData; }
    // The size last asked for.
    uint32_t Length() const { return m_ulLength; }

protected:
    uint8_t* m_pData = nullptr;
    uint32_t m_ulLength = 0;
};

// Contents are never initialised, and do not survive growing.
class CReallocatableMem : public CMem
{
public:
    virtual void Free() = 0;
    // Always takes a new block.
    [[nodiscard]] virtual bool Allocate(uint32_t ulSize) = 0;
    // Keeps the block when it is large enough.
    [[nodiscard]] virtual bool Reallocate(uint32_t ulSize) = 0;
    // 0 when the block fits ulSize exactly, 1 when it is larger, -1 when it is too small; and, if asked, by how much.
    virtual int CompareCapacity(uint32_t ulSize, uint32_t* pulDifference) const = 0;
};

class CAlignedMem : public CReallocatableMem
{
public:
    // An alignment of 0 or 1 means none.
    explicit CAlignedMem(uint32_t ulAlignment) : m_ulAlignment(ulAlignment) {}

    void Free() final;
    [[nodiscard]] bool Allocate(uint32_t ulSize) final;
    [[nodiscard]] bool Reallocate(uint32_t ulSize) final;
    int CompareCapacity(uint32_t ulSize, uint32_t* pulDifference) const final;

protected:
    virtual void* RawAlloc(uint32_t ulSize, uint32_t* pulCapacity) = 0;
    virtual void RawFree(void* pBlock) = 0;

private:
    uint64_t RawSize(uint32_t ulSize) const;

    const uint32_t m_ulAlignment;
    void* m_pRaw = nullptr;
    uint32_t m_ulRawCapacity = 0;
};

class CHeapMem : public CAlignedMem
{
public:
    explicit CHeapMem(uint32_t ulAlignment = 0) : CAlignedMem(ulAlignment) {}
    ~CHeapMem() override { Free(); }

private:
    void* RawAlloc(uint32_t ulSize, uint32_t* pulCapacity) final;
    void RawFree(void* pBlock) final;
};

} // namespace vantu
