#include "core/api/content.h"

#include "render/video_renderer.h"

namespace vantu {

KvResult CContent::CreateVideoRenderer(WindowHandle hWnd, IVideoRenderer** ppRenderer)
{
    return CVideoRenderer::CreateInstance(hWnd, ppRenderer);
}

KvResult CContent::CreateVideoWallRenderer(WindowHandle, const VantuRect*, IVideoWallRenderer**)
{
    return kNotImplemented;
}

} // namespace vantu
