#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/global_share.h"
#include "core/libraries/jpeg_wrapper.h"

namespace vantu {

// Decodes a camera's Motion-JPEG pictures to I420. Its owner uses it from one thread at a time.
class CMjpgProcess
{
public:
    // A picture that the library cannot decode is kept in the dump folder for study, when that folder exists. It ends
    // in a separator; the engine's is ..\logs beside its own module, which several programs may share.
    explicit CMjpgProcess(std::string strDumpFolder = EngineDumpFolder());
    CMjpgProcess(const CMjpgProcess&) = delete;
    CMjpgProcess& operator=(const CMjpgProcess&) = delete;
    ~CMjpgProcess() { DestroyDecoder(); }

    // The decoder works inside the destination, which must therefore have room for a 4:4:4 picture.
    static uint64_t DestinationSize(uint32_t ulWidth, uint32_t ulHeight);

    // Loads the library and makes the decoder, if that has not been done.
    [[nodiscard]] bool DoPrepareTJ();
    // Fails for a picture of another size.
    [[nodiscard]] bool Mjpg2I420(std::span<const uint8_t> jpeg, uint32_t ulWidth, uint32_t ulHeight,
                                 std::span<uint8_t> destination);

private:
    struct Header
    {
        int nWidth = -1;
        int nHeight = -1;
        int nSubsampling = -1;
    };

    std::optional<Header> ReadHeader(std::span<const uint8_t> jpeg);
    [[nodiscard]] bool CheckHeader(const Header& header, uint32_t ulWidth, uint32_t ulHeight, size_t destinationSize);
    void DestroyDecoder();
    void DumpFrame(const char* szFileName, std::span<const uint8_t> jpeg) const;

    static std::string EngineDumpFolder();

    const std::string m_strDumpFolder;
    CSharedService<CJpegWrapper> m_pJpegWrapper;
    void* m_hDecoder = nullptr;
};

} // namespace vantu
