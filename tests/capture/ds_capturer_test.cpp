/*
 * Checks the DirectShow capturer from the camera's buffers to the frames that arrive. Most tests
 * plug a virtual camera, start the capturer with Run, push a picture with Send and compare bytes,
 * format and memory address with what the camera wrote. Equal addresses show that no copy was
 * made. Others build a filter graph by hand around the sample grabber, or call its allocator
 * directly, for cases that the virtual camera does not bring about. Faults planted in the camera
 * show that errors and crashes in its code do not bring down the engine.
 */
#include <set>
#include <thread>

#include "capture/camera_fixture.h"
#include "capture/test_jpeg.h"
#include "core/frames/pixel_layout.h"
#include "virtual_camera/camera_filter.h"
#include "windows/dscapture/base/base_pin.h"
#include "windows/dscapture/filters/filter_factory.h"
#include "windows/dscapture/filters/filter_interfaces.h"
#include "windows/dscapture/filters/grabber_allocator.h"

namespace vantu {
namespace {

// YUY2 takes two bytes for a pixel, so a picture has 6144.
constexpr size_t kPictureSize = 64 * 48 * 2; // of the fixture's usual camera

class DsCapturerTest : public CameraTest
{
protected:
    bool Run(std::optional<VideoFormat> format = {})
    {
        // Start comes after Open has connected the collector, so the first picture already has
        // somewhere to go.
        return Open(Device(), format) == kOk && m_pCapturer->Start() == kOk;
    }

    // What arrives for one picture.
    std::optional<FrameContent> Send(CameraModel& model, const Bytes& picture)
    {
        // The camera must see success even for a picture that is dropped; a drop shows only in the
        // empty result.
        EXPECT_EQ(model.Send(picture, &m_pWritten), S_OK);
        const auto received = m_pFrames->Take();
        // Exactly one frame counts. None, or more than one, gives an empty result. There is no
        // wait, so the frame must have arrived by the time the camera's call returns.
        return received.size() == 1 ? std::optional(FrameContent(received[0].pFrame)) : std::nullopt;
    }

    const uint8_t* m_pWritten = nullptr;
};

TEST_F(DsCapturerTest, EverySubtypeArrivesInTheMemoryThatTheCameraWrote)
{
    // For RGB a positive height means that the bottom row comes first, hence the flipped type, and
    // a negative one means top row first. The YUV types have no such difference.
    const std::tuple<GUID, LONG, VideoType> cases[] = {
        {MEDIASUBTYPE_RGB24, 48, vtBGR24VFlip}, {MEDIASUBTYPE_RGB24, -48, vtBGR24}, {kSubtypeI420, 48, vtI420},
        {MEDIASUBTYPE_IYUV, 48, vtI420},        {MEDIASUBTYPE_YV12, 48, vtYV12},    {MEDIASUBTYPE_YUY2, 48, vtYUY2},
        {MEDIASUBTYPE_UYVY, 48, vtUYVY},        {MEDIASUBTYPE_NV12, 48, vtNV12}};
    for (const auto& [subtype, lHeight, videotype] : cases) {
        for (const bool bAskForIt : {true, false}) {
            SCOPED_TRACE(testing::Message() << videotype << (bAskForIt ? " asked for" : " by default"));
            // Rows of 62 24-bit pixels need padding.
            const VideoFormat format{videotype, 62, 48};
            // The time per frame is in units of 100 ns: 400'000 is 40 ms, so 25 frames a second.
            // The last field changes the kind of format header, so both kinds are covered, one
            // with each way of choosing the format.
            CameraModel& model = PlugOnly({{subtype, 62, lHeight, 400'000, !bAskForIt}});
            ASSERT_TRUE(Run(bAskForIt ? std::optional(format) : std::nullopt)) << m_log.Errors();
            EXPECT_EQ(Output(), std::pair(format, 25.0F));

            // A 24-bit row of 62 pixels has 186 bytes and is padded to 188, so the size must come
            // from the format and not from width times height.
            const Bytes picture = Pattern(static_cast<size_t>(PictureSize(format)));
            const auto frame = Send(model, picture);
            ASSERT_TRUE(frame);
            EXPECT_TRUE(frame->bytes == picture);
            EXPECT_EQ(frame->format, format);
            // The camera wrote straight into the engine's frame.
            EXPECT_EQ(frame->pData, m_pWritten);
            // One byte too few is enough for a picture to be dropped, and so is an empty one.
            EXPECT_FALSE(Send(model, Pattern(picture.size() - 1)));
            EXPECT_FALSE(Send(model, {}));
        }
    }
}

TEST_F(DsCapturerTest, AHeldFrameIsNeverWrittenAgain)
{
    CameraModel& model = Plug();
    // The camera asks for aligned buffers with room in front of the data, which the engine's
    // frames must provide without disturbing the picture.
    model.lBufferAlignment = 16;
    model.lBufferPrefix = 40;
    ASSERT_TRUE(Run());
    // Nothing is taken in between, so the collector holds all ten frames and none may be used
    // again for a later picture.
    for (size_t number = 0; number < 10; ++number)
        model.Send(Pattern(kPictureSize, number));
    // The frames must outlive the capturer, so they are read after it has gone.
    m_pCapturer.Reset();
    ASSERT_EQ(m_pFrames->Count(), 10U);
    for (size_t number = 0; const auto& received : m_pFrames->Take())
        EXPECT_TRUE(FrameContent(received.pFrame).bytes == Pattern(kPictureSize, number++));
}

TEST_F(DsCapturerTest, ACameraWithBuffersOfItsOwnCostsOneCopy)
{
    for (const bool bByChoice : {true, false}) {
        CameraModel& model = PlugOnly();
        // Two ways to the same end: the camera insists on its own allocator, or it needs an
        // alignment that the engine's frames cannot give.
        model.bOwnAllocator = bByChoice;
        model.lBufferAlignment = bByChoice ? 1 : 256; // more than engine frames have
        ASSERT_TRUE(Run()) << m_log.Errors();
        const auto frame = Send(model, Pattern(kPictureSize));
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->bytes == Pattern(kPictureSize));
        // Another address means that the picture was copied out of the camera's buffer.
        EXPECT_NE(frame->pData, m_pWritten);
    }
    // One line for each of the two passes.
    EXPECT_EQ(m_log.Count("our allocator is not used."), 2U);
}

TEST_F(DsCapturerTest, MjpgArrivesAsI420AndABadPictureIsSkipped)
{
    for (const bool bAskForIt : {true, false}) {
        // The second pass gives no time per frame and uses the other format header. A width of 340
        // is no multiple of 16, so the last JPEG blocks reach past the picture's edge.
        CameraModel& model = PlugOnly({{MEDIASUBTYPE_MJPG, 340, 48, bAskForIt ? kDefaultTimePerFrame : 0, bAskForIt}});
        ASSERT_TRUE(Run(bAskForIt ? std::optional(VideoFormat{vtMJPG, 340, 48}) : std::nullopt)) << m_log.Errors();
        EXPECT_EQ(Output().first, (VideoFormat{vtI420, 340, 48}));
        for (const int nSubsampling : {TJSAMP_420, TJSAMP_422, TJSAMP_444}) {
            // Bytes that are no JPEG, and then a sound JPEG of the wrong size, must both be
            // skipped without harm to the good picture that follows.
            EXPECT_FALSE(Send(model, Pattern(500)));
            EXPECT_FALSE(Send(model, MakeJpeg(64, 48, nSubsampling)));
            const Bytes jpeg = MakeJpeg(340, 48, nSubsampling);
            const auto frame = Send(model, jpeg);
            EXPECT_TRUE(frame && frame->bytes == ReferenceI420(jpeg)) << nSubsampling;
        }
    }
    EXPECT_FALSE(m_log.Has("grab path 2."));
}

// The first picture of a new format carries it.
TEST_F(DsCapturerTest, FollowsAFormatChangeInMidStream)
{
    // A capturer that was asked for a format refuses the change and keeps its own; one that chose
    // for itself follows the camera.
    for (const bool bAskForASize : {false, true}) {
        SCOPED_TRACE(bAskForASize);
        CameraModel& model = PlugOnly({{MEDIASUBTYPE_YUY2, 64, 48}, {MEDIASUBTYPE_YUY2, 32, 24}});
        const CMediaType smaller = model.formats[1].type;
        ASSERT_TRUE(Run(bAskForASize ? std::optional(VideoFormat{vtYUY2, 64, 48}) : std::nullopt));
        ASSERT_TRUE(Send(model, Pattern(kPictureSize)));

        const Bytes picture = Pattern(32 * 24 * 2, 1);
        // The new type travels with this one picture. The refusal goes back to the camera as an
        // error, so Send of the fixture, which expects success, cannot be used.
        EXPECT_EQ(model.Send(picture, nullptr, &smaller), bAskForASize ? VFW_E_INVALIDMEDIATYPE : S_OK);
        const auto received = m_pFrames->Take();
        ASSERT_EQ(received.size(), bAskForASize ? 0U : 1U);
        const VideoFormat now = bAskForASize ? VideoFormat{vtYUY2, 64, 48} : VideoFormat{vtYUY2, 32, 24};
        EXPECT_EQ(Output().first, now);
        if (!bAskForASize) {
            EXPECT_TRUE(FrameContent(received[0].pFrame).bytes == picture);
            EXPECT_EQ(FrameContent(received[0].pFrame).format, now);
        }
        // Sent without a type, in whichever format holds now: 64 by 48 after a refusal, 32 by 24
        // after a change.
        const auto next = Send(model, Pattern(PictureSize(now), 2));
        EXPECT_TRUE(next && next->format == now) << "the type stays";
    }
}

// A renderer that takes samples only in buffers of its own.
class CInsistingRendererPin final : public CBaseInputPin
{
public:
    explicit CInsistingRendererPin(CBaseFilter& filter) : CBaseInputPin(filter, L"In") {}

    // Compares the proposed allocator with the pin's own and refuses any other, so the filter
    // before it has to deliver in this pin's buffers.
    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override
    {
        ComPtr<IMemAllocator> pOwn;
        GetAllocator(pOwn.Put());
        return pAllocator == pOwn.Get() ? CBaseInputPin::NotifyAllocator(pAllocator, bReadOnly) : E_FAIL;
    }

    std::vector<std::pair<const uint8_t*, Bytes>> received; // on the streaming thread, while it runs

private:
    bool AcceptsMediaType(const AM_MEDIA_TYPE&) override { return true; }
    HRESULT ProcessSample(IMediaSample* pSample) override
    {
        BYTE* pData = nullptr;
        pSample->GetPointer(&pData);
        // The bytes are copied, because the buffer may be used again once this call returns. The
        // address is kept for comparison alone.
        received.emplace_back(pData, Bytes(pData, pData + pSample->GetActualDataLength()));
        return S_OK;
    }
};

class CInsistingRenderer final : public CBaseFilter
{
public:
    CInsistingRenderer() : CBaseFilter(GUID_NULL) {}

    CInsistingRendererPin input{*this};
};

IPin* PinOf(IBaseFilter* pFilter, const wchar_t* szName)
{
    ComPtr<IPin> pPin;
    pFilter->FindPin(szName, pPin.Put());
    return pPin.Get(); // the filter holds it
}

// The grabber copies into the renderer's buffers, and still hands the camera's own frame to its callback.
TEST_F(DsCapturerTest, TheGrabberCopiesForARendererWithBuffersOfItsOwn)
{
    RefPtr<IVideoFrameAllocator> pFrames;
    ASSERT_EQ(m_content.CreateVideoFrameAllocator(4, pFrames.Put()), kOk);
    const auto pModel = std::make_shared<CameraModel>();
    pModel->formats = {{MEDIASUBTYPE_YUY2, 64, 48}};
    ComPtr<IGraphBuilder> pGraph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(pGraph.Put())), S_OK);
    const ComPtr<IBaseFilter> pCamera = MakeCameraFilter(pModel);
    const auto pRenderer = MakeComObject<CInsistingRenderer>();
    ComPtr<IBaseFilter> pGrabberFilter;
    ASSERT_EQ(pGraph->AddFilter(pCamera.Get(), L"Camera"), S_OK);
    ASSERT_EQ(CFilterFactory::AddQuonVideoSampleGrabberFilter(pGraph.Get(), pGrabberFilter.Put()), S_OK);
    ASSERT_EQ(pGraph->AddFilter(pRenderer.Get(), L"Renderer"), S_OK);
    const auto pGrabber = ComQuery<IQuonVideoSampleGrabber>(pGrabberFilter.Get());
    std::vector<GrabbedSampleInfo::Path> paths;
    // Set before the pins are connected, since connecting is when filters agree on an allocator.
    pGrabber->SetFrameAllocator(pFrames.Get());
    // The callback has no captures, so the list to fill reaches it through the context pointer
    // given as the second argument.
    pGrabber->SetCallback(
        [](const GrabbedSampleInfo* pSample) {
            static_cast<std::vector<GrabbedSampleInfo::Path>*>(pSample->pContext)->push_back(pSample->path);
        },
        &paths);
    ASSERT_EQ(pGraph->ConnectDirect(PinOf(pCamera.Get(), L"Capture"), PinOf(pGrabberFilter.Get(), L"Input"), nullptr),
              S_OK);
    ASSERT_EQ(pGraph->ConnectDirect(PinOf(pGrabberFilter.Get(), L"Output"), PinOf(pRenderer.Get(), L"In"), nullptr),
              S_OK);
    const auto pControl = ComQuery<IMediaControl>(pGraph.Get());
    ASSERT_EQ(pControl->Run(), S_OK);

    const uint8_t* pWritten = nullptr;
    for (size_t number = 0; number < 3; ++number)
        EXPECT_EQ(pModel->Send(Pattern(kPictureSize, number), &pWritten), S_OK);
    // The renderer's list is filled on the streaming thread, so the graph must stop before the
    // list is read.
    pControl->Stop();
    // Between camera and grabber the engine's allocator is in use, although the renderer refuses
    // it; the copy happens on the far side alone.
    EXPECT_TRUE(m_log.Has("our allocator is used."));
    EXPECT_EQ(paths, std::vector(3, GrabbedSampleInfo::Path::kEngineFrame));
    ASSERT_EQ(pRenderer->input.received.size(), 3U);
    for (size_t number = 0; const auto& [pData, bytes] : pRenderer->input.received) {
        EXPECT_TRUE(bytes == Pattern(kPictureSize, number++));
        // The renderer's data must lie elsewhere than the last picture that the camera wrote.
        EXPECT_NE(pData, pWritten);
    }
    pGraph->RemoveFilter(pCamera.Get());
    pGraph->RemoveFilter(pGrabberFilter.Get());
    pGraph->RemoveFilter(pRenderer.Get());
}

TEST_F(DsCapturerTest, InterlacedAndUnknownTypesCannotBeConnected)
{
    CameraModel& model = Plug({{MEDIASUBTYPE_YUY2, 64, 48, kDefaultTimePerFrame, true},
                               {MEDIASUBTYPE_MJPG, 64, 48, kDefaultTimePerFrame, true}});
    // The cast needs the longer header, which the last field of both formats above asks for.
    for (CameraFormat& format : model.formats)
        reinterpret_cast<VIDEOINFOHEADER2*>(format.type.pbFormat)->dwInterlaceFlags = AMINTERLACE_IsInterlaced;
    // Added after the loop, so that the loop's cast touches just the two types made for it.
    model.formats.emplace_back(FourCcSubtype("ABCD"), 64, 48);
    EXPECT_EQ(Open(Device()), kFailed);
    EXPECT_TRUE(m_log.Has("SafeRenderStream SrcFilter -> Grabber -> Renderer failed."));
}

TEST_F(DsCapturerTest, MarksFramesWithTheModesAndTheRateOfTheMoment)
{
    // The camera gives no time per frame, yet at the end a frame must carry a rate close to 30.
    CameraModel& model = Plug({{MEDIASUBTYPE_YUY2, 64, 48, 0}});
    ASSERT_TRUE(Run());
    // In 64 by 48, 16 to 9 fits as 64 by 36 with 6 rows left above and below, while 4 to 3 takes
    // the whole. The unknown modes 7 and 4 give an empty region and no rotation.
    const std::tuple<int32_t, int32_t, VideoRegion, uint32_t> cases[] = {
        {kCropping16To9, kRotationMode270, {0, 6, 64, 36}, 270},
        {kCropping4To3, kRotationMode90, {0, 0, 64, 48}, 90},
        {7, 4, {}, 0}};
    for (const auto& [nCropping, nRotation, region, ulDegrees] : cases) {
        int32_t nMode = 0;
        // Modes are changed while the camera runs and must show on the very next frame, without a
        // new start.
        Query<IVideoCapCropping>(m_pCapturer)->SetCroppingMode(nCropping);
        Query<IVideoCapRotation>(m_pCapturer)->SetRotationMode(nRotation);
        Query<IVideoCapRotation>(m_pCapturer)->GetRotationMode(&nMode);
        // Even the unknown rotation 4 is stored and read back; it just has no effect on the frame.
        EXPECT_EQ(nMode, nRotation);
        const auto frame = Send(model, Pattern(kPictureSize));
        EXPECT_EQ(frame->region, region);
        EXPECT_EQ(frame->ulRotation, ulDegrees);
    }
    model.Send(Pattern(kPictureSize));
    EXPECT_NEAR(m_pFrames->Take().at(0).extra.fFrameRate, 30, 0.001);
}

TEST_F(DsCapturerTest, AHundredStartsAndStopsUseTheSameFewFrames)
{
    CameraModel& model = Plug();
    // With a painter the camera makes pictures by itself, so the loop waits for a frame rather
    // than sending one.
    model.painter = ScenePainter(0);
    ASSERT_EQ(Open(Device()), kOk);
    // Stopping a capturer that was never started counts as success.
    EXPECT_EQ(m_pCapturer->Stop(), kOk);
    std::set<uint8_t*> buffers;
    size_t mostHeld = 0;
    for (int nCycle = 0; nCycle < 100; ++nCycle) {
        ASSERT_EQ(m_pCapturer->Start(), kOk);
        ASSERT_TRUE(m_pFrames->WaitFor(1));
        // Stopped before counting, so that no frame arrives between Count and Take.
        ASSERT_EQ(m_pCapturer->Stop(), kOk);
        mostHeld = std::max(mostHeld, m_pFrames->Count());
        for (const auto& received : m_pFrames->Take())
            buffers.insert(FrameContent(received.pFrame).pData);
    }
    // A hundred cycles bring at least a hundred frames, but their addresses must be few: if at
    // most 2 were held at once, no more than 5 may occur. Frames lost at each stop would push the
    // number up.
    EXPECT_LE(buffers.size(), mostHeld + 3);
}

TEST_F(DsCapturerTest, ACameraThatFailsToRunCanBeTriedAgain)
{
    CameraModel& model = Plug();
    model.fault = CameraFault::kFailToRun;
    ASSERT_EQ(Open(Device()), kOk);
    EXPECT_EQ(m_pCapturer->Start(), kFailed);
    // The same capturer is used again, so the failed start must have left it in a state from which
    // it can run.
    model.fault = CameraFault::kNone;
    EXPECT_EQ(m_pCapturer->Start(), kOk);
    EXPECT_TRUE(Send(model, Pattern(kPictureSize)));
}

TEST_F(DsCapturerTest, ACrashInTheCamerasCodeIsTracedAndSurvived)
{
    // Each row plants a crash in one stage and names the trace and the result of Open expected.
    // The last one strikes during release, so Open itself succeeds.
    const std::tuple<CameraFault, const char*, KvResult> cases[] = {
        {CameraFault::kCrashInBind, "CDSVideoCapDevice::GenerateBaseFilter() SafeBindToObject() occur an exception!",
         kFailed},
        {CameraFault::kCrashInJoinGraph, "CDSVideoCapturer::Init() SafeAddFilter() occur an exception!", kFailed},
        {CameraFault::kCrashInConnect, "CDSVideoCapturer::Init() SafeRenderStream() occur an exception!", kFailed},
        {CameraFault::kCrashInRelease, "Vantu::CDSVideoCapturer::Uninit() SafeRelease() occur an exception!", kOk}};
    for (const auto& [fault, szTrace, result] : cases) {
        PlugOnly().fault = fault;
        EXPECT_EQ(Open(Device()), result);
        // Released before the log is read, because the crash of the last row happens only now.
        m_pCapturer.Reset();
        EXPECT_TRUE(m_log.Has(szTrace)) << szTrace;
    }
    // After four crashes in the same process, a sound camera must work as usual.
    CameraModel& model = PlugOnly();
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Send(model, Pattern(kPictureSize)));
}

TEST_F(DsCapturerTest, OffersTheRoutableVideoInputsOfACrossbar)
{
    CameraModel& model = Plug();
    ASSERT_EQ(Open(Device()), kOk);
    EXPECT_FALSE(Query<IVideoCrossBar>(m_pCapturer));

    // The input marked false and the audio input must not be offered, while 99, a type without a
    // name, must be. Three inputs remain, numbered 0 to 2.
    model.crossbarInputs = {{PhysConn_Video_Tuner, false},
                            {PhysConn_Video_Composite},
                            {PhysConn_Audio_Line},
                            {PhysConn_Video_SVideo},
                            {99}};
    ASSERT_EQ(Open(Device()), kOk);
    const auto pCrossBar = Query<IVideoCrossBar>(m_pCapturer);
    ASSERT_TRUE(pCrossBar) << m_log.Errors();
    std::string strNames;
    char szName[MAX_PATH];
    // The length is set again for each call, since the call receives its address and may have
    // changed it.
    for (uint32_t ulIndex = 0, ulLength = MAX_PATH; pCrossBar->GetCrossBarInput(ulIndex, szName, &ulLength) == kOk;
         ++ulIndex, ulLength = MAX_PATH)
        strNames += std::string(szName) + ",";
    EXPECT_EQ(strNames, "Video Composite,S-Video,Unknown Type,");
    uint32_t ulLength = MAX_PATH;
    EXPECT_EQ(pCrossBar->GetCrossBarOutput(1, szName, &ulLength), kFailed);
    EXPECT_EQ(pCrossBar->GetCrossBarOutput(0, szName, &ulLength), kOk);
    EXPECT_STREQ(szName, "Video Decoder");

    std::pair<uint32_t, uint32_t> route{9, 9};
    // Nothing is routed yet, so there is no answer to give.
    EXPECT_EQ(pCrossBar->GetCrossBarConnectedTo(&route.first, &route.second), kNothingDone);
    // One past the last of the three inputs offered, though the camera has five.
    EXPECT_EQ(pCrossBar->ConnectCrossBar(3, 0), kFailed);
    EXPECT_EQ(pCrossBar->ConnectCrossBar(1, 0), kOk);
    EXPECT_EQ(pCrossBar->GetCrossBarConnectedTo(&route.first, &route.second), kOk);
    // Numbers count the offered inputs: S-Video is 1 here, although it stands fourth in the model.
    EXPECT_EQ(route, std::pair(1U, 0U));
}

// The calls that real camera drivers make and the virtual camera does not.
TEST_F(DsCapturerTest, TheGrabbersAllocatorKeepsTheRulesOfItsKind)
{
    RefPtr<IVideoFrameAllocator> pFrames;
    m_content.CreateVideoFrameAllocator(16, pFrames.Put());
    const auto pAllocator = MakeComObject<CGrabberMediaSampleAllocator>(pFrames);
    ALLOCATOR_PROPERTIES actual{};
    // Takes the request by value, so that each call below can write it in place and still pass an
    // address.
    const auto set = [&](ALLOCATOR_PROPERTIES request) { return pAllocator->SetProperties(&request, &actual); };
    pAllocator->SetUBSize(1000);
    // There is nothing to allocate before a size has been agreed.
    EXPECT_EQ(pAllocator->Commit(), VFW_E_SIZENOTSET);
    EXPECT_EQ(set({1, 100, 0, 0}), VFW_E_BADALIGN);
    EXPECT_EQ(set({1, 100, 32, 0}), VFW_E_BADALIGN);
    EXPECT_EQ(set({1, 5000, 8, 3}), S_OK);
    // The 1000 set above replaces the 5000 requested. The 5 bytes more make buffer and prefix
    // together a multiple of the alignment: 1005 + 3 = 1008 = 126 * 8.
    EXPECT_EQ(actual.cbBuffer, 1005);

    ComPtr<IMediaSample> pSample;
    ComPtr<IMediaSample> pSecond;
    ASSERT_EQ(pAllocator->Commit(), S_OK);
    ASSERT_EQ(pAllocator->GetBuffer(pSample.Put(), nullptr, nullptr, 0), S_OK);
    // The only buffer is out, so a caller who will not wait is turned away at once.
    EXPECT_EQ(pAllocator->GetBuffer(pSecond.Put(), nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
    EXPECT_EQ(set({1, 100, 1, 0}), VFW_E_ALREADY_COMMITTED);

    const auto pDetailed = ComQuery<IMediaSample2>(pSample);
    AM_SAMPLE2_PROPERTIES properties{};
    auto* pRecord = reinterpret_cast<BYTE*>(&properties);
    ASSERT_EQ(pDetailed->GetProperties(sizeof(properties), pRecord), S_OK);
    // Written through the newer interface and read through the older one, which must agree.
    properties.lActual = 77;
    EXPECT_EQ(pDetailed->SetProperties(sizeof(properties), pRecord), S_OK);
    EXPECT_EQ(pSample->GetActualDataLength(), 77);
    // The length may be changed but the buffer may not: a moved address is refused.
    ++properties.pbBuffer;
    EXPECT_EQ(pDetailed->SetProperties(sizeof(properties), pRecord), E_INVALIDARG);

    // With the only buffer out, this call blocks until Decommit. If the thread starts late and
    // asks after Decommit, it gets the same error, so the order of the two does not matter.
    std::thread waiter(
        [&] { EXPECT_EQ(pAllocator->GetBuffer(pSecond.Put(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED); });
    pAllocator->Decommit();
    waiter.join();
    // pSample still holds its buffer, so the sizes cannot change even after Decommit.
    EXPECT_EQ(set({1, 100, 1, 0}), VFW_E_BUFFERS_OUTSTANDING);
}

} // namespace
} // namespace vantu
