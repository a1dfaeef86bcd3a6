#include "core/api/content.h"

#include "render/video_renderer.h"
#include "render/wall/video_wall_renderer.h"

namespace vantu {

KvResult CContent::CreateVideoRenderer(WindowHandle hWnd, IVideoRenderer** ppRenderer)
{
    return CVideoRenderer::CreateInstance(hWnd, ppRenderer);
}

KvResult CContent::CreateVideoWallRenderer(WindowHandle hWnd, const VantuRect* pArea, IVideoWallRenderer** ppWall)
{
    return CVideoWallRenderer::CreateInstance(hWnd, pArea, ppWall);
}

} // namespace vantu
