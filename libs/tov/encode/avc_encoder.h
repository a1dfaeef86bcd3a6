#pragma once

#include "tov/encode/screen_watcher.h"
#include "tov/h264/slice_header.h"
#include "tov/picture/picture.h"

class ISVCEncoder;

namespace vantu::codec {

// One OpenH264 encoder with one spatial layer. Its own simulcast ties the layers' rates and structure together.
class CAvcEncoder
{
public:
    // What cannot change without an IDR picture.
    struct Format
    {
        int width = 0; // even, and at least one macroblock
        int height = 0;
        tovProfile profile = kTovProfileBaseline;
        bool bScreen = false;
        bool bLongTerm = false;
        std::optional<int> fixedQp;
        uint32_t maxNalSize = 0;

        bool operator==(const Format&) const = default;
    };

    struct Settings
    {
        Format format;
        int temporalLayers = 1;
        bool bFast = false;
        float frameRate = 0;
        uint32_t bitRate = 0;
    };

    // The units last until the next Encode.
    struct CodedPicture
    {
        std::vector<Nal> nals; // none when rate control has skipped the picture
        SliceHeader header;    // of the first slice: OpenH264 reports neither references nor quantisers
        int temporalId = 0;
    };

    tovResult Configure(const Settings& settings);
    const Settings& GetSettings() const { return m_settings; }

    // After a failure the stream starts again with an IDR picture.
    tovResult Encode(const Picture& picture, CodedPicture& coded);

    void ForceIdr() { m_bIdrPending = true; }
    bool IsIdrPending() const { return m_bIdrPending; }

    // Both take effect with the next picture of temporal layer 0.
    void JudgeLongTermMark(uint32_t ulIdrPicId, uint32_t ulFrameNum, bool bReceived);
    void PredictFromLongTerm(uint32_t ulIdrPicId);

private:
    struct Deleter
    {
        void operator()(ISVCEncoder* pEncoder) const;
    };
    using EncoderPtr = std::unique_ptr<ISVCEncoder, Deleter>;

    // What a library encoder was built for: nothing of it changes without building another.
    struct Shape
    {
        Format format;
        bool bScreenMode = false;
        int temporalLayers = 1;

        bool operator==(const Shape&) const = default;
    };

    // One that a change of format has set aside, to take back when the format returns.
    struct Parked
    {
        Shape shape;
        EncoderPtr pEncoder;
    };

    bool WantsScreenMode() const { return m_settings.format.bScreen && !m_screen.SeesFilm(); }
    [[nodiscard]] bool Open();
    void Park();
    [[nodiscard]] bool Resume();
    [[nodiscard]] bool Adjust(const Settings& previous);
    [[nodiscard]] bool ApplyRates();
    tovResult EncodeScreen(const Picture& screen, CodedPicture& coded);
    std::optional<Picture> FillMacroblocks(const Picture& screen);
    tovResult EncodeFrame(const Picture& picture, CodedPicture& coded);
    [[nodiscard]] bool ReadHeader(CodedPicture& coded);
    tovResult Fail();

    EncoderPtr m_pEncoder;
    Shape m_shape;                // of m_pEncoder
    std::vector<Parked> m_parked; // the longest parked first
    Settings m_settings;
    CParameterSets m_sets;
    CScreenWatcher m_screen;
    CPictureBuffer m_filled;
    std::vector<uint8_t> m_croppedSps;
    bool m_bScreenMode = false;
    int m_nLastQp = 0;
    bool m_bIdrPending = true;
    double m_dTimeMs = 0;
};

} // namespace vantu::codec
