// Streams made by hand, and a codec that does what each picture tells it to.
#pragma once

#include "core/global_share.h"
#include "core/libraries/codec_wrappers.h"
#include "receive/support/receiver.h"

#include <optional>

namespace vantu::test {

// While it lives, the engine's decoders and parsers are scripted ones. A picture's luma is the low byte of its id.
class CScriptedCodec
{
public:
    static constexpr VideoSize kSize{30, 18};

    CScriptedCodec();
    ~CScriptedCodec();

    static std::optional<int32_t> LastKind();

private:
    CSharedService<CTovWrapper> m_tov;
    TovEntryPoints m_original;
};

struct ScriptedPicture
{
    uint16_t usId = 0;
    uint16_t usRefId = 0; // an IDR picture names itself
    bool bBase = true;
    uint8_t uSpatialId = 0;
    uint8_t uTemporalId = 0;
    int16_t nResult = Code_Ok; // of the scripted codec
    uint32_t ulSize = 100;
    uint8_t uRotation = 0;
    ASSize logicalSize{};
    IBitstreamEncryptionFilter* pCipher = nullptr;

    ByteVector ClearBytes() const;
};

// Packs pictures as the sender of that stream would, 40 ms apart. Sequence numbers and time stamps soon wrap.
class CScriptedStream
{
public:
    static constexpr uint32_t kFrameMs = 40;
    static constexpr uint32_t kMaxPayload = 1200;

    explicit CScriptedStream(Stream stream) : m_stream(stream) {}

    std::vector<ByteVector> Pack(const ScriptedPicture& picture);

    uint32_t ulNextTimestamp = 0U - 20 * kFrameMs * 90;
    uint16_t usNextSequence = 0xFFFE;

private:
    const Stream m_stream;
    uint16_t m_usKeyId = 0;
};

// A colour cursor of this many pixels each way, whose bits last as long as it does.
struct TestCursor
{
    explicit TestCursor(int32_t nSize, uint32_t ulId = 5);
    TestCursor(const TestCursor&) = delete;

    ByteVector mask;
    ByteVector colours;
    ASCursor cursor;
};

} // namespace vantu::test
