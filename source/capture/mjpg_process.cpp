/*
 * Turns one JPEG picture into tightly packed I420 inside the caller's buffer. Mjpg2I420 prepares
 * the decoder, reads and checks the header, decodes to planar YUV in the destination, and then
 * closes the gaps and thins the chroma in place. The checks must come before the decoding, since
 * the decoder is not told how large the buffer is. The decoder handle is kept from picture to
 * picture and dropped after a failure that may have upset it; the next call makes another.
 */
#include "capture/mjpg_process.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "capture/call_site.h"
#include "core/arithmetic.h"
#include "core/os/system.h"

namespace vantu {
namespace {

constexpr char kClass[] = "CMjpgProcess";
constexpr size_t kDecodedRowAlignment = 4;

// The library reads the picture only, whatever its declarations say.
unsigned char* Bytes(std::span<const uint8_t> jpeg)
{
    return const_cast<unsigned char*>(jpeg.data());
}

// Keeps every nth sample of every nth row. Source and destination may overlap, with the destination first.
struct PlaneMove
{
    size_t width;
    size_t height;
    size_t sourcePitch;
    size_t rowStep = 1;
    size_t sampleStep = 1;

    void Run(const uint8_t* pFrom, uint8_t* pTo) const
    {
        // The plane already lies where it belongs, without padding or rows to skip.
        if (pFrom == pTo && sourcePitch == width && rowStep == 1)
            return;
        // Goes forward, top to bottom. With the destination at or before the source and its rows
        // no longer than the source's, a write cannot reach samples that are still to be read.
        for (size_t y = 0; y < height; ++y, pFrom += rowStep * sourcePitch, pTo += width) {
            if (sampleStep == 1) {
                // A row may overlap its own destination when only the padding is removed, which
                // rules out memcpy.
                memmove(pTo, pFrom, width);
                continue;
            }
            for (size_t x = 0; x < width; ++x)
                pTo[x] = pFrom[x * sampleStep];
        }
    }
};

// The decoder leaves three planes of whole chroma samples whose rows are padded. For 4:2:0 at the usual widths that
// already is I420, and nothing moves.
void RepackToI420(uint8_t* pPicture, size_t width, size_t height, int nSubsampling)
{
    // How many pixels share one chroma sample: 1 across for 4:4:4, otherwise 2; 2 down for 4:2:0,
    // otherwise 1. CheckHeader has refused every other subsampling.
    const size_t pixelsAcross = nSubsampling == TJSAMP_444 ? 1 : 2;
    const size_t pixelsDown = nSubsampling == TJSAMP_420 ? 2 : 1;
    const size_t decodedWidth = AlignUp(width, pixelsAcross);
    const size_t decodedHeight = AlignUp(height, pixelsDown);
    // A width of 6 is decoded into rows of 8 bytes, of which 6 are kept.
    const PlaneMove luma{width, height, AlignUp(decodedWidth, kDecodedRowAlignment)};
    // I420 wants half the chroma in both directions, so the steps make up what the picture has not
    // halved. For 640x480 in 4:2:2 the chroma rows are 320 wide already and every second of the
    // 480 is kept; in 4:4:4 every second sample goes as well.
    const PlaneMove chroma{width / 2, height / 2, AlignUp(decodedWidth / pixelsAcross, kDecodedRowAlignment),
                           2 / pixelsDown, 2 / pixelsAcross};

    const uint8_t* pDecodedU = pPicture + luma.sourcePitch * decodedHeight;
    const uint8_t* pDecodedV = pDecodedU + chroma.sourcePitch * (decodedHeight / pixelsDown);
    uint8_t* pU = pPicture + width * height;
    // Luma, U, V is the order in memory, and it must stay so: each plane moves towards the front,
    // into room that earlier planes have given up. For 640x480 in 4:4:4, V moves from offset
    // 614400 to 384000, which lies inside the decoded U plane, so U must be done by then.
    luma.Run(pPicture, pPicture);
    chroma.Run(pDecodedU, pU);
    chroma.Run(pDecodedV, pU + chroma.width * chroma.height);
}

} // namespace

CMjpgProcess::CMjpgProcess(std::string strDumpFolder) : m_strDumpFolder(std::move(strDumpFolder)) {}

std::string CMjpgProcess::EngineDumpFolder()
{
    return ModuleFolder() + "../logs/";
}

// Three full planes with rows padded to 4 bytes: 640x480 gives 921600, twice the 460800 of the
// finished I420.
uint64_t CMjpgProcess::DestinationSize(uint32_t ulWidth, uint32_t ulHeight)
{
    constexpr uint64_t kPlanes = 3;
    const uint64_t planeSize = AlignUp(uint64_t{ulWidth}, kDecodedRowAlignment) * ulHeight;
    // The product of two 32-bit sides fits in 64 bits, but three times that may not. Capping first
    // gives a huge size instead of one that has wrapped round to a small one.
    return std::min(planeSize, UINT64_MAX / kPlanes) * kPlanes;
}

bool CMjpgProcess::DoPrepareTJ()
{
    const CallSite site(this, kClass, "DoPrepareTJ");
    if (!m_pJpegWrapper.Rob(site))
        return false;
    // A decoder left from the previous picture is used again.
    if (!m_hDecoder)
        m_hDecoder = m_pJpegWrapper->tjInitDecompress();
    if (!m_hDecoder)
        site.Error("m_pJpegWrapper->tjInitDecompress failed! [%s]", m_pJpegWrapper->tjGetErrorStr());
    return m_hDecoder != nullptr;
}

bool CMjpgProcess::Mjpg2I420(std::span<const uint8_t> jpeg, uint32_t ulWidth, uint32_t ulHeight,
                             std::span<uint8_t> destination)
{
    const CallSite site(this, kClass, "Mjpg2I420");
    if (!site.Check(DoPrepareTJ(), "DoPrepareTJ failed!"))
        return false;
    const std::optional<Header> header = ReadHeader(jpeg);
    if (!header || !CheckHeader(*header, ulWidth, ulHeight, destination.size()))
        return false;

    // Works directly in the destination, so after a failure the buffer may hold part of a picture.
    if (m_pJpegWrapper->tjDecompressToYUV(m_hDecoder, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()),
                                          destination.data(), 0) != 0) {
        site.Error("m_pJpegWrapper->tjDecompressToYUV failed! [%s]", m_pJpegWrapper->tjGetErrorStr());
        DestroyDecoder();
        DumpFrame("decompresstoyuvfailed.mjpg", jpeg);
        return false;
    }
    RepackToI420(destination.data(), ulWidth, ulHeight, header->nSubsampling);
    return true;
}

std::optional<CMjpgProcess::Header> CMjpgProcess::ReadHeader(std::span<const uint8_t> jpeg)
{
    Header header;
    if (m_pJpegWrapper->tjDecompressHeader2(m_hDecoder, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()),
                                            &header.nWidth, &header.nHeight, &header.nSubsampling) == 0)
        return header;

    const CallSite site(this, kClass, "Mjpg2I420");
    site.Error("m_pJpegWrapper->tjDecompressHeader2 failed! [%s]", m_pJpegWrapper->tjGetErrorStr());
    DumpFrame("decompressheaderfailed.mjpg", jpeg);
    // The fields start at -1, so a remaining -1 means that the library did not get as far as
    // filling them in. If all three are set, the picture goes on to CheckHeader despite the
    // reported error.
    if (header.nWidth == -1 || header.nHeight == -1 || header.nSubsampling == -1) {
        DestroyDecoder();
        return std::nullopt;
    }
    site.Warning("m_pJpegWrapper->tjDecompressHeader2 failed! but can be rescued...");
    return header;
}

bool CMjpgProcess::CheckHeader(const Header& header, uint32_t ulWidth, uint32_t ulHeight, size_t destinationSize)
{
    const CallSite site(this, kClass, "Mjpg2I420");
    if (!site.Check(header.nSubsampling != TJSAMP_GRAY, "unsupport grayscale JPEG image!"))
        return false;
    if (header.nSubsampling != TJSAMP_420 && header.nSubsampling != TJSAMP_422 && header.nSubsampling != TJSAMP_444) {
        site.Error("unsupport subsampling %d!", header.nSubsampling);
        return false;
    }
    // Compared as 64-bit signed numbers, so a width of -1 cannot equal 4294967295.
    if (int64_t{header.nWidth} != ulWidth || int64_t{header.nHeight} != ulHeight) {
        site.Error("size mismatch!  expect = (%d,%d),actual = (%d,%d).", ulWidth, ulHeight, header.nWidth,
                   header.nHeight);
        return false;
    }
    const unsigned long ulYUVBufferSize =
        m_pJpegWrapper->TJBUFSIZEYUV(header.nWidth, header.nHeight, header.nSubsampling);
    // The library reports failure with this value; testing it here gives its own error text
    // instead of the message about size.
    if (ulYUVBufferSize == static_cast<unsigned long>(-1)) {
        site.Error("m_pJpegWrapper->TJBUFSIZEYUV failed! [%s]", m_pJpegWrapper->tjGetErrorStr());
        return false;
    }
    // This is the bound for the decoder's writes, as tjDecompressToYUV receives a pointer but no
    // length.
    return site.Check(ulYUVBufferSize <= destinationSize, "ulYUVBufferSize > lDstSize");
}

// Happens only where someone has made the folder.
void CMjpgProcess::DumpFrame(const char* szFileName, std::span<const uint8_t> jpeg) const
{
    (void)WriteWholeFile(m_strDumpFolder + szFileName, jpeg); // a dump is only a debugging aid
}

// The next picture makes a new one, so that a bad picture cannot poison it.
void CMjpgProcess::DestroyDecoder()
{
    // A handle exists only after DoPrepareTJ has obtained the library, so the wrapper can be used
    // here, also from the destructor.
    if (m_hDecoder)
        m_pJpegWrapper->tjDestroy(std::exchange(m_hDecoder, nullptr));
}

} // namespace vantu
