// Which controller a camera gets.
#include "capture/control/ptzf_kubi.h"
#include "capture/control/ptzf_unit_models.h"
#include "capture/device/device_path.h"
#include "vantu/video_capturer.h"

namespace vantu {
namespace {

template <class Controller>
CPTZFControllor* New()
{
    return new (std::nothrow) Controller;
}

struct Model
{
    uint16_t usVendor;
    std::optional<uint16_t> usProduct; // none for all the vendor's other products
    CPTZFControllor* (*create)();
};

// The first row that matches holds.
constexpr Model kModels[] = {
    {0x046D, 0x0837, New<CPTZFControllor_vid_046d_pid_0837>}, {0x046D, 0x3530, New<CPTZFControllor_vid_046d_pid_3530>},
    {0x046D, 0x0853, New<CPTZFControllor_vid_046d_pid_0853>}, {0x046D, 0x0858, New<CPTZFControllor_vid_046d_pid_0853>},
    {0x046D, 0x085F, New<CPTZFControllor_vid_046d_pid_0853>}, {0x046D, std::nullopt, New<CPTZFControllor_vid_046d>},
    {0x2574, 0x0900, New<CPTZFControllor_vid_2574_pid_0900>}, {0x2574, 0x0910, New<CPTZFControllor_vid_2574_pid_0910>},
    {0x2574, 0x0901, New<CPTZFControllor_vid_2574_pid_0910>}, {0x2574, 0x0930, New<CPTZFControllor_vid_2574_pid_0910>},
    {0x04B4, 0x00FA, New<CPTZFControllor_vid_04b4_pid_00fa>}, {0x0AC8, 0x3530, New<CPTZFControllor_vid_046d_pid_3530>},
    {0x04DA, 0x2456, New<CPTZFControllor_vid_04da_pid_2456>}, {0x04DA, 0x2468, New<CPTZFControllor_vid_04da_pid_2456>},
    {0x04DA, 0x2469, New<CPTZFControllor_vid_04da_pid_2456>}, {0x25C1, std::nullopt, New<CPTZFControllor_vid_25c1>},
    {0x2B93, std::nullopt, New<CPTZFControllor_vid_2b93>},
};

std::optional<UsbId> UsbIdOf(IKvUnknown* pCamera)
{
    const auto pCapturer = Query<IVideoCapturer>(pCamera);
    RefPtr<IVideoCapDevice> pDevice;
    uint32_t ulVendor = 0;
    uint32_t ulProduct = 0;
    if (!pCapturer || Failed(pCapturer->GetCurrentCapDevice(pDevice.Put())) ||
        Failed(pDevice->GetUsbVidPid(&ulVendor, &ulProduct)))
        return std::nullopt;
    return UsbId{static_cast<uint16_t>(ulVendor), static_cast<uint16_t>(ulProduct)};
}

} // namespace

CPTZFControllor* CPTZFControllor::Create(IKvUnknown* pCamera)
{
    const CallSite site(nullptr, "CPTZFControllor", "Create");
    if (Query<IKUBIControl>(pCamera)) {
        site.Info("CPTZFControllorKUBI");
        return New<CPTZFControllorKUBI>();
    }
    const std::optional<UsbId> id = UsbIdOf(pCamera);
    if (!id)
        return New<CPTZFControllorStandard>();

    for (const Model& model : kModels) {
        if (model.usVendor != id->usVendor || model.usProduct.value_or(id->usProduct) != id->usProduct)
            continue;
        if (model.usProduct)
            site.Info("CPTZFControllor_vid_%04hx_pid_%04hx", id->usVendor, id->usProduct);
        else
            site.Info("CPTZFControllor_vid_%04hx", id->usVendor);
        return model.create();
    }
    site.Info("standard %04hx %04hx", id->usVendor, id->usProduct);
    return New<CPTZFControllorStandard>();
}

} // namespace vantu
