#include <thread>

#include "capture/camera_fixture.h"
#include "virtual_camera/camera_filter.h"
#include "virtual_camera/function_redirect.h"

namespace vantu {
namespace {

using DsDeviceTest = CameraTest;

constexpr GUID kVendorSubtype = FourCcSubtype("ABCD");

TEST_F(DsDeviceTest, TheSystemsOwnEnumeratorGivesAMakerEvenWithoutCameras)
{
    RefPtr<IVideoCapDeviceMaker> pMaker;
    RefPtr<IVideoCapDevice> pDevice;
    uint32_t ulCount = 99;
    ASSERT_EQ(m_content.CreateVideoCapDeviceMaker(pMaker.Put()), kOk);
    EXPECT_EQ(pMaker->GetDeviceNumber(&ulCount), kOk);
    EXPECT_EQ(pMaker->GetDevice(ulCount, pDevice.Put()), kFailed);
    EXPECT_FALSE(m_log.Has("try ds failed!"));
}

class CFilterClass final : public CComObject<CComRoot, IClassFactory>
{
public:
    explicit CFilterClass(std::shared_ptr<CameraModel> pModel) : m_pModel(std::move(pModel)) {}
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** ppObject) override
    {
        return MakeCameraFilter(m_pModel)->QueryInterface(iid, ppObject);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    const std::shared_ptr<CameraModel> m_pModel;
};

TEST_F(DsDeviceTest, ACameraInTheRegistryWorksThroughTheSystemsMonikers)
{
    if (!getenv("WINEPREFIX"))
        GTEST_SKIP() << "only in a registry that is thrown away";
    constexpr wchar_t kClassText[] = L"{5D1F6C0A-7B0E-4C59-9B7C-2B6B1F0E9A11}";
    const std::wstring strKey = std::wstring(LR"(CLSID\{860BB310-5D01-11D0-BD3B-00A0C911CE86}\Instance\)") + kClassText;
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {L"CLSID", kClassText}, {L"FriendlyName", L"Registered"}, {L"DevicePath", UsbDevicePath(1, 2)}};
    for (const auto& [szName, strValue] : values)
        RegSetKeyValueW(HKEY_CLASSES_ROOT, strKey.c_str(), szName, REG_SZ, strValue.c_str(),
                        static_cast<DWORD>(2 * strValue.size() + 2));
    const auto pModel = std::make_shared<CameraModel>();
    pModel->formats = {{MEDIASUBTYPE_YUY2, 64, 48}};
    CLSID classId{};
    DWORD dwRegistration = 0;
    CLSIDFromString(kClassText, &classId);
    CoRegisterClassObject(classId, MakeComObject<CFilterClass>(pModel).Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &dwRegistration);

    const RefPtr<IVideoCapDevice> pDevice = Device();
    EXPECT_TRUE(pDevice && Name(pDevice) == "Registered" && Open(pDevice, VideoFormat{vtYUY2, 64, 48}) == kOk &&
                m_pCapturer->Start() == kOk)
        << m_log.Errors();
    pModel->Send(Pattern(64 * 48 * 2));
    EXPECT_EQ(m_pFrames->Count(), 1U);

    CoRevokeClassObject(dwRegistration);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, strKey.c_str());
}

TEST_F(DsDeviceTest, ListsCamerasByRankWithoutTheRefusedOnes)
{
    const auto plug = [&](const wchar_t* szName, std::optional<std::wstring> strPath) -> CameraModel& {
        CameraModel& model = Plug();
        model.strName = szName;
        model.strDevicePath = std::move(strPath);
        return model;
    };
    plug(L"Software", L"");
    plug(L"Integrated Camera", UsbDevicePath(1, 1));
    plug(L"Bridge (VFW)", UsbDevicePath(1, 2));
    plug(L"Cam\u00E9ra", UsbDevicePath(1, 3));
    plug(L"Refused", {}).strDisplayName =
        LR"(@device:sw:{860bb310-5d01-11d0-bd3b-00a0c911ce86}\{80FDF9B1-32FD-457b-8BE7-D367F3854959})";
    plug(L"Preferred", UsbDevicePath(0x046D, 4));
    plug(L"Second", UsbDevicePath(1, 5));

    std::string strNames;
    for (uint32_t ulIndex = 0; const RefPtr<IVideoCapDevice> pDevice = Device(ulIndex); ++ulIndex)
        strNames += Name(pDevice) + ",";
    EXPECT_EQ(strNames, "Preferred,Cam\xC3\xA9ra,Second,Integrated Camera,Software,");
}

TEST_F(DsDeviceTest, KnowsItsNamesAndItsPath)
{
    Plug().strDevicePath = UsbDevicePath(0x2B93, 0x0002);
    Plug().strDevicePath.reset();
    const RefPtr<IVideoCapDevice> pDevice = Device();
    char szText[MAX_PATH];
    uint32_t ulLength = 0;
    EXPECT_EQ(pDevice->GetReadableName(nullptr, &ulLength), kOk);
    EXPECT_EQ(ulLength, sizeof("Camera"));
    pDevice->GetReadableName(szText, &--ulLength);
    EXPECT_EQ(ulLength, 0U);

    uint32_t ulProduct = 0;
    uint32_t ulLevel = 0;
    EXPECT_EQ(pDevice->GetUsbVidPid(nullptr, &ulProduct), kOk);
    EXPECT_EQ(pDevice->GetCameraLevel(&ulLevel), kOk);
    EXPECT_EQ(std::pair(ulProduct, ulLevel), std::pair(2U, 3U));
    EXPECT_EQ(pDevice->IsItMe(UsbDevicePath(0x2B93, 2).c_str()), kOk);
    EXPECT_EQ(pDevice->IsItMe(CharUpperW(UsbDevicePath(0x2B93, 2, kVideoClass).data())), kOk);
    EXPECT_EQ(pDevice->IsItMe(UsbDevicePath(0x2B93, 2, kVideoCameraClass).c_str()), kNothingDone);
    EXPECT_EQ(pDevice->IsItMe(UsbDevicePath(0x2B93, 1, kVideoClass).c_str()), kNothingDone);
    EXPECT_EQ(pDevice->IsItMe(nullptr), kInvalidArgument);

    ulLength = sizeof(szText);
    EXPECT_EQ(Device(1)->GetUniqueString(szText, &ulLength), kOk);
    EXPECT_TRUE(std::string_view(szText).starts_with("@device:sw:"));
    EXPECT_EQ(Device(1)->GetUsbVidPid(nullptr, nullptr), kFailed);
}

TEST_F(DsDeviceTest, TurnsMediaTypesIntoCapabilities)
{
    CameraModel& model = Plug({
        CameraFormat(MEDIASUBTYPE_YUY2, 640, 480).WithSizesUpTo({1920, 1080}, 8).WithIntervals(400'000, INT64_MAX),
        CameraFormat(MEDIASUBTYPE_IYUV, 150, 100).WithSizesUpTo({165, 130}, 20),
        {MEDIASUBTYPE_RGB24, 32, -24, 0},
        {MEDIASUBTYPE_MJPG, 32, 24, 666'666, true},
        {MEDIASUBTYPE_MJPG, 32, 24, 666'667},
        {kVendorSubtype, 32, 24},
    });
    EXPECT_EQ(Capabilities(Device()), "3:640x480@1-25 3:1920x1080@1-25 3:704x576@1-25 3:1280x720@1-25 "
                                      "1:150x100@30-30 1:165x130@30-30 1:170x120@30-30 1:170x100@30-30 "
                                      "5:32x24@30-30 13:32x24@15-15 0:32x24@30-30");

    // In these three cases the ranges are not read.
    constexpr char kPlainTypes[] = "3:640x480@30-30 1:150x100@30-30 5:32x24@30-30 13:32x24@15-15 0:32x24@30-30";
    model.bDigitalVideo = true;
    EXPECT_EQ(Capabilities(Device()), kPlainTypes);
    model.bDigitalVideo = false;
    model.nCapsRecordSize = 52;
    EXPECT_EQ(Capabilities(Device()), kPlainTypes);
    model.nCapsRecordSize = 128;
    model.strDevicePath.reset();
    EXPECT_EQ(Capabilities(Device()), kPlainTypes);
}

TEST_F(DsDeviceTest, SetsTheTypeWhoseRateComesNearest)
{
    CameraModel& model = Plug({
        CameraFormat(MEDIASUBTYPE_YUY2, 64, 48).WithIntervals(1'000'000, 2'000'000),
        CameraFormat(MEDIASUBTYPE_YUY2, 32, 24, 400'000, true)
            .WithSizesUpTo({160, 120}, 8)
            .WithIntervals(400'000, 1'000'000),
    });
    const std::tuple<float, REFERENCE_TIME, GUID> cases[] = {
        {30, 400'000, FORMAT_VideoInfo2},      {15, 666'667, FORMAT_VideoInfo2}, {10, 1'000'000, FORMAT_VideoInfo},
        {1e-30F, 2'000'000, FORMAT_VideoInfo}, {0, 400'000, FORMAT_VideoInfo2},  {-1, 400'000, FORMAT_VideoInfo2}};
    for (const auto& [fRate, interval, formatType] : cases) {
        ASSERT_EQ(Open(Device(), VideoFormat{vtYUY2, 64, 48}, fRate), kOk);
        EXPECT_EQ(VideoHeaderOf(*model.formatSet)->timePerFrame, interval) << fRate;
        EXPECT_TRUE(model.formatSet->formattype == formatType) << fRate;
        EXPECT_EQ(model.formatSet->lSampleSize, 64U * 48 * 2);
    }

    // The camera could give this size, but it is not listed.
    EXPECT_EQ(Open(Device(), VideoFormat{vtYUY2, 80, 48}), kFailed);
    EXPECT_TRUE(m_log.Has("QueryBastMatchedMediaType() invalid format!"));
    EXPECT_EQ(Open(Device(), VideoFormat{vtBGRA, 64, 48}), kFailed);
    EXPECT_TRUE(m_log.Has("unsupported fmt->vt = 10."));

    model.formatSet.reset();
    model.strDevicePath.reset();
    EXPECT_EQ(Open(Device(), VideoFormat{vtYUY2, 64, 48}), kOk);
    EXPECT_FALSE(model.formatSet) << "a software device keeps its format";
}

TEST_F(DsDeviceTest, AskedForAnyTypeItPrefersTheUncommonOnes)
{
    Plug({{MEDIASUBTYPE_YUY2, 64, 48}, {MEDIASUBTYPE_NV12, 64, 48}, {kVendorSubtype, 64, 48}});
    ASSERT_EQ(Open(Device(), VideoFormat{vtNone, 64, 48}), kOk);
    EXPECT_EQ(Output().first.videotype, vtNV12);
}

TEST_F(DsDeviceTest, SpecialDevicesHaveTheirListThinnedAndOpenAtItsFirstEntry)
{
    const std::wstring strTablet =
        LR"(\\?\DISPLAY#int3470#4&12e90977&0&uid13424#{e5323777-f976-4f5b-9b55-b94699c46e44}\)";
    const struct
    {
        std::wstring strPath;
        const char* szSizes;
        VideoFormat opened;
        const wchar_t* szName = L"Camera";
    } cases[] = {
        {LR"(\\?\pci#ven_1131&dev_7160&subsys_12abf50a&rev_03#6&18ce0a54&0&000800e1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\{6f814be9-9af6-43cf-9249-c0340100021c})",
         "11:1920x1080@30-30",
         {vtNV12, 1920, 1080}},
        {UsbDevicePath(0x04B4, 0x00F9), "13:1280x720@30-30 11:1920x1080@30-30", {vtI420, 1280, 720}},
        {UsbDevicePath(0x03B4, 0x02F9), "13:1280x720@30-30 11:1920x1080@30-30", {vtI420, 1280, 720}},
        {UsbDevicePath(0x095D, 0x9101),
         "13:1280x720@30-30",
         {vtI420, 1280, 720},
         L"polycom CX5000 Active Speaker Video"},
        {UsbDevicePath(0x04F2, 0xB169), "3:640x480@30-30 11:1920x1080@30-30", {vtYUY2, 640, 480}},
        {strTablet + L"{649de5b5-df74-4c87-a104-168e88f607dc}",
         "3:640x480@30-30 11:1920x1080@30-30",
         {vtYUY2, 640, 480}},
        {UsbDevicePath(0x1778, 0x0208), "13:1280x720@30-30 3:640x480@30-30 11:1920x1080@30-30", {vtI420, 1280, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        CameraModel& model = PlugOnly({{MEDIASUBTYPE_MJPG, 640, 480},
                                       {MEDIASUBTYPE_MJPG, 1280, 720},
                                       {MEDIASUBTYPE_YUY2, 640, 480},
                                       {MEDIASUBTYPE_NV12, 1920, 1080}});
        model.strDevicePath = c.strPath;
        model.strName = c.szName;
        EXPECT_EQ(Capabilities(Device()), c.szSizes);
        ASSERT_EQ(Open(Device()), kOk);
        EXPECT_EQ(Output().first, c.opened);
    }
}

TEST_F(DsDeviceTest, WorksFromAThreadOfAnotherApartment)
{
    CameraModel& model = Plug();
    const RefPtr<IVideoCapDevice> pDevice = Device();
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        EXPECT_TRUE(Open(pDevice, VideoFormat{vtYUY2, 64, 48}) == kOk && m_pCapturer->Start() == kOk) << m_log.Errors();
        model.Send(Pattern(64 * 48 * 2));
        m_pCapturer.Reset();
        CoUninitialize();
    }).join();
    EXPECT_EQ(m_pFrames->Count(), 1U);
}

std::tuple<HWND, std::wstring, ULONG> g_shown;

HRESULT WINAPI RecordPropertyFrame(HWND hOwner, UINT, UINT, LPCOLESTR szCaption, ULONG, IUnknown**, ULONG ulPages,
                                   CLSID*, LCID, DWORD, void*)
{
    g_shown = {hOwner, szCaption, ulPages};
    return E_ABORT;
}

TEST_F(DsDeviceTest, ShowsThePropertyPagesThatTheFilterHas)
{
    const CFunctionRedirect redirect(L"oleaut32.dll", "OleCreatePropertyFrame", RecordPropertyFrame);
    CameraModel& model = Plug();
    EXPECT_EQ(Device()->CanShowProperties(), 0U);
    EXPECT_EQ(Device()->ShowProperties("x", 0, nullptr), kFailed);
    model.bPropertyPages = true;
    EXPECT_EQ(Device()->CanShowProperties(), 1U);
    EXPECT_EQ(Device()->ShowProperties("R\xC3\xA9glages", 0, GetDesktopWindow()), kOk);
    EXPECT_EQ(g_shown, std::tuple(GetDesktopWindow(), std::wstring(L"R\u00E9glages"), 1UL));
}

} // namespace
} // namespace vantu
