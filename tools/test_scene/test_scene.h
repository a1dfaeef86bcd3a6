// Pictures for trying the engine out: a moving scene that carries its own picture number, and Y4M clips.
// Portable, and independent of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantu {

// Tightly packed I420 of even width and height.
struct ScenePicture
{
    ScenePicture(uint32_t ulPictureWidth, uint32_t ulPictureHeight)
        : ulWidth(ulPictureWidth), ulHeight(ulPictureHeight), data(LumaSize() * 3 / 2)
    {}

    size_t LumaSize() const { return size_t{ulWidth} * ulHeight; }
    uint8_t* Y() { return data.data(); }
    uint8_t* U() { return Y() + LumaSize(); }
    uint8_t* V() { return U() + LumaSize() / 4; }

    uint32_t ulWidth;
    uint32_t ulHeight;
    std::vector<uint8_t> data;
};

// Brightness samples anywhere in memory. For packed colour, point at the green byte and set the pixel step.
struct LumaView
{
    const uint8_t* pData;
    ptrdiff_t pitch;
    uint32_t ulWidth;
    uint32_t ulHeight;
    uint32_t ulPixelStep = 1;

    uint8_t At(uint32_t x, uint32_t y) const { return pData[pitch * static_cast<ptrdiff_t>(y) + x * ulPixelStep]; }
};

inline constexpr uint32_t kSceneCount = 4;

struct SceneMark
{
    uint32_t ulScene;  // below kSceneCount; each scene has its own colours
    uint32_t ulNumber; // wraps at 65536

    bool operator==(const SceneMark&) const = default;
};

// Draws one picture of a scene. All sizes of one aspect ratio show the same thing, so a received picture can be
// compared with the scene drawn at the received size.
void DrawScene(const SceneMark& mark, ScenePicture& picture);

// Writes only the mark, over any picture that is at least as wide as it is high.
void DrawSceneMark(const SceneMark& mark, ScenePicture& picture);

// Reads the mark back. It survives scaling, compression and cropping at both sides; nothing when there is none.
std::optional<SceneMark> ReadSceneMark(const LumaView& luma);

// The peak signal-to-noise ratio, in decibels, against a source picture of the same size; 99 when they are equal.
double LumaPsnr(const LumaView& luma, const ScenePicture& source);

// A YUV4MPEG2 file of 8-bit 4:2:0 pictures.
class CY4mClip
{
public:
    // Null when the file is missing, empty or of another kind.
    static std::unique_ptr<CY4mClip> Open(const std::string& strPath);

    uint32_t Width() const { return m_ulWidth; }
    uint32_t Height() const { return m_ulHeight; }
    // The clip loops, so every number has a picture. The picture must be of the clip's size.
    bool Read(uint32_t ulNumber, ScenePicture& picture);

private:
    struct FileCloser
    {
        void operator()(FILE* pFile) const { fclose(pFile); }
    };

    bool ReadHeader();
    void IndexPictures();
    std::string ReadLine();

    std::unique_ptr<FILE, FileCloser> m_pFile;
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    std::vector<fpos_t> m_pictures;
};

} // namespace vantu
