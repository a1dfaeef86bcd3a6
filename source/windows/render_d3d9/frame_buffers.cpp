/*
 * Gets ready the buffers a frame passes through and copies its pixels in. Prepare comes first and
 * sets up the source, either textures for shaders or a surface for the fixed pipeline, then Raw2
 * and the DCC targets where they are wanted. Fill then loads the picture and marks the upscaled
 * luma as outdated. What Prepare leaves in place steers the compositor, which picks its path by
 * whether Raw2 exists.
 */
#include "windows/render_d3d9/frame_buffers.h"

#include <string>

namespace vantu {
namespace {

constexpr DccMarkArt kDccMark{{
    "..................",
    "..oooO..Oooo.Oooo.",
    "..o...o.o....o....",
    "..o...o.o....o....",
    "..o...o.o....o....",
    "..ooooO.Oooo.Oooo.",
    "..................",
    "oooooooooooooooooo",
}};

} // namespace

bool CD3d9FrameBuffers::Prepare(const RawDesc& raw, bool bCursor, bool& bCreated)
{
    const bool bProgrammable = m_pipeline.bProgrammable;
    if (!(bProgrammable ? m_frameTextures.Prepare(raw, m_options.bKeepRaw2, bCreated)
                        : m_frameSurface.Prepare(raw, bCreated)))
        return false;
    if (!bProgrammable)
        return PrepareRaw2(raw, bCursor, m_trace("PrepareRawBuffer_Fixed"),
                           m_trace("PrepareRawBuffer_Fixed").QualifiedName().c_str());

    // Comes after m_frameTextures.Prepare has accepted the frame, since the layout is dereferenced
    // without a test.
    const char* szLayout = NamesOf(*FrameLayoutOf(raw.type)).szPrepare;
    const COperationTrace trace = m_trace("PrepareRawBuffer_Programmable_", szLayout);
    const std::string strOperation = trace.QualifiedName();
    // Raw2 and DCC come after the textures, because PrepareDcc takes its size from them.
    return (PrepareRaw2(raw, bCursor, trace, strOperation.c_str()) && PrepareDcc(raw, trace, strOperation.c_str())) ||
           m_trace("PrepareRawBuffer_Programmable").Error(", PrepareRawBuffer_Programmable_%s failed!", szLayout);
}

// Packed 4:2:2 cannot be filtered, so it is always converted at its own size first.
bool CD3d9FrameBuffers::PrepareRaw2(const RawDesc& raw, bool bCursor, const COperationTrace& trace,
                                    const char* szOperation)
{
    // The mere existence of the custom shader demands Raw2, whatever mode the scene asks for,
    // because DrawRaw2 chooses the mode for each frame.
    const bool bNeeded = !m_pipeline.bProgrammable || m_options.bKeepRaw2 || bCursor ||
                         m_pipeline.shaders[D3d9Shader::kCustomBlt] ||
                         FrameLayoutOf(raw.type) == FrameLayout::kYUV422Packed;
    if (!bNeeded) {
        // Has to be released, not just left alone: a leftover Raw2 would send the compositor down
        // the Raw2 path.
        m_raw2.Free(szOperation);
        return true;
    }
    const VantuSize size =
        CalcTextureSize(GetEvenSize(raw.region, raw.type).size, m_device.Caps(), m_options.bKeepRaw2);
    return trace.SubStep(m_raw2.PrepareRaw2Buffer(m_device, size, m_options.bKeepRaw2, m_trace), "PrepareRaw2Buffer");
}

// The targets take 24 bytes a pixel, so frames that are too large ever to be upscaled get none.
bool CD3d9FrameBuffers::PrepareDcc(const RawDesc& raw, const COperationTrace& trace, const char* szOperation)
{
    // At 24 bytes a pixel, targets for 1280x720 take about 22 MB, so they are dropped as soon as
    // the option, layout or size rules them out.
    if (!m_options.bDCC || FrameLayoutOf(raw.type) != FrameLayout::kYUV420Planar ||
        !IsSmallEnoughForDcc(SizeOf(raw.region))) {
        m_dcc.FreeTargets(szOperation);
        return true;
    }

    const VantuSize size = m_frameTextures.TextureSize();
    if (m_dcc.HasTargets()) {
        const VantuSize old = m_dcc.LumaSize();
        // Targets of the right size are kept, which spares a new allocation on each Prepare. Any
        // other size frees them before new ones are made.
        if (old == size)
            return true;
        trace.Info(", dcc texture size change! (%d,%d)->(%d,%d).", old.width, old.height, size.width, size.height);
        m_dcc.FreeTargets(szOperation);
    }
    // These problems are traced as warnings, yet the false result makes Prepare fail.
    if (!m_device.HasDynamicTextures() || !m_dcc.PrepareMark(m_device, kDccMark, trace, kTraceWarning) ||
        !m_dcc.CreateTargets(m_device, size, trace, kTraceWarning))
        return false;
    const VantuSize held = GetEvenSize(raw.region, raw.type).size;
    trace.Info(", DCC Surface is created! width = %d,height = %d.", held.width, held.height);
    return true;
}

bool CD3d9FrameBuffers::Fill(const CPictureCopier& copier, const RawDesc& raw, std::span<const VantuRect> dirty)
{
    if (!(m_pipeline.bProgrammable ? m_frameTextures.Fill(copier, raw, dirty)
                                   : m_frameSurface.Fill(copier, raw, dirty)))
        return false;
    // Without this, DrawFrameDirectly could pair the new chroma with the upscaled luma of the
    // previous picture.
    m_dcc.Invalidate();
    return true;
}

// Frees the buffers of both pipelines, whichever is in use, so Prepare must run again before the
// next Fill.
void CD3d9FrameBuffers::Free()
{
    constexpr const char* kOperation = "Vantu::CRenderObject_Direct3D9::FreeRawBuffer";
    m_frameSurface.Free(kOperation);
    m_frameTextures.Free(kOperation);
    m_dcc.Free(kOperation);
    m_raw2.Free(kOperation);
}

} // namespace vantu
