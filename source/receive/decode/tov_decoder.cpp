/*
 * Owns one codec object from either of two libraries, from its creation to its destruction. The
 * public set-up methods store the sink or mode they need and meet in InitCreated. Run remembers
 * its record before it calls the codec, so that Notify, which the codec calls with its errors, can
 * add the record's id to the text. Runs and options use m_pDec unchecked, so they need a
 * successful set-up and must not follow Uninit.
 */
#include "receive/decode/tov_decoder.h"

#include <cstdio>

namespace vantu {

bool CTovDecoder::InitDecoder(tovCodecKind kind, tovIBufferCallBack& buffers, DecoderErrorSink sink)
{
    m_mode = kTovModeDecode;
    m_sink = std::move(sink);
    return Init(kind, {.pBuffer = &buffers, .pEvent = this});
}

bool CTovDecoder::InitParser(tovCodecKind kind)
{
    m_mode = kTovModeParse;
    return Init(kind, {});
}

bool CTovDecoder::Init(tovCodecKind kind, const tovCallBacks& callbacks)
{
    // The order matters: the wrapper is dereferenced to create the decoder only once Rob has
    // succeeded.
    return m_pTovWrapper.Rob(InitSite()) &&
           InitCreated("m_pTovWrapper->CreateDecoderInterface", m_pTovWrapper->CreateDecoderInterface(&m_pDec, kind),
                       callbacks);
}

// Leaves m_mode alone, which starts as kTovModeDecode, and passes the codec no buffer callback,
// only the one for events.
bool CTovDecoder::InitH263Decoder(DecoderErrorSink sink)
{
    m_sink = std::move(sink);
    return m_pPexWrapper.Rob(InitSite()) &&
           InitCreated("m_pPexWrapper->pexCreateDecoderInterface",
                       m_pPexWrapper->pexCreateDecoderInterface(&m_pDec, kPexCodecH263), {.pEvent = this});
}

// The creation has already run when this is entered, and its result comes in as an argument. After
// a failure nothing is undone here: the decoder and the wrapper stay until Uninit, which the
// destructor calls as well.
bool CTovDecoder::InitCreated(const char* szCreate, tovResult created, const tovCallBacks& callbacks)
{
    const TraceSite site = InitSite();
    if (created != Code_Ok) {
        site.Error("%s failed! tovrt = %d.", szCreate, created);
        return false;
    }
    if (!m_pDec) {
        site.Error("NULL == m_pDec.");
        return false;
    }
    if (const tovResult tovrt = m_pDec->Init(&callbacks, m_mode); tovrt != Code_Ok) {
        site.Error("m_pDec->Init failed! tovrt = %d.", tovrt);
        return false;
    }
    return true;
}

bool CTovDecoder::Configure(const tovDecodeConfig& config)
{
    return Set("Init", OPTION_DECODE_CONFIG, "OPTION_DECODE_CONFIG", &config);
}

void CTovDecoder::Uninit()
{
    // The decoder goes before the wrappers, because the function that destroys it is reached
    // through the wrapper that made it. Whether the Pex wrapper is held tells which library that
    // was. The exchange leaves m_pDec null, so a second Uninit, such as the destructor's, skips
    // this block.
    if (m_pDec) {
        m_pDec->Uninit();
        const auto pfnDestroy =
            m_pPexWrapper ? m_pPexWrapper->pexDestroyDecoderInterface : m_pTovWrapper->DestroyDecoderInterface;
        pfnDestroy(std::exchange(m_pDec, nullptr));
    }
    m_pTovWrapper.Rel();
    m_pPexWrapper.Rel();
}

tovResult CTovDecoder::Run(const LayerBs& layer, tovPic& picture)
{
    LayerBs input = layer;
    const LayerBsArray layers{.Layers = &input, .Count = 1, .bWholeFrame = 1};
    picture.Format = VIDEOFMT_I420;
    return IsParser() ? m_pDec->Parse(&layers, &picture) : m_pDec->Decode(&layers, &picture);
}

tovResult CTovDecoder::Run(const BsRecord& record, std::span<const uint8_t> bits, tovPic& picture, BsExt& description)
{
    // Stored ahead of the codec call, so that an error event raised during the run carries the id
    // of this record and not of the one before. The copy gives up its bitstream, since just the
    // description is needed later.
    m_lastRecord = record;
    m_lastRecord->pBitstream.Reset();

    DecodeBsExt ext{.Info = {.PicId = record.layer_id, .t_id = static_cast<int8_t>(record.temporal_id)}};
    const auto ulSize = static_cast<uint32_t>(bits.size());
    const tovBs stream{
        .Data = bits.data(), .Size = ulSize, .UsedLen = ulSize, .Ext = &ext.Info, .ExtSize = sizeof(ext)};
    const tovResult tovrt = Run({.Type = kTovLayerBsStream, .Bs = stream}, picture);
    // Copied after a failure too, so the caller must go by the result and not by the description.
    description = ext.Info;
    return tovrt;
}

bool CTovDecoder::Set(const char* szOperation, tovDecoderOption option, const char* szOption, const void* pValue)
{
    const tovResult tovrt = m_pDec->Set(option, pValue);
    if (tovrt != Code_Ok)
        m_trace.Error("%s() m_pDec->Set(%s) failed! tovrt = %d.", szOperation, szOption, tovrt);
    return tovrt == Code_Ok;
}

void CTovDecoder::Postprocess(bool bEnable)
{
    m_trace.Info("Postprocess() bEnable = %d.", bEnable);
    const uint32_t ulOn = bEnable;
    // A failure is traced, and the decoder goes on as it was.
    (void)Set("Postprocess", OPTION_POST_PROCESS, "OPTION_POST_PROCESS", &ulOn);
}

void CTovDecoder::SetBsCutOffMark()
{
    const uint32_t ulOccurred = 1;
    if (const tovResult tovrt = m_pDec->Set(OPTION_OCCUR_BS_ERROR, &ulOccurred); tovrt != Code_Ok)
        m_trace.Error("SetBsCutOffMark() m_pDec->Get(OPTION_OCCUR_BS_ERROR) failed! tovrt = %d.", tovrt);
}

std::optional<tovDecodeInfo> CTovDecoder::GetDecodeInfo(const char* szOperation)
{
    tovDecodeInfo info;
    if (const tovResult tovrt = m_pDec->Get(OPTION_DECODE_INFO, &info); tovrt != Code_Ok) {
        m_trace.Error("%s() m_pDec->Get(OPTION_DECODE_INFO) failed! tovrt = %d.", szOperation, tovrt);
        return std::nullopt;
    }
    return info;
}

// A failure gives null and, unlike in GetDecodeInfo, no trace.
const uint8_t* CTovDecoder::GetQpInfo()
{
    const uint8_t* pQpInfo = nullptr;
    return m_pDec->Get(OPTION_QP_INFO, &pQpInfo) == Code_Ok ? pQpInfo : nullptr;
}

void CTovDecoder::DumpToLog(const char* szTag)
{
    m_trace.Info("DumpToLog() [%s],m_pDec = 0x%p", szTag, static_cast<void*>(m_pDec));
    // A failure is traced, and the dump goes on.
    (void)Set("DumpToLog", OPTION_SET_MEETING_UUID, "OPTION_SET_MEETING_UUID", szTag);
}

tovResult CTovDecoder::Notify(int32_t nEvent, void* pRecord)
{
    // The event type is tested before pRecord is cast, as the cast holds for error events alone.
    // Without a sink the error is dropped untraced.
    if (nEvent != kTovEventError || !m_sink)
        return Code_Ok;

    const auto& event = *static_cast<const tovErrorEvent*>(pRecord);
    m_trace.Error("Notify() p->size = %d,p->err_stream : %s.", event.size, event.err_stream);
    // No record is known when only the LayerBs form of Run has been used; the text then goes out
    // without an id.
    if (!m_lastRecord) {
        m_sink(event.err_stream, event.size);
        return Code_Ok;
    }

    // Both sizeof terms count a terminating zero, so the longest text with a five-digit id still
    // fits. For "abc" and id 42 the text is "abc_42", nLength is 6 and the sink is told 7.
    char szText[sizeof(event.err_stream) + sizeof("_65535")];
    const int nLength = std::snprintf(szText, sizeof(szText), "%s_%d", event.err_stream, m_lastRecord->layer_id);
    m_sink(szText, static_cast<uint32_t>(nLength) + 1);
    return Code_Ok;
}

} // namespace vantu
