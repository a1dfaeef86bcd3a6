// What only sharing views ask of a render object, on good hardware and on poor.
#include "render/object/bitmap_output.h"
#include "render/render_object_factory.h"
#include "render/renderer_fixture.h"
#include "render/support/reference_filters.h"
#include "support/manual_clock.h"
#include "windows/direct3d/surface_formats.h"

namespace vantu {
namespace {

using enum RawBufferType;

// Drives a render object directly, without a renderer around it. Start() builds the object for one
// back end, and Render() feeds it frames and keeps the last one, so that a repaint of the window
// can show it again. Members are destroyed before the base class checks for live devices, so the
// object's device is gone by then.
class SharingObject : public DrawingTest
{
protected:
    // The paint function uses members of this class, while the window belongs to the base class
    // and outlives them.
    ~SharingObject() override { m_window.onPaint = nullptr; }

    // Hardware settings have to be in place before this call, since the device is made here. A
    // second call builds the new object before the old one is destroyed.
    void Start(BackEnd backEnd)
    {
        Choose(backEnd);
        m_pObject = backEnd == BackEnd::kGdi
                        ? CRenderObjectFactory::CreateGDIObject(m_window.Handle(), &m_cscHelper)
                        : CRenderObjectFactory::CreateD3DObject_AS(m_window.Handle(), &m_cscHelper);
        ASSERT_TRUE(m_pObject->UpdateRenderRegion(kWholeWindow));
        ASSERT_TRUE(MadeItsDevice());
        // A repaint passes no dirty rectangles and so relies on what the object kept of the last
        // frame. Before the first frame there is only the background.
        m_window.onPaint = [this] {
            m_source ? m_pObject->Render(m_raw, {}, &m_cursorSpace) : m_pObject->RenderBkgnd();
        };
    }

    // Without dirty rectangles, all of it has changed.
    bool Render(const Image& image, RawBufferType type, std::optional<std::vector<VantuRect>> dirty = std::nullopt,
                std::optional<VantuRect> region = std::nullopt)
    {
        // Replacing the source ends the life of the previous image, so the description is taken
        // anew in the same statement.
        m_raw = m_source.emplace(image, type).Desc();
        m_raw.region = region.value_or(m_raw.region);
        // No value means that everything changed, whereas an empty list means that nothing did.
        // The whole region is taken after the region has been replaced, as dirty rectangles count
        // from the region's corner.
        return m_pObject->Render(m_raw, dirty.value_or(std::vector{m_raw.WholeRegion()}), &m_cursorSpace);
    }

    CManualClock m_clock;
    // Declared before the object that is given its address, so that it is destroyed after it.
    CCscHelper m_cscHelper{{this, "Owner"}};
    // The coordinate space of cursor rectangles. At the size of the window they are used unscaled.
    VantuSize m_cursorSpace = kWindowSize;
    std::optional<CRawImage> m_source;
    RawDesc m_raw;
    std::unique_ptr<CRenderObject> m_pObject;
};

// One machine to run the tests on. A null function and an unknown format leave the scripted
// hardware at its defaults.
struct Hardware
{
    const char* szName;
    BackEnd backEnd;
    void (*pfnEditCaps)(D3DCAPS9&) = nullptr;
    D3DFORMAT displayFormat = D3DFMT_UNKNOWN;
};

// Poor hardware in several ways at once. With both size limits, a picture of 192 by 128 needs a
// texture of at least 256 by 256.
void WithSquareTwins(D3DCAPS9& caps)
{
    ScriptedHardware::WithPow2Textures(caps);
    ScriptedHardware::WithoutDynamicTextures(caps);
    ScriptedHardware::WithoutModel3(caps);
    caps.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
}

// Without pixel shaders the object has to take its fixed path, here with textures whose sides are
// powers of two.
void FixedWithPow2(D3DCAPS9& caps)
{
    ScriptedHardware::WithPow2Textures(caps);
    ScriptedHardware::WithoutPixelShaders(caps);
}

// The names become parts of test names, so they must be unique and free of spaces and punctuation.
// CustomBlt picks entries 2 and 3 by position: insert new ones after those.
const Hardware kHardware[] = {
    {"GDI", BackEnd::kGdi},
    {"Direct3D9Ex", BackEnd::kDirect3D9Ex},
    {"Direct3D11", BackEnd::kDirect3D11},
    {"PowerOfTwo", BackEnd::kDirect3D9Ex, ScriptedHardware::WithPow2Textures},
    {"SquareTwins", BackEnd::kDirect3D9, WithSquareTwins},
    {"Fixed", BackEnd::kDirect3D9, FixedWithPow2},
    {"SixteenBits", BackEnd::kDirect3D9, nullptr, D3DFMT_R5G6B5},
};

class OnHardware : public SharingObject, public testing::WithParamInterface<Hardware>
{
protected:
    // The capabilities go in before Start(), which creates the device from them. If Start() fails
    // fatally, GoogleTest skips the body of the test.
    void SetUp() override
    {
        if (GetParam().pfnEditCaps)
            m_direct3d.hardware.editCaps = GetParam().pfnEditCaps;
        m_direct3d.hardware.displayFormat = GetParam().displayFormat;
        Start(GetParam().backEnd);
    }

    // Hides the version of the base class. A display with 5 bits for red and blue loses the low
    // three, up to 7 per channel, hence the wider tolerance.
    testing::AssertionResult Shows(const Image& expected, int nEdge = 0) const
    {
        return DrawingTest::Shows(expected, {GetParam().displayFormat == D3DFMT_R5G6B5 ? 9 : 4, nEdge});
    }
};

TEST_P(OnHardware, EveryLayoutIsDrawnWithCleanEdgesAtAnyScale)
{
    bool bFlip = false;
    for (const RawBufferType type : {kX8R8G8B8, kR8G8B8, kI420, kYV12, kYUY2, kUYVY, kNV12, kI444}) {
        // Both sizes have the window's shape of 3 to 2. The first is enlarged about 1.9 times and
        // the second reduced about 5.6 times.
        for (const VantuSize size : {VantuSize{102, 68}, VantuSize{1074, 716}}) {
            // The mirroring alternates from frame to frame, so a picture left over from the
            // previous one cannot pass.
            const Image picture = Image::Bars(size).Mirrored(bFlip = !bFlip, false);
            ASSERT_TRUE(Render(picture, type));
            EXPECT_TRUE(Shows(picture.Scaled(kWindowSize), 4)) << int(type) << ", " << size.width;
        }
    }

    // A rotated frame that does not fill its texture.
    const Image picture = Image::Bars({132, 68});
    m_raw = m_source.emplace(picture, kI420).Desc();
    m_raw.rotation = Rotation::k90;
    // No dirty rectangles are given, yet the picture must appear: layout and size differ from the
    // frame before, so the old contents are of no use. A null cursor space is accepted too.
    ASSERT_TRUE(m_pObject->Render(m_raw, {}, nullptr));
    EXPECT_TRUE(Shows(picture.Turned(90).Scaled(kWindowSize), 6));
}

// Each layout goes through three frames: a full one, a changed one with an empty list that must
// leave the screen as it was, and the same one with two rectangles. The region starts at an odd
// position, so it also cuts through chroma samples.
TEST_P(OnHardware, OnlyDirtyRectanglesAreCopied)
{
    const VantuRect region{3, 1, kWindowSize.width, kWindowSize.height};
    const std::vector<VantuRect> dirty{{41, 31, 20, 10}, {101, 81, 500, 500}};
    const Image before = Image::GreyNoise({200, 132}), after = before.Mirrored(true, false);

    // Direct3D 11 uploads everything once anything has changed.
    Image expected = (GetParam().backEnd == BackEnd::kDirect3D11 ? after : before).Cropped(region);
    // Dirty rectangles count from the corner of the region, hence the crop to the region first.
    expected.Draw(dirty[0], after.Cropped(region).Cropped(dirty[0]));
    // The second rectangle reaches past the region and is clipped: 192 - 101 = 91 and 128 - 81 =
    // 47.
    expected.Draw({101, 81, 91, 47}, after.Cropped(region).Cropped({101, 81, 91, 47}));

    for (const RawBufferType type : {kX8R8G8B8, kI420, kYUY2, kNV12, kI444}) {
        ASSERT_TRUE(Render(before, type, std::nullopt, region));
        ASSERT_TRUE(Render(after, type, std::vector<VantuRect>{}, region));
        EXPECT_TRUE(Shows(before.Cropped(region))) << int(type);
        ASSERT_TRUE(Render(after, type, dirty, region));
        EXPECT_TRUE(Shows(expected)) << int(type);
    }
}

TEST_P(OnHardware, CursorsLeaveNoTrail)
{
    const Image desktop({194, 130}, 0x808080);
    const VantuRect region{1, 1, kWindowSize.width, kWindowSize.height};
    const Image plain(kWindowSize, 0x808080);
    // No dirty rectangles, so a cursor has to be removed without help from the frame data.
    const auto repaint = [&] { return Render(desktop, kI420, std::vector<VantuRect>{}, region); };
    // Twice the window, so cursor rectangles are halved: {100, 120, 32, 4} lands at {50, 60, 16,
    // 2}.
    m_cursorSpace = {2 * kWindowSize.width, 2 * kWindowSize.height};

    // Black, white and transparent from left to right.
    const uint8_t mask[] = {0, 0xFF, 0, 0xFF}, bits[] = {0x0F, 0, 0x0F, 0};
    const RenderCursorDesc monochrome{nullptr, 1, 16, 2, 2, 1, 1, mask, bits};
    for (const int32_t x : {50, 120}) {
        m_pObject->SetCursor(monochrome, {2 * x, 120, 32, 4});
        ASSERT_TRUE(repaint());
        // Comparing the entire window at the second position also proves that the first is clean
        // again. Fill() changes its image, hence the copy of the plain one.
        EXPECT_TRUE(Shows(Image(plain).Fill({x, 60, 4, 2}, 0).Fill({x + 4, 60, 4, 2}, 0xFFFFFF)));
    }

    const std::vector<uint32_t> translucent(12 * 12, 0x80000000 | kRed);
    // Mask rows are padded to 16 bits, so 12 pixels take 2 bytes.
    const std::vector<uint8_t> noMask(2 * 12);
    const RenderCursorDesc colour{
        nullptr, 2, 12, 12, 48, 1, 32, noMask.data(), reinterpret_cast<const uint8_t*>(translucent.data())};
    // Halved, this is {186, 40, 12, 12}, so only 6 of the 12 columns fit in the window.
    m_pObject->SetCursor(colour, {372, 80, 24, 24});
    // Painting twice shows whether the cursor is blended over a clean frame. Blending over its own
    // earlier image would make the red stronger than 128.
    ASSERT_TRUE(repaint() && repaint());
    EXPECT_TRUE(Shows(Image(plain).Draw({186, 40, 12, 12}, Image({1, 1}, kRed), 128)));

    // Scaling and clipping such a rectangle must not fail the frame.
    m_pObject->SetCursor(colour, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX});
    ASSERT_TRUE(repaint());
    m_pObject->SetCursor(colour, {0, 0, 24, 24});
    // This cursor would be visible at the corner, but an empty space gives no ratio to scale by,
    // so nothing is drawn.
    m_cursorSpace = {0, 0};
    ASSERT_TRUE(repaint());
    EXPECT_TRUE(Shows(plain));
}

// Picture edges are inclusive, so 40 to 79 is 40 pixels wide. The second picture overlaps the
// first by 20 by 10 pixels and must be blended over it, not over the background. Its opacity comes
// from its own pixels, and that of the third from the last argument, 100.
TEST_P(OnHardware, PicturesAreBlendedOverTheBackground)
{
    const CTestBitmap opaque(Image({5, 3}, kGreen)), translucent(Image({5, 3}, kRed), 32, 128);
    m_pObject->SetBackgroundColor(RGB(0x20, 0x40, 0xD0));
    m_pObject->SetPicObject(1, {opaque.Handle(), 0, 40, 30, 79, 59, 255});
    m_pObject->SetPicObject(2, {translucent.Handle(), 0, 60, 50, 99, 79, 255});
    m_pObject->SetPicObject(3, {opaque.Handle(), 0, 120, 30, 159, 59, 100});
    ASSERT_TRUE(m_pObject->RenderBkgnd());
    EXPECT_TRUE(Shows(Image(kWindowSize, kBlue)
                          .Fill({40, 30, 40, 30}, kGreen)
                          .Draw({60, 50, 40, 30}, Image({1, 1}, kRed), 128)
                          .Draw({120, 30, 40, 30}, Image({1, 1}, kGreen), 100)));
}

INSTANTIATE_TEST_SUITE_P(, OnHardware, testing::ValuesIn(kHardware),
                         [](const auto& info) { return info.param.szName; });

class CustomBlt : public OnHardware
{
protected:
    // Whether a picture of that size is timed as expensive: thirty slow frames then degrade the object.
    bool IsResampled(VantuSize size)
    {
        const Image picture = Image::GreyNoise(size);
        // The result is read from the trace, which is not cleared here: once an object has
        // degraded, each later call returns true. A case that expects true must therefore come
        // last.
        for (int i = 0; i < 30; ++i)
            Render(picture, kX8R8G8B8, std::vector<VantuRect>{});
        return m_log.Has("degraded to LOW");
    }
};

// Both sizes shrink by a factor between one and four, about 1.3 and 3.1 to 3.6. The picture has a
// border of one pixel around the region, which must not leak into the filtered edges.
TEST_P(CustomBlt, ReducesAsTheCubicDoes)
{
    m_pObject->SetBltMode(BltMode::kCustom);
    for (const VantuSize size : {VantuSize{250, 166}, VantuSize{700, 400}}) {
        const Image picture = Image::GreyNoise({size.width + 2, size.height + 2});
        const VantuRect region{1, 1, size.width, size.height};
        ASSERT_TRUE(Render(picture, kI420, std::nullopt, region));
        // Calls the base version because the one in OnHardware would allow a difference of 4.
        EXPECT_TRUE(DrawingTest::Shows(ReducedByCustomBlt(picture.Cropped(region), kWindowSize), {.nChannel = 3}));
    }
}

TEST_P(CustomBlt, IsOnlyForReductionsBetweenOneAndFourOnRequest)
{
    // The clock moves only when a frame is presented, so the measured time does not depend on the
    // machine. The object's limit for plain drawing tolerates 26, while its limit for resampling
    // does not.
    m_direct3d.Before("Present", [this] { m_clock.Advance(26); });
    m_window.Resize({16, 8});
    m_pObject->UpdateRenderRegion({0, 0, 16, 8});
    // A reduction by two would qualify, but the mode has not been requested yet.
    EXPECT_FALSE(IsResampled({32, 16}));

    m_pObject->SetBltMode(BltMode::kCustom);
    // Across, 16 to 16 is no reduction, so the factor of two downwards does not help.
    EXPECT_FALSE(IsResampled({16, 16}));
    // Exactly four on both axes is already too much. 63 / 16 is just below four, and that suffices
    // although the other axis stays at four.
    EXPECT_FALSE(IsResampled({64, 32}));
    EXPECT_TRUE(IsResampled({63, 32}));
}

INSTANTIATE_TEST_SUITE_P(, CustomBlt, testing::Values(kHardware[2], kHardware[3]),
                         [](const auto& info) { return info.param.szName; });

// The scripted driver offers one YUV surface format at a time, and the frame has to be rearranged
// into it. A full frame is followed by a dirty rectangle, so both ways of filling the surface are
// checked.
TEST_F(SharingObject, FixedPathFillsWhicheverYuvSurfaceTheDriverHas)
{
    m_direct3d.hardware.editCaps = ScriptedHardware::WithoutPixelShaders;
    Start(BackEnd::kDirect3D9);
    const std::pair<RawBufferType, D3DFORMAT> cases[] = {
        {kYV12, FourCC("I420")}, {kI420, FourCC("YV12")}, {kI420, FourCC("NV12")}, {kNV12, FourCC("NV12")},
        {kI420, FourCC("IMC1")}, {kI420, FourCC("IMC2")}, {kI444, FourCC("IMC3")}, {kYV12, FourCC("IMC4")},
        {kYUY2, FourCC("UYVY")}, {kUYVY, FourCC("YUY2")},
    };
    // Even edges keep the rectangle from cutting through a chroma sample.
    const VantuRect dirty{50, 70, 60, 30};
    bool bFlip = false;
    for (const auto& [type, fourcc] : cases) {
        m_direct3d.hardware.yuvSurfaces = {fourcc};
        // Dropping the frame buffer makes the object choose a surface again, now from the new
        // list.
        m_pObject->ClearRaw();
        m_log.Clear();
        Image picture = Image::Bars(kWindowSize).Mirrored(bFlip = !bFlip, false);
        ASSERT_TRUE(Render(picture, type));
        // Fill() changes the picture itself, so the comparison below expects the rectangle too.
        // Its colour is not grey, so exchanged chroma planes would show.
        ASSERT_TRUE(Render(picture.Fill(dirty, 0x905020), type, std::vector{dirty}));
        EXPECT_TRUE(Shows(picture)) << TextOf(fourcc).sz;
        EXPECT_TRUE(m_log.Has(std::string("(") + TextOf(fourcc).sz + "),rootfourcc"));
    }

    // 4:4:4 that would split the samples of a 4:2:0 surface is converted by the processor instead.
    m_direct3d.hardware.yuvSurfaces = {FourCC("I420")};
    const Image noise = Image::GreyNoise({193, 129});
    // Starting at (1, 1) puts pixels that share a chroma sample on the surface into different
    // pairs of the source.
    const VantuRect region{1, 1, kWindowSize.width, kWindowSize.height};
    ASSERT_TRUE(Render(noise, kI444, std::nullopt, kWholeWindow));
    ASSERT_TRUE(Render(noise, kI444, std::nullopt, region));
    EXPECT_TRUE(Shows(noise.Cropped(region)));
    EXPECT_TRUE(m_log.Has("fourcc = BI_RGB."));

    // A surface that cannot describe itself fails the frame, and is made again for the next.
    for (const RawBufferType type : {kI420, kX8R8G8B8}) {
        // Without this the existing surface would be kept instead of one being made while the
        // answer is set.
        m_pObject->ClearRaw();
        m_direct3d.Answer("GetDesc", D3DERR_INVALIDCALL);
        EXPECT_FALSE(Render(noise, type, std::nullopt, kWholeWindow)) << int(type);
        ASSERT_TRUE(Render(noise, type, std::nullopt, kWholeWindow));
        EXPECT_TRUE(Shows(noise.Cropped(kWholeWindow))) << int(type);
    }
    // One failure for each of the two layouts; the trace was last cleared before either.
    EXPECT_EQ(m_log.Count("CRenderObject_Direct3D9::PrepareRawBuffer_Fixed(), GetDesc failed! errorcode = 0x8876086c."),
              2U);
}

TEST_F(SharingObject, RefusedDynamicTexturesAndDeniedMipMapsAreDoneWithout)
{
    // The four numbers identify one adapter on which the object does without mipmaps. They are set
    // before Start(), ahead of the creation of the device.
    m_direct3d.hardware.editIdentifier = [](D3DADAPTER_IDENTIFIER9& id) {
        std::tie(id.VendorId, id.DeviceId, id.SubSysId, id.Revision) = std::tuple(0x1002, 0x68A0, 0x043A1028, 0);
    };
    Start(BackEnd::kDirect3D9Ex);
    // The first texture is made and the next is refused, so the object has to change its method
    // midway through a frame.
    m_direct3d.Pass("CreateTexture", 1);
    m_direct3d.Answer("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_TRUE(Render(Image::Bars(kWindowSize), kI420));
    EXPECT_TRUE(Shows(Image::Bars(kWindowSize), kFiltered));
    // One call for each plane of the I420 frame, as the pixels now go through textures in system
    // memory.
    EXPECT_EQ(m_direct3d.Calls("UpdateTexture"), 3U);
    EXPECT_TRUE(m_log.Has("CRenderObject_Direct3D9::PrepareRaw2Buffer() do not use mm!"));
}

// SetCursor() reports nothing; the frame that has to draw the cursor fails. Each row has 2 pixels
// of 3 bytes, hence 6.
TEST_F(SharingObject, Direct3DFailsOnACursorOfAnotherDepth)
{
    const uint8_t bits[8] = {};
    for (const BackEnd backEnd : {BackEnd::kDirect3D9Ex, BackEnd::kDirect3D11}) {
        Start(backEnd);
        m_pObject->SetCursor({nullptr, 1, 2, 1, 6, 1, 24, bits, bits}, {0, 0, 2, 1});
        EXPECT_FALSE(Render(Image({2, 2}, kRed), kX8R8G8B8));
    }
    EXPECT_EQ(m_log.Count("::CreateTexture(), unsupported BitsPixel!  BitsPixel = 24."), 2U);
}

// A driver that crashes in Release costs nothing but the trace, which names the operation that let the object go.
TEST_F(SharingObject, FaultingReleaseIsTracedAsItsOperation)
{
    // What the test does to make the object release something while the fault is armed.
    enum class Act
    {
        kRemovePicture,
        kRemoveCursor,
        kClearRaw,
        kFailSecondPlane,
        kDestroy,
    };
    // The release that faults, the act that leads to it and the operation that the trace must
    // name.
    struct Case
    {
        BackEnd backEnd;
        const char* szRelease;
        Act act;
        const char* szOperation;
        bool bFixed = false; // Without pixel shaders, on a frame surface.
    };
    using enum BackEnd;
    const Case cases[] = {
        {kDirect3D9Ex, "ReleaseTexture", Act::kRemovePicture, "CRenderObject_Direct3D9::FreePicObject"},
        {kDirect3D9Ex, "ReleaseTexture", Act::kRemoveCursor, "CRenderObject_Direct3D9::FreeCursorObject"},
        {kDirect3D9Ex, "ReleaseTexture", Act::kClearRaw, "CRenderObject_Direct3D9::FreeRawBuffer"},
        {kDirect3D9, "ReleaseSurface", Act::kClearRaw, "CRenderObject_Direct3D9::FreeRawBuffer", true},
        {kDirect3D9Ex, "ReleaseTexture", Act::kFailSecondPlane,
         "CRenderObject_Direct3D9::PrepareRawBuffer_Programmable_YUV420Planar"},
        {kDirect3D9Ex, "ReleaseShader", Act::kDestroy, "CRenderObject_Direct3D9::FreeProgrammable"},
        {kDirect3D9Ex, "ReleaseDevice", Act::kDestroy, "CRenderObject_Direct3D9Ex::UnInitD3D9Device"},
        {kDirect3D9, "ReleaseDevice", Act::kDestroy, "CRenderObject_Direct3D9::UnInitD3D9Device"},
        {kDirect3D9Ex, "ReleaseDirect3D", Act::kDestroy, "CRenderObject_Direct3D9Ex::UninitD3D9Object"},
        {kDirect3D11, "ReleaseTexture", Act::kRemovePicture, "CRenderObject_Direct3D11::FreePicObject"},
        {kDirect3D11, "ReleaseTexture", Act::kRemoveCursor, "CRenderObject_Direct3D11::FreeCursorObject"},
        {kDirect3D11, "ReleaseBuffer", Act::kClearRaw, "CRenderObject_Direct3D11::FreeRawBuffer"},
        {kDirect3D11, "ReleaseTexture", Act::kFailSecondPlane,
         "CRenderObject_Direct3D11::PrepareRawBuffer_YUV420Planar"},
        {kDirect3D11, "ReleaseShader", Act::kDestroy, "CRenderObject_Direct3D11::DestroyShaders"},
        {kDirect3D11, "ReleaseSwapChain", Act::kDestroy, "CRenderObject_Direct3D11::UnInitD3D11Device"},
    };
    const CTestBitmap bitmap(Image({5, 3}, kGreen));
    const std::vector<uint32_t> red(4 * 4, 0xFF000000 | kRed);
    const std::vector<uint8_t> noMask(2 * 4);
    const RenderCursorDesc cursor{
        nullptr, 2, 4, 4, 16, 1, 32, noMask.data(), reinterpret_cast<const uint8_t*>(red.data())};
    const Image video = Image::Bars(kWindowSize);
    for (const auto& [backEnd, szRelease, act, szOperation, bFixed] : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(backEnd) << ' ' << szRelease << ' ' << szOperation);
        // The script is shared by all cases, so the capabilities of a fixed one have to be taken
        // back for the next.
        m_direct3d.hardware.editCaps = bFixed ? ScriptedHardware::WithoutPixelShaders : nullptr;
        m_direct3d.hardware.yuvSurfaces = {FourCC("YV12")};
        Start(backEnd);
        m_pObject->SetPicObject(1, {bitmap.Handle(), 0, 40, 30, 79, 59, 255});
        m_pObject->SetCursor(cursor, {100, 20, 4, 4});
        ASSERT_TRUE(Render(video, kI420));
        // Frees the planes before the fault is armed, so that the next frame has to create them
        // again.
        if (act == Act::kFailSecondPlane)
            m_pObject->ClearRaw();
        m_log.Clear();

        // Armed only now, after the setup, so that the releases it meets are those of the act.
        m_direct3d.Fault(szRelease);
        switch (act) {
        case Act::kRemovePicture: m_pObject->RemovePicObject(1); break;
        case Act::kRemoveCursor: m_pObject->RemoveCursor(); break;
        case Act::kClearRaw: m_pObject->ClearRaw(); break;
        case Act::kFailSecondPlane:
            // The first plane succeeds and the second does not, so cleaning up releases the first
            // and meets the fault. Two refusals are needed where a refused dynamic texture is
            // tried again in another way.
            m_direct3d.Pass("CreateTexture", 1);
            m_direct3d.Answer("CreateTexture", E_OUTOFMEMORY, 2);
            EXPECT_FALSE(Render(video, kI420));
            break;
        case Act::kDestroy: m_pObject.reset(); break;
        }
        // Disarmed before the object is used again or destroyed, including any refusals that were
        // not used up.
        m_direct3d.Clear(szRelease);
        m_direct3d.Clear("CreateTexture");
        EXPECT_EQ(m_log.Count(CScriptedDirect3D::ReleaseFaultTrace(szOperation)), 1U);
        // Together with the line above, this proves that no other operation met a fault.
        EXPECT_EQ(m_log.Count(CScriptedDirect3D::kAnyReleaseFault), 1U);
        // Unless it was destroyed, the object must still draw, showing what the act did not
        // remove.
        if (m_pObject) {
            Image expected = video;
            if (act != Act::kRemovePicture)
                expected.Fill({40, 30, 40, 30}, kGreen);
            if (act != Act::kRemoveCursor)
                expected.Fill({100, 20, 4, 4}, kRed);
            ASSERT_TRUE(Render(video, kI420));
            EXPECT_TRUE(DrawingTest::Shows(expected, kFiltered));
        }
        // Destroyed within its own case, so that its traces cannot count towards the next.
        m_pObject.reset();
    }
}

// The snapshot is made from the raw picture and the cursor, without a render object. A mask of
// zeros with all bits set draws 16 white pixels.
TEST_F(SharingObject, SnapshotIncludesTheCursor)
{
    const uint8_t mask[] = {0, 0}, bits[] = {0xFF, 0xFF};
    const SnapshotCursor cursor{{nullptr, 1, 16, 1, 2, 1, 1, mask, bits}, {4, 2, 16, 1}};
    const CRawImage source(Image::Bars({30, 8}), kI444);

    const HBITMAP hBitmap = OutputToHBITMAP(source.Desc(), &m_cscHelper, this, &cursor);
    EXPECT_EQ(Difference(ImageOf(hBitmap), Image::Bars({30, 8}).Fill(cursor.rect, 0xFFFFFF), {}), "");
    // The bitmap belongs to the caller.
    DeleteObject(hBitmap);
}

} // namespace
} // namespace vantu
