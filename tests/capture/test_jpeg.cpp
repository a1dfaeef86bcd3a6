/*
 * Encodes the test scene as a JPEG and decodes a JPEG into I420, both through TurboJPEG's planar
 * calls, so no RGB conversion alters the samples. Encoding keeps the scene's luma but puts a
 * pattern of its own in the chroma. Decoding holds the planes at the luma pitch, then thins the
 * chroma to one sample per two by two pixels according to the subsampling found in the header.
 */
#include "capture/test_jpeg.h"

#include "test_scene/test_scene.h"

namespace vantu {

std::vector<uint8_t> MakeJpeg(uint32_t ulWidth, uint32_t ulHeight, int nSubsampling, uint32_t ulNumber)
{
    constexpr int kQuality = 85;
    ScenePicture scene(ulWidth, ulHeight);
    DrawScene({0, ulNumber}, scene);
    // Full luma size is room enough for subsampled chroma as well; the encoder then reads only the
    // first part of each row.
    std::vector<uint8_t> u(scene.LumaSize());
    std::vector<uint8_t> v(scene.LumaSize());
    for (size_t sample = 0; sample < u.size(); ++sample) {
        // The operators bind from left to right, so this adds column % 29 and row % 23: column 30
        // in row 24 gives 100 + 1 + 1 = 102. U stays within 100 to 150 and V within 102 to 150, so
        // neither cast wraps.
        u[sample] = static_cast<uint8_t>(100 + sample % ulWidth % 29 + sample / ulWidth % 23);
        v[sample] = static_cast<uint8_t>(150 - sample % ulWidth % 31 - sample / ulWidth % 19);
    }

    const auto nWidth = static_cast<int>(ulWidth);
    const uint8_t* planes[] = {scene.Y(), u.data(), v.data()};
    const int pitches[] = {nWidth, nWidth, nWidth};
    uint8_t* pJpeg = nullptr;
    unsigned long ulSize = 0;
    const tjhandle hEncoder = tjInitCompress();
    // A null buffer with no flags makes the library allocate the output, which therefore has to go
    // back through tjFree, after the copy.
    tjCompressFromYUVPlanes(hEncoder, planes, nWidth, pitches, static_cast<int>(ulHeight), nSubsampling, &pJpeg,
                            &ulSize, kQuality, 0);
    tjDestroy(hEncoder);
    std::vector<uint8_t> jpeg(pJpeg, pJpeg + ulSize);
    tjFree(pJpeg);
    return jpeg;
}

std::vector<uint8_t> ReferenceI420(const std::vector<uint8_t>& jpeg)
{
    const tjhandle hDecoder = tjInitDecompress();
    const auto ulSize = static_cast<unsigned long>(jpeg.size());
    int nWidth = 0;
    int nHeight = 0;
    int nSubsampling = 0;
    int nColourSpace = 0;
    tjDecompressHeader3(hDecoder, jpeg.data(), ulSize, &nWidth, &nHeight, &nSubsampling, &nColourSpace);
    std::vector<uint8_t> picture(static_cast<size_t>(nWidth * nHeight));
    std::vector<uint8_t> u = picture;
    std::vector<uint8_t> v = picture;
    uint8_t* planes[] = {picture.data(), u.data(), v.data()};
    int pitches[] = {nWidth, nWidth, nWidth};
    // The planes point into picture, so the chroma may be appended to it only after this call, as
    // growing can move the block.
    tjDecompressToYUVPlanes(hDecoder, jpeg.data(), ulSize, planes, nWidth, pitches, nHeight, 0);
    tjDestroy(hDecoder);

    // Pixels per chroma sample: a 640 wide 4:2:0 picture has 320 across, which gives 2, and 4:4:4
    // gives 1. Pixel (4, 2) then reads column 2 of row 1, or column 4 of row 2.
    const int nAcross = nWidth / tjPlaneWidth(1, nWidth, nSubsampling);
    const int nDown = nHeight / tjPlaneHeight(1, nHeight, nSubsampling);
    for (const uint8_t* pPlane : {u.data(), v.data()}) {
        for (int y = 0; y < nHeight; y += 2) {
            for (int x = 0; x < nWidth; x += 2)
                picture.push_back(pPlane[y / nDown * nWidth + x / nAcross]);
        }
    }
    return picture;
}

} // namespace vantu
