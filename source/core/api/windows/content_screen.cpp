#include "core/api/content.h"
#include "sharing/capturer/as_capturer.h"
#include "sharing/view/as_view.h"

namespace vantu {

KvResult CContent::CreateASCapturer(bool bFlag, IASCapturerObserver_RealTime* pObserver, IASCapturer** ppCapturer)
{
    return CASCapturer::CreateInstance(bFlag, pObserver, ppCapturer);
}

KvResult CContent::CreateASView(WindowHandle hWndParent, IASViewObserver* pObserver, IASView** ppView)
{
    return CASView::CreateInstance(hWndParent, pObserver, ppView);
}

} // namespace vantu
