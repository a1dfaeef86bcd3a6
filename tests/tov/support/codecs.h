// The libraries' objects as the engine drives them, with their results in containers.
#pragma once

#include "pex/pex.h"
#include "test_picture.h"

#include <optional>
#include <string>

namespace vantu::test {

using ByteVector = std::vector<uint8_t>;

class CEventLog final : public tovIEventCallBack
{
public:
    tovResult Notify(int32_t nEvent, void* pRecord) override;

    std::vector<std::string> texts; // of the error events whose size was right
};

class CTestVpp
{
public:
    CTestVpp();
    CTestVpp(const CTestVpp&) = delete;
    ~CTestVpp();

    tovIVpp* operator->() const { return m_pVpp; }
    tovResult Transform(tovMethod method, const CTestPicture& source, const CTestPicture& destination) const;
    tovResult SetBackgroundOption(tovBgOption option, const void* pValue) const;

private:
    tovIVpp* m_pVpp = nullptr;
};

struct CodedLayer
{
    BsExt info;
    ByteVector stream;
    std::vector<ByteVector> nals;
    size_t position = 0; // in the encoder's output

    bool StandsAlone() const { return info.PicId == info.RefPicId; }
};

struct H263
{
};

LayerEncodeConfig Layer(int width, int height, float fps, uint32_t bitRate, int temporalLayers = 1);

class CTestEncoder
{
public:
    explicit CTestEncoder(tovCodecKind kind = kTovCodecCamera);
    explicit CTestEncoder(H263);
    CTestEncoder(const CTestEncoder&) = delete;
    ~CTestEncoder();

    tovResult Configure(std::vector<LayerEncodeConfig> layers, float inputRate = 30,
                        uint16_t mode = kTovConnectLayered);

    template <class T>
    tovResult Set(tovEncoderOption option, const T& value)
    {
        return m_pEncoder->Set(option, &value);
    }

    // Returns the records that are not empty.
    std::vector<CodedLayer> Encode(const CTestPicture& picture, bool bChanged = true,
                                   tovRotation rotation = kTovRotate0);
    tovIEncoder* operator->() const { return m_pEncoder; }

    CEventLog events;
    tovResult lastResult = Code_Ok;
    uint32_t lastRecordCount = 0;

private:
    void Init();

    tovIEncoder* m_pEncoder = nullptr;
    decltype(&DestroyEncoderInterface) m_destroy;
};

// Like the sharing decoders, it lends the library one buffer again and again.
class CTestDecoder final : tovIBufferCallBack
{
public:
    explicit CTestDecoder(tovCodecKind kind = kTovCodecCamera, tovDecoderMode mode = kTovModeDecode);
    explicit CTestDecoder(H263);
    CTestDecoder(const CTestDecoder&) = delete;
    ~CTestDecoder() override;

    // These parse instead where that is the mode.
    tovResult Decode(std::span<const uint8_t> stream);
    tovResult DecodeNals(const std::vector<ByteVector>& nals);

    CTestPicture Picture() const { return CTestPicture(pic); }
    tovIDecoder* operator->() const { return m_pDecoder; }

    tovPic pic;
    tovDecodedPicExt extension;
    CEventLog events;
    ByteVector buffer;
    int buffersInUse = 0; // handed out, and neither released nor delivered
    bool bRefuseBuffers = false;

private:
    tovResult QueryBuffer(uint8_t** ppBuffer, uint32_t ulSize) override;
    tovResult AddRef(uint8_t*) override { return ++buffersInUse, Code_Ok; }
    tovResult Release(uint8_t*) override { return --buffersInUse, Code_Ok; }
    void Init();
    tovResult Run(LayerBs layer);

    tovIDecoder* m_pDecoder = nullptr;
    decltype(&DestroyDecoderInterface) m_destroy;
    tovDecoderMode m_mode = kTovModeDecode;
};

// The pictures of all layers for some frames of the moving scene.
std::vector<CodedLayer> EncodeScene(CTestEncoder& encoder, int width, int height, int frames, int firstFrame = 0);

} // namespace vantu::test
