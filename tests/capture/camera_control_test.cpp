/*
 * Checks the controls that a capturer offers for its camera: movement and focus, raw extension
 * units, and the presets or zoom of certain models. A test describes the camera in its
 * CameraModel, opens it and drives it through the interfaces it queries. It then reads the model
 * to see what reached the camera. PlugModel sets up a camera with a given vendor, product and
 * extension unit, and MakeController must follow it to open that camera.
 */
#include "vantu/camera_control.h"

#include <bit>

#include "capture/camera_fixture.h"

namespace vantu {
namespace {

constexpr KvIid k046dUnit("FFE52D21-8030-4E2C-82D9-F587D00540BD");
constexpr KvIid k2574Unit("366966CB-266E-47A0-8451-96ECF60330D6");
constexpr KvIid k2b93Unit("6131BC65-3AE8-4ABB-A027-72977A0C9EFC");

class CameraControlTest : public CameraTest
{
protected:
    CameraModel& PlugModel(uint16_t usVendor, uint16_t usProduct, const KvIid& unit)
    {
        // The controller was made from the capturer of the previous camera, so it goes before
        // PlugOnly removes both.
        m_pController.Reset();
        CameraModel& model = PlugOnly();
        model.strDevicePath = UsbDevicePath(usVendor, usProduct);
        // One plain control is there whatever the unit, so a controller can be made even for a
        // camera whose extension unit does not fit.
        model.controls[CameraControl_Pan] = {-10, 10, 2, 0, 4};
        // Both are 16-byte identifiers; bit_cast would not compile if their sizes differed.
        model.extensionUnit = std::bit_cast<GUID>(unit);
        return model;
    }

    bool MakeController()
    {
        // The first failure stops the chain, so no controller is made from a capturer that did not
        // open.
        return Open(Device()) == kOk && m_content.CreatePTZFControllor(m_pCapturer.Get(), m_pController.Put()) == kOk;
    }

    RefPtr<IPTZFControllor> m_pController;
};

TEST_F(CameraControlTest, ACapturerOffersTheControlsThatItsCameraHas)
{
    CameraModel& model = Plug();
    ASSERT_EQ(Open(Device()), kOk);
    // A camera without controls lacks the interfaces altogether, rather than having calls that
    // fail.
    EXPECT_FALSE(Query<IVideoCameraPTZF>(m_pCapturer) || Query<IVideoCameraXU>(m_pCapturer));
    EXPECT_EQ(m_content.CreatePTZFControllor(m_pCapturer.Get(), m_pController.Put()), kFailed);

    // The current value of each control is its own number, so a read shows which property was
    // asked: focus must return 6.
    for (const long lProperty : {0, 1, 3, 6, 10, 11, 13})
        model.controls[lProperty] = {-10, 20, 2, 5, lProperty};
    // Opened again, because the capturer above was made before the camera had these controls.
    ASSERT_EQ(Open(Device()), kOk);
    const auto pControls = Query<IVideoCameraPTZF>(m_pCapturer);
    EXPECT_EQ(Query<IVideoCapturer>(pControls), m_pCapturer);
    std::array<int32_t, 5> read{};
    EXPECT_EQ(pControls->VideoCameraPTZFGet(kPTZFFocus, &read[0]), kOk);
    EXPECT_EQ(pControls->VideoCameraPTZFGetRange(kPTZFZoom, &read[1], &read[2], &read[3], &read[4]), kOk);
    EXPECT_EQ(read, (std::array{6, -10, 20, 2, 5}));

    // The arguments 0 and 9 are invalid and 8 fails, which leaves 1 to 7: seven successes for the
    // seven writes expected below.
    for (uint32_t ulProperty = 0; ulProperty <= 9; ++ulProperty)
        EXPECT_EQ(pControls->VideoCameraPTZFSet(ulProperty, -1), ulProperty % 9 == 0 ? kInvalidArgument
                                                                 : ulProperty == 8   ? kFailed
                                                                                     : kOk);
    // The writes to 10, 11 and 13 carry the extra bit 0x10 in their flags; the other four have 2
    // alone.
    EXPECT_EQ(model.controlWrites,
              (std::vector<ControlWrite>{
                  {0, -1, 2}, {1, -1, 2}, {3, -1, 2}, {6, -1, 2}, {10, -1, 0x12}, {11, -1, 0x12}, {13, -1, 0x12}}));
}

TEST_F(CameraControlTest, FindsAnExtensionUnitAndRefusesShortAnswers)
{
    PlugModel(1, 1, k046dUnit).extensionValues[5] = {1, 2};
    ASSERT_EQ(Open(Device()), kOk);
    const auto pUnits = Query<IVideoCameraXU>(m_pCapturer);
    uint32_t ulNode = 0;
    // Three bytes for an answer of two: the last one must still be 0 at the end, which shows that
    // nothing was written past the answer.
    Bytes value(3);
    EXPECT_EQ(pUnits->VideoCameraXURequireUnitId(&k2574Unit, &ulNode), kNothingDone);
    EXPECT_EQ(pUnits->VideoCameraXURequireUnitId(&k046dUnit, &ulNode), kOk);
    // Asking for more bytes than the camera gives is a failure, not a partial success; the same
    // call with 2 works.
    EXPECT_EQ(pUnits->VideoCameraXUGetProperty(&k046dUnit, ulNode, 5, value.data(), 3), kFailed);
    EXPECT_EQ(pUnits->VideoCameraXUGetProperty(&k046dUnit, ulNode, 5, value.data(), 2), kOk);
    EXPECT_EQ(value, (Bytes{1, 2, 0}));
}

TEST_F(CameraControlTest, EachModelKeepsItsPresetsInItsOwnWay)
{
    // Each row gives the models of one vendor, the number of presets, and the bytes expected under
    // the selector after storing and after recalling preset 3.
    const struct
    {
        uint16_t usVendor;
        std::vector<uint16_t> products;
        KvIid unit;
        uint32_t ulCount;
        ULONG ulSelector;
        Bytes setThird;
        Bytes gotoThird;
    } cases[] = {
        {0x046D, {0x0853, 0x0858, 0x085F}, k046dUnit, 8, 2, {7, 0, 0, 0}, {15, 0, 0, 0}},
        {0x2574, {0x0910, 0x0901, 0x0930}, k2574Unit, 100, 18, {0, 3, 0}, {1, 3, 0}},
        {0x2B93, {0x0042}, k2b93Unit, 9, 16, {3, 1}, {3, 0}},
    };
    for (const auto& c : cases) {
        for (const uint16_t usProduct : c.products) {
            SCOPED_TRACE(usProduct);
            CameraModel& model = PlugModel(c.usVendor, usProduct, c.unit);
            ASSERT_TRUE(MakeController());
            const auto pPresets = Query<IPTZFFeaturePreset>(m_pController);
            uint32_t ulCount = 0;
            pPresets->GetPresetCount(&ulCount);
            EXPECT_EQ(ulCount, c.ulCount);
            EXPECT_EQ(pPresets->SetPreset(3), kOk);
            EXPECT_EQ(model.extensionValues[c.ulSelector], c.setThird);
            EXPECT_EQ(pPresets->GotoPreset(3), kOk);
            // Presets are numbered from 0, so the count itself is one too many. The check after it
            // finds the bytes of preset 3 still there, so the refused call wrote nothing.
            EXPECT_EQ(pPresets->GotoPreset(ulCount), kFailed);
            EXPECT_EQ(model.extensionValues[c.ulSelector], c.gotoThird);
            EXPECT_FALSE(Query<IPTZFFeatureIntelligentZoom>(m_pController));
        }
    }
}

TEST_F(CameraControlTest, AnIntelligentZoomTakesThePlaceOfPresets)
{
    // Same vendor and unit as the last row of the preset table, but another product: this one has
    // zoom in place of presets.
    CameraModel& model = PlugModel(0x2B93, 1, k2b93Unit);
    model.extensionValues[2] = {1};
    ASSERT_TRUE(MakeController());
    EXPECT_FALSE(Query<IPTZFFeaturePreset>(m_pController));
    auto pZoom = Query<IPTZFFeatureIntelligentZoom>(m_pController);
    bool bAnswer = false;
    // Reading fails until a value has been set; the set stores 1 under selector 3, and the same
    // read then succeeds.
    EXPECT_EQ(pZoom->GetIntelligentZoom(&bAnswer), kFailed);
    EXPECT_EQ(pZoom->SetIntelligentZoom(true), kOk);
    EXPECT_EQ(model.extensionValues[3], Bytes{1});
    EXPECT_TRUE(pZoom->GetIntelligentZoom(&bAnswer) == kOk && bAnswer);
    // This pointer would keep the old controller alive after PlugModel has let go of its own.
    pZoom.Reset();

    // The right vendor and product with a foreign unit give neither feature, though the controller
    // itself can still be made.
    PlugModel(0x2B93, 1, k046dUnit);
    ASSERT_TRUE(MakeController());
    EXPECT_FALSE(Query<IPTZFFeaturePreset>(m_pController) || Query<IPTZFFeatureIntelligentZoom>(m_pController));
}

} // namespace
} // namespace vantu
