#pragma once

#include <memory>

#include "virtual_camera/camera_model.h"
#include "windows/dscapture/base/com_object.h"

namespace vantu {

// The DirectShow capture filter of a virtual camera.
ComPtr<IBaseFilter> MakeCameraFilter(std::shared_ptr<CameraModel> pModel);

} // namespace vantu
