// The share box as a host has it: through the DLL's GetMethod.
#include "vantu/share_box.h"

#include <gtest/gtest.h>

#include <thread>

#include "capture/message_pump.h"
#include "core/os/windows/text.h"
#include "support/loaded_engine.h"
#include "support/trace_log.h"
#include "support/wait.h"
#include "virtual_camera/camera_model.h"
#include "virtual_camera/hot_plug.h"
#include "virtual_camera/virtual_camera.h"
#include "xistream/xistream_driver.h"

namespace vantu {
namespace {

constexpr size_t kLineWords = 1920 / 2;
constexpr size_t kLines = 1080;
constexpr int kStartUpPictures = 31;
constexpr uint32_t kBlack = 0x80108010;
constexpr uint32_t kRealWord = 0x50643264; // Y 100, U 50, V 80

using States = std::vector<int>;

struct Picture
{
    explicit Picture(uint32_t ulWord, size_t paddingWords = 0)
        : pitchWords(kLineWords + paddingWords), words(pitchWords * kLines, 0xFFFFFFFF)
    {
        Paint(0, kLineWords, ulWord);
    }

    void Paint(size_t first, size_t count, uint32_t ulWord)
    {
        for (size_t y = 0; y < kLines; ++y)
            std::fill_n(&words[y * pitchWords + first], count, ulWord);
    }

    std::span<const uint8_t> Bytes() const
    {
        return {reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4};
    }

    size_t pitchWords;
    std::vector<uint32_t> words;
};

Picture ColourBars()
{
    Picture picture(0);
    for (size_t bar = 0; const uint32_t ulWord : {0x80E981E9U, 0x8ADA12DAU, 0x11BC9ABCU, 0x1AAC2BACU, 0xE64DD74DU,
                                                  0xEF3E673EU, 0x761FEF1FU, kBlack})
        picture.Paint(bar++ * kLineWords / 8, kLineWords / 8, ulWord);
    return picture;
}

class CSdkDevice final : public IXisDriver
{
public:
    CSdkDevice(XisMedium medium, uint16_t usProduct)
    {
        XIS_PlugDevice(this, medium, UsbDevicePath(0x2935, usProduct).c_str());
    }
    ~CSdkDevice() { XIS_UnplugDevice(this); }

    bool Perform(XisStep step, const int32_t* plValues, size_t count) override
    {
        if (step == XisStep::kSetFormat)
            format.assign(plValues, plValues + count);
        if (step == XisStep::kOpen || step == XisStep::kClose)
            bOpen = step == XisStep::kOpen;
        return step != refused;
    }

    void Send(const Picture& picture, int nTimes)
    {
        while (nTimes-- > 0)
            EXPECT_TRUE(XIS_DeliverData(this, picture.Bytes().data(), static_cast<int32_t>(picture.pitchWords * 4)));
    }

    std::optional<XisStep> refused;
    std::vector<int32_t> format;
    bool bOpen = false;
};

class ShareBoxTest : public testing::Test, public CaptureCardSink
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_engine.Load());
        m_log.emplace(m_engine.ConfigrateTrace);
        const auto create =
            reinterpret_cast<CreateVOPABOXASSourceFunction>(m_engine.GetMethod("CreateVOPABOXASSource"));
        ASSERT_EQ(create(this, &m_pSource), 0);
    }

    void TearDown() override
    {
        EXPECT_EQ(
            reinterpret_cast<DestroyVOPABOXASSourceFunction>(m_engine.GetMethod("DestroyVOPABOXASSource"))(m_pSource),
            0);
        EXPECT_EQ(m_log->Leaks(), "");
        EXPECT_EQ(m_engine.Content().Uninit(), kFailed) << "the cards have given their counts back";
    }

    void OnVOPABOXASSourceChange(CaptureCardState state) override
    {
        m_states.push_back(state);
        if (m_onState)
            m_onState();
    }

    void OnVideoFrame(const uint8_t* pData, uint32_t ulLength, uint32_t ulWidth, uint32_t ulHeight) override
    {
        ++m_nPictures;
        const uint32_t ulLuma = ulWidth * ulHeight;
        ASSERT_EQ(std::tuple(ulLength, ulWidth, ulHeight), std::tuple(3110400U, 1920U, 1080U));
        EXPECT_EQ((States{pData[0], pData[ulLuma / 2 + 1], pData[ulLuma - 1], pData[ulLuma], pData[ulLength - 1]}),
                  (States{100, 100, 100, 50, 80}));
    }

    void OnAudioData(const uint8_t*, uint32_t ulLength, const CaptureCardAudioFormat* pFormat,
                     uint32_t ulFormatSize) override
    {
        m_ulAudioBytes += ulLength;
        EXPECT_EQ(std::tuple(pFormat->ulSampleRate, pFormat->ulChannels, ulFormatSize), std::tuple(48000U, 2U, 12U));
    }

    States TakeStates() { return std::exchange(m_states, {}); }

    static void Announce(WPARAM event, uint16_t usVendor, uint16_t usProduct)
    {
        SendDeviceChange(event, UsbDevicePath(usVendor, usProduct, kVideoClass));
        PumpMessages();
    }

    void PlugSdkCard(uint16_t usProduct)
    {
        m_video.emplace(XisMedium::kVideo, usProduct);
        m_audio.emplace(XisMedium::kAudio, usProduct);
    }

    CameraModel& PlugDirectShowCard()
    {
        CameraModel& model = *m_directShowCard.emplace(std::make_shared<CameraModel>()).Model();
        model.strDevicePath = UsbDevicePath(0x2997, 4);
        model.formats = {{MEDIASUBTYPE_YUY2, 1920, 1080}};
        return model;
    }

    void StartBeside(uint16_t usVendor, uint16_t usProduct)
    {
        const std::string strPath = ToUtf8(UsbDevicePath(usVendor, usProduct).c_str());
        m_pSource->StartCapture(strPath.c_str(), static_cast<uint32_t>(strPath.size()));
    }

    // Another share box comes through GetMethod, finds no card beside the one named, and goes.
    void AnotherComesAndGoes(uint16_t usVendor, uint16_t usProduct)
    {
        struct : CaptureCardSink
        {
            void OnVOPABOXASSourceChange(CaptureCardState state) override { states.push_back(state); }
            void OnVideoFrame(const uint8_t*, uint32_t, uint32_t, uint32_t) override { ADD_FAILURE(); }
            void OnAudioData(const uint8_t*, uint32_t, const CaptureCardAudioFormat*, uint32_t) override
            {
                ADD_FAILURE();
            }

            States states;
        } sink;
        IVOPABOXASSource* pOther = nullptr;
        ASSERT_EQ(reinterpret_cast<CreateVOPABOXASSourceFunction>(m_engine.GetMethod("CreateVOPABOXASSource"))(&sink,
                                                                                                               &pOther),
                  0);
        const std::string strPath = ToUtf8(UsbDevicePath(usVendor, usProduct).c_str());
        pOther->StartCapture(strPath.c_str(), static_cast<uint32_t>(strPath.size()));
        EXPECT_EQ(
            reinterpret_cast<DestroyVOPABOXASSourceFunction>(m_engine.GetMethod("DestroyVOPABOXASSource"))(pOther), 0);
        EXPECT_EQ(sink.states, States{kCardMissing});
    }

    bool Captures(uint16_t usVendor, uint16_t usProduct)
    {
        const std::string strPath = ToUtf8(UsbDevicePath(usVendor, usProduct).c_str());
        return m_pSource->SameWithASSouceDevice(strPath.c_str(), static_cast<uint32_t>(strPath.size()));
    }

    CLoadedEngine m_engine;
    std::optional<CTraceLog> m_log;
    IVOPABOXASSource* m_pSource = nullptr;
    std::optional<CSdkDevice> m_video;
    std::optional<CSdkDevice> m_audio;
    std::optional<CVirtualCamera> m_directShowCard;
    States m_states;
    std::function<void()> m_onState;
    int m_nPictures = 0;
    uint32_t m_ulAudioBytes = 0;
};

TEST_F(ShareBoxTest, FollowsACardFromPluggingInThroughSignalAndColourBars)
{
    const uint8_t samples[16] = {};
    m_pSource->StartCapture(nullptr, 0);
    EXPECT_EQ(TakeStates(), States{kCardMissing});
    PlugSdkCard(2);
    Announce(DBT_DEVICEARRIVAL, 0x1234, 2);
    EXPECT_EQ(TakeStates(), States{});
    Announce(DBT_DEVICEARRIVAL, 0x2935, 2);
    EXPECT_EQ(TakeStates(), States{kCardFound});
    EXPECT_EQ(m_video->format, (States{3, 1920, 1080, 330000}));
    EXPECT_EQ(m_audio->format, (States{48000, 2, 1920, 10}));

    const Picture real(kRealWord, 16);
    m_video->Send(real, kStartUpPictures + 9);
    EXPECT_TRUE(XIS_DeliverData(&*m_audio, samples, 16));
    EXPECT_EQ(TakeStates(), States{});
    m_video->Send(real, 1);
    EXPECT_TRUE(XIS_DeliverData(&*m_audio, samples, 8));
    EXPECT_TRUE(XIS_DeliverData(&*m_video, samples, 3836));
    EXPECT_EQ(TakeStates(), States{kCardSignalPresent});
    EXPECT_EQ(std::pair(m_nPictures, m_ulAudioBytes), std::pair(1, 8U));

    // An engine of the host's and another share box come and go, and the pictures must not notice.
    m_engine.Content().Init();
    m_engine.Content().Uninit();
    AnotherComesAndGoes(0x2935, 2);
    m_video->Send(real, 1);
    m_video->Send(ColourBars(), 18);
    EXPECT_EQ(TakeStates(), States{});
    m_video->Send(ColourBars(), 1);
    EXPECT_EQ(TakeStates(), States{kCardNoSignal});
    EXPECT_EQ(m_nPictures, 2);

    m_pSource->StopCapture();
    EXPECT_FALSE(m_video->bOpen || m_audio->bOpen);
    EXPECT_EQ(m_log->Errors(), "");
}

TEST_F(ShareBoxTest, TheFirstModelShowsBlackAndItTakesHalfAWindowToGainTheSignal)
{
    PlugSdkCard(1);
    m_pSource->StartCapture(nullptr, 0);
    // Zeros add no bits to those of the lines above.
    Picture black(kBlack, 16);
    std::fill_n(&black.words[black.pitchWords], kLineWords, 0);
    const Picture real(kRealWord);
    m_video->Send(black, kStartUpPictures + 6);
    m_video->Send(real, 4 + 5);
    EXPECT_EQ(TakeStates(), States{kCardFound});
    m_video->Send(black, 5);
    m_pSource->StopCapture();
    EXPECT_EQ(TakeStates(), (States{kCardSignalPresent, kCardNoSignal}));
    EXPECT_EQ(m_nPictures, 0);
}

TEST_F(ShareBoxTest, UnpluggingFallsOverToTheOtherKind)
{
    PlugSdkCard(2);
    CameraModel& other = PlugDirectShowCard();
    m_pSource->StartCapture(nullptr, 0);
    const Picture real(kRealWord);
    m_video->Send(real, kStartUpPictures + 10);
    EXPECT_TRUE(Captures(0x2935, 0x77) && !Captures(0x2997, 4));

    m_video.reset();
    m_audio.reset();
    Announce(DBT_DEVICEREMOVECOMPLETE, 0x2935, 2);
    EXPECT_EQ(TakeStates(), (States{kCardFound, kCardSignalPresent, kCardNoSignal, kCardMissing, kCardFound}));
    EXPECT_TRUE(Captures(0x2997, 4) && !Captures(0x2997, 5) && !Captures(0x2935, 2));

    AnotherComesAndGoes(0x2997, 4);
    const Picture blank(0x20202020);
    for (int nPicture = 0; nPicture < kStartUpPictures + 20; ++nPicture)
        other.Send((nPicture < kStartUpPictures + 15 ? blank : real).Bytes());
    EXPECT_EQ(TakeStates(), States{kCardSignalPresent});
    EXPECT_EQ(m_nPictures, 2);

    m_directShowCard.reset();
    Announce(DBT_DEVICEREMOVECOMPLETE, 0x2997, 4);
    EXPECT_EQ(TakeStates(), (States{kCardNoSignal, kCardMissing}));
}

TEST_F(ShareBoxTest, TheHostsOwnCardIsLeftAlone)
{
    PlugSdkCard(2);
    StartBeside(0x2935, 2);
    Announce(DBT_DEVICEARRIVAL, 0x2935, 2);
    EXPECT_EQ(TakeStates(), States{kCardMissing});
    EXPECT_FALSE(m_video->bOpen);

    const CameraModel& other = PlugDirectShowCard();
    Announce(DBT_DEVICEARRIVAL, 0x2997, 4);
    EXPECT_EQ(other.nLiveFilters, 1);
    StartBeside(0x2997, 4);
    EXPECT_EQ(other.nLiveFilters, 0);
    EXPECT_TRUE(m_video->bOpen);
    EXPECT_EQ(TakeStates(), (States{kCardFound, kCardFound}));
}

TEST_F(ShareBoxTest, AnswersAboutItsCardWhileAnotherThreadIsInsideIt)
{
    PlugSdkCard(2);
    std::thread asker;
    std::atomic<bool> bCaptures = false;
    m_onState = [&] {
        asker = std::thread([&] { bCaptures = Captures(0x2935, 2); });
        EXPECT_TRUE(Eventually([&] { return bCaptures.load(); }));
    };
    m_pSource->StartCapture(nullptr, 0);
    m_onState = nullptr;
    ASSERT_TRUE(asker.joinable());
    asker.join();
}

TEST_F(ShareBoxTest, WaitsForAudioThatAppearsLate)
{
    // Plugs the audio in once it has been missed.
    struct LateAudio final : ITraceSink
    {
        void OnTrace(TraceModule, TraceLevel, const char* szText, uint32_t) override
        {
            if (strstr(szText, "DeviceAudioCount stateVal = -1"))
                pAudio->emplace(XisMedium::kAudio, 2);
        }

        std::optional<CSdkDevice>* pAudio = nullptr;
    } late;
    late.pAudio = &m_audio;
    m_video.emplace(XisMedium::kVideo, 2);
    m_engine.ConfigrateTrace(kAllModules, kDefaultTraceLevels, &late);
    m_pSource->StartCapture(nullptr, 0);
    m_engine.ConfigrateTrace(kAllModules, kDefaultTraceLevels, &*m_log);
    EXPECT_TRUE(m_audio && m_audio->bOpen);
}

TEST_F(ShareBoxTest, ACardWorksWithoutItsAudioButNotWithoutItsVideo)
{
    m_video.emplace(XisMedium::kVideo, 2);
    m_pSource->StartCapture(nullptr, 0);
    EXPECT_EQ(m_log->Count("DeviceAudioCount stateVal = -1"), 10U);
    EXPECT_TRUE(m_log->Has("StartCapture returnVal = -7"));
    m_video->Send(Picture(kRealWord), kStartUpPictures + 10);
    EXPECT_EQ(m_nPictures, 1);

    m_audio.emplace(XisMedium::kAudio, 2);
    for (int nCode = 3;
         const XisStep step : {XisStep::kOpen, XisStep::kSetFormat, XisStep::kSetCallback, XisStep::kStart}) {
        m_pSource->StopCapture();
        m_video->refused = step;
        m_pSource->StartCapture(nullptr, 0);
        EXPECT_TRUE(m_log->Has("StartCapture returnVal = -" + std::to_string(nCode++)));
        EXPECT_FALSE(m_audio->bOpen);
    }
}

} // namespace
} // namespace vantu
