/*
 * Fans each cursor and frame out to the connected outputs, one after another, through CTee's
 * ForEachOutput, whose result is what the producer gets back. Arguments are forwarded without a
 * check, so a null record is left for the receiver to refuse, as CASFilter does.
 */
#pragma once

#include "vantu/sharing_filters.h"
#include "video/tee.h"

namespace vantu {

class CASTee final : public CTee<IASTeeOutput, IASInput, IASInputGuard, IASInputQuery>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IKvUnknown** ppOut) { return CreateComponent<CASTee>(ppOut); }

    KvResult ReceiveCursorData(uint32_t ulId, const ASCursorInfo* pInfo, const ASSize* pLogicalSize,
                               const ASPoint* pLogicalPosition, uint32_t ulTimestamp) override
    {
        // The outputs' results are ignored.
        return ForEachOutput([&](IASInput& output) {
            (void)output.ReceiveCursorData(ulId, pInfo, pLogicalSize, pLogicalPosition, ulTimestamp);
        });
    }

    // Nothing is copied: the outputs are given the same pointers, and one that needs the data
    // later must copy it, as CASRepeater does.
    KvResult ReceiveASData(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                           const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChangedRgnNum,
                           const ASSize* pLogicalSize, uint32_t ulTimestamp) override
    {
        // The outputs' results are ignored.
        return ForEachOutput([&](IASInput& output) {
            (void)output.ReceiveASData(ulId, pData, ulDataLen, pFormat, prgnValid, prgnChanged, ulChangedRgnNum,
                                       pLogicalSize, ulTimestamp);
        });
    }
};

} // namespace vantu
