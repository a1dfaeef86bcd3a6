#pragma once

#include "render/common/picture_copier.h"
#include "windows/direct3d/d3d9_device.h"

namespace vantu {

// The frame on the fixed path: an offscreen surface in a YUV format that the driver converts when it stretches it, or,
// when the driver has none, in the back buffer's format.
class CD3d9FrameSurface
{
public:
    CD3d9FrameSurface(const CD3d9Device& device, const TraceOwner& owner) : m_device(device), m_trace(owner) {}

    // Makes the surface fit the frame. bCreated is set when its content is lost and the whole region must be filled.
    [[nodiscard]] bool Prepare(const RawDesc& raw, bool& bCreated);
    [[nodiscard]] bool Fill(const CPictureCopier& copier, const RawDesc& raw, std::span<const VantuRect> dirty) const;
    // szOperation ("Class::Operation") is named should the release fault.
    void Free(const char* szOperation) { ReleaseCom(m_pRawSurface, szOperation); }

    IDirect3DSurface9* Get() const { return m_pRawSurface.Get(); }
    bool IsYuv() const;

private:
    bool Fits(const RawDesc& raw, VantuSize size, const COperationTrace& trace) const;
    [[nodiscard]] bool CreateYuv(D3DFORMAT root, VantuSize size, const COperationTrace& trace);
    [[nodiscard]] bool CreateRgb(VantuSize size, const COperationTrace& trace);
    HRESULT Create(D3DFORMAT format, VantuSize size);
    [[nodiscard]] bool ReadDesc(const COperationTrace& trace);
    [[nodiscard]] bool FillAs(RawBufferType bufferType, const CPictureCopier& copier, const RawDesc& raw,
                              std::span<const VantuRect> dirty) const;

    const CD3d9Device& m_device;
    const TraceOwner m_trace;
    ComPtr<IDirect3DSurface9> m_pRawSurface;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    RawBufferType m_bbtRaw{};
    EvenSize m_held{};
};

} // namespace vantu
