#include "virtual_camera/virtual_camera.h"

#include "test_scene/test_scene.h"
#include "virtual_camera/device_enumerator.h"
#include "virtual_camera/hot_plug.h"

#include <algorithm>
#include <mutex>

namespace vantu {
namespace {

constexpr SIZE kUsualSizes[] = {{1920, 1080}, {1280, 720}, {960, 540}, {640, 480}, {640, 360},
                                {320, 240},   {320, 180},  {160, 120}, {160, 90}};
constexpr REFERENCE_TIME kShortestInterval = kTimeUnitsPerSecond / 60;
constexpr REFERENCE_TIME kLongestInterval = kTimeUnitsPerSecond / 5;
// No real vendor's number. Each camera gets a product number of its own.
constexpr uint16_t kVendor = 0x6666;
// Nor is this any real camera's extension unit.
constexpr GUID kExtensionUnit = {0x3F0C6A52, 0x91D4, 0x4B7E, {0xA8, 0x35, 0x6C, 0x1E, 0x70, 0xD2, 0x49, 0xBB}};
constexpr CameraControl kZoom{.lMin = 100, .lMax = 400, .lStep = 1, .lDefault = 100, .lValue = 100};

std::mutex g_lock;
CDeviceEnumeratorOverride::Cameras g_cameras;
std::optional<CDeviceEnumeratorOverride> g_enumerator;

CDeviceEnumeratorOverride::Cameras ListCameras()
{
    const std::lock_guard guard(g_lock);
    return g_cameras;
}

void ToYuy2(ScenePicture& picture, std::vector<uint8_t>& packed)
{
    packed.resize(picture.LumaSize() * 2);
    const size_t pairs = picture.ulWidth / 2;
    for (size_t y = 0; y < picture.ulHeight; ++y) {
        const uint8_t* pY = picture.Y() + y * picture.ulWidth;
        const uint8_t* pU = picture.U() + y / 2 * pairs;
        const uint8_t* pV = picture.V() + y / 2 * pairs;
        uint8_t* pOut = packed.data() + y * pairs * 4;
        for (size_t x = 0; x < pairs; ++x) {
            pOut[4 * x] = pY[2 * x];
            pOut[4 * x + 1] = pU[x];
            pOut[4 * x + 2] = pY[2 * x + 1];
            pOut[4 * x + 3] = pV[x];
        }
    }
}

void ToNv12(ScenePicture& picture, std::vector<uint8_t>& packed)
{
    packed.resize(picture.data.size());
    std::copy(picture.Y(), picture.U(), packed.data());
    uint8_t* pOut = packed.data() + picture.LumaSize();
    for (size_t sample = 0; sample < picture.LumaSize() / 4; ++sample) {
        *pOut++ = picture.U()[sample];
        *pOut++ = picture.V()[sample];
    }
}

// Each picture is drawn where the one before it was. More than one filter of a camera may play it, so it is locked.
CameraModel::Painter PainterOf(std::function<void(uint32_t ulNumber, ScenePicture&)> draw)
{
    struct Canvas
    {
        std::mutex lock;
        ScenePicture picture{0, 0};
    };
    return [draw = std::move(draw), pCanvas = std::make_shared<Canvas>()](const CMediaType& type, uint32_t ulNumber,
                                                                          std::vector<uint8_t>& bytes) {
        const BITMAPINFOHEADER& bitmap = VideoHeaderOf(type)->bitmap;
        const auto ulWidth = static_cast<uint32_t>(bitmap.biWidth);
        const auto ulHeight = static_cast<uint32_t>(bitmap.biHeight);
        const std::lock_guard guard(pCanvas->lock);
        ScenePicture& picture = pCanvas->picture;
        if (picture.ulWidth != ulWidth || picture.ulHeight != ulHeight)
            picture = ScenePicture(ulWidth, ulHeight);
        draw(ulNumber, picture);
        if (type.subtype == MEDIASUBTYPE_YUY2)
            ToYuy2(picture, bytes);
        else if (type.subtype == MEDIASUBTYPE_NV12)
            ToNv12(picture, bytes);
        else
            bytes.assign(picture.data.begin(), picture.data.end());
    };
}

void OfferSize(CameraModel& model, uint32_t ulWidth, uint32_t ulHeight)
{
    for (const GUID& subtype : {MEDIASUBTYPE_YUY2, kSubtypeI420, MEDIASUBTYPE_NV12}) {
        model.formats.emplace_back(subtype, ulWidth, ulHeight).WithIntervals(kShortestInterval, kLongestInterval);
    }
}

} // namespace

CameraModel::Painter ScenePainter(uint32_t ulScene)
{
    return PainterOf([ulScene](uint32_t ulNumber, ScenePicture& picture) { DrawScene({ulScene, ulNumber}, picture); });
}

std::unique_ptr<CVirtualCamera> CVirtualCamera::Plug(const VirtualCameraSettings& settings)
{
    static std::atomic<uint16_t> s_usProduct = 0;
    auto pModel = std::make_shared<CameraModel>();
    pModel->strName = settings.strName;
    pModel->strDevicePath = UsbDevicePath(kVendor, ++s_usProduct);
    pModel->controls[CameraControl_Zoom] = kZoom;
    pModel->extensionUnit = kExtensionUnit;

    if (settings.strClipPath.empty()) {
        OfferSize(*pModel, settings.ulWidth, settings.ulHeight);
        for (const SIZE& size : kUsualSizes)
            OfferSize(*pModel, static_cast<uint32_t>(size.cx), static_cast<uint32_t>(size.cy));
        pModel->painter = ScenePainter(settings.ulScene);
    } else {
        const std::shared_ptr<CY4mClip> pClip = CY4mClip::Open(settings.strClipPath);
        if (!pClip)
            return nullptr;
        OfferSize(*pModel, pClip->Width(), pClip->Height());
        pModel->painter =
            PainterOf([pClip](uint32_t ulNumber, ScenePicture& picture) { pClip->Read(ulNumber, picture); });
    }
    return std::make_unique<CVirtualCamera>(std::move(pModel));
}

CVirtualCamera::CVirtualCamera(std::shared_ptr<CameraModel> pModel) : m_pModel(std::move(pModel))
{
    const std::lock_guard guard(g_lock);
    g_cameras.push_back(m_pModel);
    if (!g_enumerator)
        g_enumerator.emplace(ListCameras);
}

CVirtualCamera::~CVirtualCamera()
{
    const std::lock_guard guard(g_lock);
    std::erase(g_cameras, m_pModel);
    if (g_cameras.empty())
        g_enumerator.reset();
}

void CVirtualCamera::Announce(bool bArrived) const
{
    SendDeviceChange(bArrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                     WithInterfaceClass(m_pModel->strDevicePath.value_or(L""), kVideoClass));
}

} // namespace vantu
