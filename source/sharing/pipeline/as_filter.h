#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/frames/output.h"

namespace vantu {

// The skeleton of an element with one guarded sharing input and one output. It refuses calls that lack a record or
// data, and hands the others to the element as records.
template <class OutputPort>
class CASFilter : public CComponent<IASInput, CASInputGuard, OutputPort>
{
public:
    KvResult ReceiveCursorData(uint32_t ulId, const ASCursorInfo* pInfo, const ASSize* pLogicalSize,
                               const ASPoint* pLogicalPosition, uint32_t ulTimestamp) final
    {
        if (!pInfo || !pLogicalSize || !pLogicalPosition)
            return kInvalidArgument;
        return OnCursor(Site(__func__), {ulId, *pInfo, *pLogicalSize, *pLogicalPosition, ulTimestamp});
    }

    KvResult ReceiveASData(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                           const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChangedRgnNum,
                           const ASSize* pLogicalSize, uint32_t ulTimestamp) final
    {
        const TraceSite site = Site(__func__);
        const std::optional<ASFrame> frame = ReadSharingFrame(site, ulId, pData, ulDataLen, pFormat, prgnValid,
                                                              prgnChanged, ulChangedRgnNum, pLogicalSize, ulTimestamp);
        return frame ? OnFrame(site, *frame) : kInvalidArgument;
    }

protected:
    explicit CASFilter(const char* szClass) : m_szClass(szClass) {}

    TraceSite Site(const char* szOperation) const { return {this, m_szClass, szOperation}; }

    // The producer's output lock serialises these calls, and the guard's hooks with them.
    [[nodiscard]] virtual KvResult OnCursor(const TraceSite& site, const ASCursor& cursor) = 0;
    [[nodiscard]] virtual KvResult OnFrame(const TraceSite& site, const ASFrame& frame) = 0;

    const char* const m_szClass;
};

} // namespace vantu
