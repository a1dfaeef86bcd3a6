/*
 * Wraps the encoder, decoder and video processing interfaces so that tests deal in vectors instead
 * of borrowed pointers. Constructors create and initialise the library's object, and destructors
 * release it. Encode copies every filled output record; Decode and DecodeNals both go through Run,
 * during which the library may call back for a picture buffer. What the last call left behind
 * stays in public members such as pic and lastRecordCount.
 */
#include "codecs.h"

#include "scenes.h"

#include <cstring>

namespace vantu::test {
namespace {

ByteVector CopyOf(const tovBs& bs)
{
    // Two pointers in braces select the iterator constructor. The copy outlives the library's own
    // buffer.
    return {bs.Data, bs.Data + bs.UsedLen};
}

tovBs BsOf(std::span<const uint8_t> bytes)
{
    // Borrows the bytes without copying, so they must outlive the call that uses the result.
    return {bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size())};
}

} // namespace

tovResult CEventLog::Notify(int32_t nEvent, void* pRecord)
{
    const auto& event = *static_cast<const tovErrorEvent*>(pRecord);
    // The size has to include the terminating zero: "abc" needs 4. The record is read only once
    // the event number matches, as other events may carry another type.
    if (nEvent == kTovEventError && event.size == strlen(event.err_stream) + 1)
        texts.emplace_back(event.err_stream);
    return Code_Ok;
}

CTestVpp::CTestVpp()
{
    const tovVppConfig config;
    CreateVppInterface(&m_pVpp, 0);
    m_pVpp->Init(&config, 0);
}

CTestVpp::~CTestVpp()
{
    m_pVpp->Uninit();
    DestroyVppInterface(m_pVpp);
}

tovResult CTestVpp::Transform(tovMethod method, const CTestPicture& source, const CTestPicture& destination) const
{
    return m_pVpp->Transform(method, source.Pic(), destination.Pic());
}

tovResult CTestVpp::SetBackgroundOption(tovBgOption option, const void* pValue) const
{
    return m_pVpp->Set(tovMethodOption(Method_BackgroundExtraction, option), pValue);
}

LayerEncodeConfig Layer(int width, int height, float fps, uint32_t bitRate, int temporalLayers)
{
    LayerEncodeConfig layer;
    layer.width = width;
    layer.height = height;
    layer.fps = fps;
    layer.profile = kTovProfileHigh;
    layer.temporal_num = static_cast<int8_t>(temporalLayers);
    layer.bitrate = bitRate;
    layer.complx_level = 1;
    return layer;
}

CTestEncoder::CTestEncoder(tovCodecKind kind) : m_destroy(DestroyEncoderInterface)
{
    CreateEncoderInterface(&m_pEncoder, kind);
    Init();
}

// The tag selects the other library, and m_destroy remembers the function that belongs to the same
// one.
CTestEncoder::CTestEncoder(H263) : m_destroy(pexDestroyEncoderInterface)
{
    pexCreateEncoderInterface(&m_pEncoder, kPexCodecH263);
    Init();
}

void CTestEncoder::Init()
{
    const tovCallBacks callBacks{.pEvent = &events};
    // The library gets the address of a member. The destructor calls Uninit while events still
    // exists, since members are destroyed only after its body.
    m_pEncoder->Init(&callBacks, 0);
}

CTestEncoder::~CTestEncoder()
{
    m_pEncoder->Uninit();
    m_destroy(m_pEncoder);
}

tovResult CTestEncoder::Configure(std::vector<LayerEncodeConfig> layers, float inputRate, uint16_t mode)
{
    EncodeConfig config{inputRate, inputRate, mode};
    config.nSpatialLayerNum = static_cast<int32_t>(layers.size());
    config.pLayers = layers.data();
    return Set(OPTION_ENCODE_CONFIG, config);
}

std::vector<CodedLayer> CTestEncoder::Encode(const CTestPicture& picture, bool bChanged, tovRotation rotation)
{
    const tovRect whole{0, 0, picture.Width(), picture.Height()};
    // With a count of 0 the encoder is told that nothing changed, though the pointer is still set.
    RegionList regions{&whole, bChanged ? 1u : 0u, rotation};
    CTestPicture source = picture;
    // The regions are locals, so they are attached to a copy, and the caller's picture never
    // refers to them.
    source.Attach(regions);

    EncodedOutput output;
    lastResult = m_pEncoder->Encode(source.Pic(), &output);
    lastRecordCount = output.Count;
    std::vector<CodedLayer> layers;
    for (size_t i = 0; i < output.Count; ++i) {
        const LayerBs& record = output.Layers[i];
        if (record.Bs.UsedLen == 0)
            continue;
        // The index counts empty records as well: if only the second of two records is filled, its
        // position is 1.
        layers.push_back({*record.Bs.Ext, CopyOf(record.Bs), {}, i});
        for (const tovBs& unit : std::span(record.NalBs.Units, record.NalBs.UsedNum))
            layers.back().nals.push_back(CopyOf(unit));
    }
    return layers;
}

CTestDecoder::CTestDecoder(tovCodecKind kind, tovDecoderMode mode) : m_destroy(DestroyDecoderInterface), m_mode(mode)
{
    CreateDecoderInterface(&m_pDecoder, kind);
    Init();
}

CTestDecoder::CTestDecoder(H263) : m_destroy(pexDestroyDecoderInterface)
{
    pexCreateDecoderInterface(&m_pDecoder, kPexCodecH263);
    Init();
}

void CTestDecoder::Init()
{
    // A parser gets no callbacks at all, so it can ask for no buffer and its event log stays
    // empty.
    const tovCallBacks callBacks =
        m_mode == kTovModeParse ? tovCallBacks{} : tovCallBacks{.pBuffer = this, .pEvent = &events};
    m_pDecoder->Init(&callBacks, m_mode);
}

CTestDecoder::~CTestDecoder()
{
    m_pDecoder->Uninit();
    m_destroy(m_pDecoder);
}

tovResult CTestDecoder::Decode(std::span<const uint8_t> stream)
{
    return Run({.Type = kTovLayerBsStream, .Bs = BsOf(stream)});
}

tovResult CTestDecoder::DecodeNals(const std::vector<ByteVector>& nals)
{
    std::vector<tovBs> units;
    for (const ByteVector& nal : nals)
        units.push_back(BsOf(nal));
    const auto ulCount = static_cast<uint32_t>(units.size());
    return Run({.Type = kTovLayerBsNalList, .NalBs = {units.data(), ulCount, ulCount}});
}

tovResult CTestDecoder::Run(LayerBs layer)
{
    const LayerBsArray input{&layer, 1, true};
    // Starts from a fresh description on each call, so nothing of the previous picture survives a
    // failure.
    pic = {.Format = VIDEOFMT_I420, .UsrData = &extension, .UsrDataSize = sizeof extension};
    if (m_mode == kTovModeParse)
        return m_pDecoder->Parse(&input, &pic);

    const tovResult result = m_pDecoder->Decode(&input, &pic);
    // QueryBuffer has raised buffersInUse from 0 to 1; delivery takes that one back. A count other
    // than 0 afterwards means that the library's own AddRef and Release calls do not balance.
    // Memory that was not lent here is not counted.
    if (result == Code_Ok && pic.Data[0] == buffer.data())
        Release(pic.Data[0]);
    return result;
}

tovResult CTestDecoder::QueryBuffer(uint8_t** ppBuffer, uint32_t ulSize)
{
    if (bRefuseBuffers)
        return Code_OutOfMemory;
    // One vector serves every request, and resizing may move it. The next decoded picture
    // therefore overwrites or invalidates what pic points to; Picture() makes a copy that lasts.
    buffer.resize(ulSize);
    *ppBuffer = buffer.data();
    return AddRef(*ppBuffer);
}

std::vector<CodedLayer> EncodeScene(CTestEncoder& encoder, int width, int height, int frames, int firstFrame)
{
    std::vector<CodedLayer> all;
    for (int frame = firstFrame; frame < firstFrame + frames; ++frame) {
        // The loop variable is a plain reference so that the byte vectors can be moved out of the
        // temporary result.
        for (CodedLayer& layer : encoder.Encode(MovingScene(width, height, frame)))
            all.push_back(std::move(layer));
    }
    return all;
}

} // namespace vantu::test
