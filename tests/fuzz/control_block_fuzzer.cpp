/*
 * Reads the input as one control block and traps if an accepted block does not write back to the
 * same bytes or names a button of kMouseButtonCount or above.
 */
#include "ruxshare/control/control_block.h"

#include <algorithm>

using namespace vantu::rux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::span block(pData, nSize);
    if (const std::optional<ControlEvent> event = ReadControlBlock(block)) {
        const bool bButton =
            event->kind == ControlEvent::Kind::ButtonDown || event->kind == ControlEvent::Kind::ButtonUp;
        if (!std::ranges::equal(WriteControlBlock(*event), block) || (bButton && event->ulValue >= kMouseButtonCount))
            __builtin_trap();
    }
    return 0;
}
