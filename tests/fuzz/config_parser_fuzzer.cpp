// The text of a room sender's debugging file.
#include "core/os/system.h"
#include "send/room/config_parser.h"

#include <cstdlib>

using namespace vantu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    // The parser reads the input through a FILE in memory. Mode "r" only reads, so casting away
    // const changes nothing in the input.
    const FilePtr pFile(fmemopen(const_cast<uint8_t*>(pData), size, "r"));
    if (pFile &&
        CConfigParser::FindValue(pFile.get(), "[video]", "width").value_or("").size() > CConfigParser::kMaxFieldLength)
        std::abort();
    return 0;
}
