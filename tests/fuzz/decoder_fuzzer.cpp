// Feeds the H.264 decoder, its parser and the H.263 decoder. The input is a row of pictures, each behind its
// big-endian 16-bit length.
#include "tov/support/codecs.h"

#include <algorithm>
#include <cstdlib>

using namespace vantu;
using namespace vantu::test;

namespace {

void Feed(CTestDecoder& decoder, const ByteVector& picture, bool bAsNalList)
{
    // A refused picture ends here without failing the run, and the decoder goes on to the next
    // picture in whatever state the refusal left.
    if ((bAsNalList ? decoder.DecodeNals({picture}) : decoder.Decode(picture)) != Code_Ok)
        return;

    const tovPic& pic = decoder.pic;
    const bool bFits = pic.Rect.Width > 0 && pic.Rect.Height > 0 &&
                       pic.Rect.Width <= static_cast<int>(pic.Size.Width) &&
                       pic.Rect.Height <= static_cast<int>(pic.Size.Height);
    // A picture that was accepted must show a rectangle that is not empty and no larger than its
    // coded size.
    if (!bFits || decoder.buffersInUse != 0)
        abort();
    if (pic.Data[0])
        decoder.Picture();
    const uint8_t* pQuantisers = nullptr;
    decoder->Get(OPTION_QP_INFO, &pQuantisers);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    CTestDecoder decoder(kTovCodecScreen);
    CTestDecoder parser(kTovCodecScreen, kTovModeParse);
    CTestDecoder h263{H263()};
    for (std::span rest(pData, size); rest.size() > 2;) {
        // The length is cut to what is left: 0x01 0x05 asks for 261 bytes, but with 10 left it
        // becomes 10. Its parity then chooses between a NAL list and a whole picture.
        const size_t length = std::min<size_t>(rest[0] << 8 | rest[1], rest.size() - 2);
        const ByteVector picture(rest.begin() + 2, rest.begin() + 2 + length);
        Feed(decoder, picture, length % 2);
        Feed(parser, picture, length % 2);
        Feed(h263, picture, false);
        rest = rest.subspan(2 + length);
    }
    return 0;
}
