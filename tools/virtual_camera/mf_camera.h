// The Media Foundation side of a virtual camera: a device source behind the system's own source reader.
#pragma once

#include <mfapi.h>
#include <mfidl.h>

#include <memory>

#include "core/os/windows/com_ptr.h"
#include "virtual_camera/camera_model.h"

namespace vantu {

struct MfFormat
{
    GUID subtype;
    uint32_t ulWidth;
    uint32_t ulHeight;
    // In thousandths of a picture per second. The type itself has the highest.
    uint32_t ulMinRate = 30'000;
    uint32_t ulMaxRate = 30'000;
    std::optional<int32_t> lStride = {};
    uint32_t ulRateDenominator = 1000; // of the type's rate alone

    ComPtr<IMFMediaType> MediaType() const;
};

// The answer to one request for a sample.
struct MfReply
{
    enum class Kind
    {
        kPlain,
        k2DBuffer,
        kTwoBuffers,
        kGap,
        kError,
        kEndOfStream,
        kLate, // a plain picture, sent a moment after the request has returned
    };

    Kind kind = Kind::kPlain;
    std::vector<uint8_t> bytes = {};
    uint32_t ulRowBytes = 0; // of a 2D buffer, whose rows are then padded; 0 for one unpadded row
};

struct MfCameraModel
{
    // Gives the name, the controls and, under the video-camera class, the path.
    std::shared_ptr<CameraModel> pCamera = std::make_shared<CameraModel>();
    std::vector<MfFormat> formats; // the first is the default
    // Requests are counted from 0 at every start.
    std::function<MfReply(uint32_t ulRequest)> reply;
    // The system's media-type handler, or ours, which supports its own types alone and may offer its current type as
    // the closest match to any other.
    enum class Handler
    {
        kSystem,
        kExact,
        kClosestMatch,
    };
    Handler handler = Handler::kSystem;

    std::atomic<int> nOpenSources = 0; // activated and not yet shut down
};

// Media Foundation lists the camera for as long as this lives, in this process only and in place of the machine's own.
class CVirtualMfCamera
{
public:
    explicit CVirtualMfCamera(std::shared_ptr<MfCameraModel> pModel);
    CVirtualMfCamera(const CVirtualMfCamera&) = delete;
    CVirtualMfCamera& operator=(const CVirtualMfCamera&) = delete;
    ~CVirtualMfCamera();

private:
    const std::shared_ptr<MfCameraModel> m_pModel;
};

ComPtr<IMFMediaSource> MakeMfSource(std::shared_ptr<MfCameraModel> pModel);

} // namespace vantu
