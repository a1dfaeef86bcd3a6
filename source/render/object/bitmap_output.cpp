#include "render/object/bitmap_output.h"

#include "core/os/system.h"
#include "render/common/gdi_surface.h"
#include "render/common/placement.h"
#include "render/object/cursor_icon.h"

namespace vantu {
namespace {

bool CreateSurface(const COperationTrace& trace, CGdiSurface& surface, VantuSize size, const char* szRole)
{
    if (surface.Create(size, RowOrder::kBottomUp))
        return true;
    return trace.Error(", %s%s failed! errorcode = 0x%x.", surface.Dc() ? "CreateDIBSection" : "CreateCompatibleDC",
                       szRole, LastSystemError());
}

bool Convert(const COperationTrace& trace, const CPictureCopier& copier, const RawDesc& raw, CGdiSurface& surface)
{
    return copier.Blt(raw, PlaceDirtyRect(raw, raw.WholeRegion(), RawBufferType::kX8R8G8B8), surface.Pixels()) ||
           trace.Error(", Blt_To_BGR_X8R8G8B8 occur an exception!");
}

// A region that splits chroma samples is converted at its even size and then cut out.
bool DrawFrame(const COperationTrace& trace, const CPictureCopier& copier, const RawDesc& raw, CGdiSurface& output)
{
    const EvenSize even = GetEvenSize(raw.region, raw.type);
    if (even.size == output.Size())
        return Convert(trace, copier, raw, output);

    CGdiSurface temporary;
    if (!CreateSurface(trace, temporary, even.size, "(temp)") || !Convert(trace, copier, raw, temporary))
        return false;
    CopyOrStretch(output.Dc(), raw.WholeRegion(), temporary.Dc(), even.placement);
    return true;
}

bool DrawCursor(const COperationTrace& trace, const SnapshotCursor& cursor, CGdiSurface& output)
{
    const CCursorIcon icon(cursor.shape);
    if (!icon.IsValid())
        return trace.Error(", CreateIcon failed! errorcode = 0x%x.", LastSystemError());
    icon.Draw(output.Dc(), cursor.rect);
    return true;
}

} // namespace

HBITMAP OutputToHBITMAP(const RawDesc& raw, CCscHelper* pCscHelper, const void* pOwner, const SnapshotCursor* pCursor)
{
    const COperationTrace trace = TraceOwner{pOwner, "CRenderObjectBaseImp"}("OutputToHBITMAP");
    CGdiSurface output;
    if (!CreateSurface(trace, output, SizeOf(raw.region), "") || !DrawFrame(trace, {pCscHelper, pOwner}, raw, output))
        return nullptr;
    if (pCursor && !DrawCursor(trace, *pCursor, output))
        return nullptr;

    GdiFlush();
    return output.Detach();
}

} // namespace vantu
