/*
 * Decodes H.263 through libavcodec and withholds inter pictures whose reference is not known to be
 * good. Init makes the codec, and Decode then needs one picture per call. An accepted picture
 * records its size in m_referenceSize; LoseState and a reported stream error clear it, which
 * blocks inter pictures until an intra picture sets it again.
 */
#include "pex/h263_decoder.h"

namespace vantu::codec {
namespace {

constexpr CAvDecoder::Settings kCodecSettings{AV_CODEC_ID_H263, 2048 * 1152}; // the largest custom format

} // namespace

tovResult CH263Decoder::Init(const tovCallBacks* pCallBacks, uint32_t ulMode)
{
    if (ulMode != kTovModeDecode)
        return Code_Unsupported;
    m_errors = CErrorReporter(pCallBacks);
    m_codec.emplace(kCodecSettings);
    m_referenceSize.reset();
    return Code_Ok;
}

tovResult CH263Decoder::Uninit()
{
    m_codec.reset();
    return Code_Ok;
}

tovResult CH263Decoder::Decode(const LayerBsArray* pInput, tovPic* pPicture)
{
    if (!m_codec)
        return Code_NotReady;
    if (!pPicture || !pInput || !pInput->Layers || pInput->Count != 1 || !pInput->Layers->Bs.Data)
        return Code_InvalidArgument;

    const tovBs& bs = pInput->Layers->Bs;
    if (m_codec->Decode({bs.Data, bs.UsedLen}) != Code_Ok)
        return LoseState("damaged picture");
    // The picture type is known only after decoding, so the reference check comes second; pPicture
    // is not written until it has passed.
    const Picture picture = m_codec->GetPicture();
    if (m_codec->Frame().pict_type != AV_PICTURE_TYPE_I && !HasReference(picture))
        return LoseState("reference picture missing");

    Describe(picture, *pPicture);
    m_referenceSize = pPicture->Size;
    return Code_Ok;
}

bool CH263Decoder::HasReference(const Picture& picture) const
{
    // An inter picture must also match its reference in size: after 352x288, one of 176x144 is
    // refused.
    return m_referenceSize && static_cast<int>(m_referenceSize->Width) == picture.width &&
           static_cast<int>(m_referenceSize->Height) == picture.height;
}

tovResult CH263Decoder::LoseState(const char* szWhy)
{
    m_codec.emplace(kCodecSettings); // A bad header leaves traces in libavcodec's state that a flush does not clear.
    m_referenceSize.reset();
    Trace(kTovTraceWarning, "CH263Decoder [%s] %s", m_sLabel.c_str(), szWhy);
    return m_errors.Report(Code_StateLost, szWhy);
}

tovResult CH263Decoder::Set(uint32_t ulOption, const void* pValue)
{
    if (ulOption != OPTION_OCCUR_BS_ERROR && ulOption != OPTION_SET_MEETING_UUID)
        return Code_Unsupported;
    if (!pValue)
        return Code_InvalidArgument;
    // The UUID is copied as a null-terminated string and only labels traces. For the error option,
    // a value of zero changes nothing.
    if (ulOption == OPTION_SET_MEETING_UUID)
        m_sLabel = static_cast<const char*>(pValue);
    else if (*static_cast<const uint32_t*>(pValue))
        m_referenceSize.reset(); // The next inter picture is refused, and takes the codec's stale reference with it.
    return Code_Ok;
}

} // namespace vantu::codec
