// What a camera may send as MJPG. The first two bytes are the size that was agreed with it.
#include <vector>

#include "capture/mjpg_process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    if (size < 2)
        return 0;
    static vantu::CMjpgProcess* const s_pProcess = new vantu::CMjpgProcess;
    std::vector<uint8_t> picture(vantu::CMjpgProcess::DestinationSize(pData[0], pData[1]));
    (void)s_pProcess->Mjpg2I420({pData + 2, size - 2}, pData[0], pData[1], picture); // Only faults matter here.
    return 0;
}
