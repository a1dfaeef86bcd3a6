// A camera for programs that have none. It exists only inside the process that makes it, where DirectShow lists it in
// place of the machine's cameras; nothing is written to the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vantu {

struct CameraModel;

struct VirtualCameraSettings
{
    std::wstring strName = L"Test Scene Camera";
    // Which scene of test_scene.h it plays. Picture numbers count from 0 at every start.
    uint32_t ulScene = 0;
    // The size it has when none is asked for. It also offers the usual sizes from 160x90 to 1920x1080, each in YUY2,
    // I420 and NV12 at 5 to 60 (by default 30) pictures a second.
    uint32_t ulWidth = 640;
    uint32_t ulHeight = 360;
    // A Y4M clip to play in a loop instead of the scene; its size is then the only one.
    std::string strClipPath = {};
};

// Plugged in for as long as it lives. Make and destroy it in the COM apartment that lists the cameras; a thread that
// has none joins the multithreaded one, as GContent::Init does.
class CVirtualCamera
{
public:
    // Like a usual webcam it has an extension unit and a zoom control, though zooming does not change its picture.
    // Null when the clip cannot be read.
    static std::unique_ptr<CVirtualCamera> Plug(const VirtualCameraSettings& settings = {});

    // A camera that behaves as the model says (camera_model.h).
    explicit CVirtualCamera(std::shared_ptr<CameraModel> pModel);
    CVirtualCamera(const CVirtualCamera&) = delete;
    CVirtualCamera& operator=(const CVirtualCamera&) = delete;
    ~CVirtualCamera();

    const std::shared_ptr<CameraModel>& Model() const { return m_pModel; }

    // Tells the process's device notifiers that the camera has come or gone, as Windows would.
    void Announce(bool bArrived) const;

private:
    const std::shared_ptr<CameraModel> m_pModel;
};

} // namespace vantu
