#include "windows/mfcapture/mf_dumps.h"

#include <algorithm>

#include "core/arithmetic.h"
#include "core/os/windows/com_ptr.h"
#include "core/os/windows/text.h"
#include "core/trace.h"

namespace vantu {
namespace {

bool IsAmong(const GUID& guid, std::initializer_list<GUID> guids)
{
    return std::ranges::count(guids, guid) != 0;
}

double OffsetValue(const MFOffset& offset)
{
    constexpr double kFractionsPerUnit = 65536;
    return offset.value + offset.fract / kFractionsPerUnit;
}

bool DumpArea(const PROPVARIANT& value)
{
    MFVideoArea area{};
    if (value.vt != (VT_VECTOR | VT_UI1) || value.caub.cElems < sizeof(area))
        return false;
    memcpy(&area, value.caub.pElems, sizeof(area));
    Trace(kTraceInfo, "(%f,%f) (%ld,%ld)", OffsetValue(area.OffsetX), OffsetValue(area.OffsetY), area.Area.cx,
          area.Area.cy);
    return true;
}

void DumpPlainValue(const PROPVARIANT& value)
{
    switch (value.vt) {
    case VT_UI4: Trace(kTraceInfo, "%ld", value.lVal); break;
    case VT_UI8: Trace(kTraceInfo, "%lld", value.hVal.QuadPart); break;
    case VT_R8: Trace(kTraceInfo, "%f", value.dblVal); break;
    case VT_CLSID: Trace(kTraceInfo, "%s", MFGuidName(*value.puuid).c_str()); break;
    case VT_LPWSTR: Trace(kTraceInfo, "%s", ToUtf8(value.pwszVal).c_str()); break;
    case VT_VECTOR | VT_UI1: Trace(kTraceInfo, "<<byte array>>"); break;
    case VT_UNKNOWN: Trace(kTraceInfo, "IUnknown"); break;
    default: Trace(kTraceInfo, "Unexpected attribute type (vt = %d)", value.vt); break;
    }
}

bool DumpAttribute(IMFMediaType* pType, UINT32 ulIndex)
{
    GUID key{};
    PROPVARIANT value;
    PropVariantInit(&value);
    if (FAILED(pType->GetItemByIndex(ulIndex, &key, &value)))
        return false;

    Trace(kTraceInfo, "\t%s\t", MFGuidName(key).c_str());
    bool bReadable = true;
    if (value.vt == VT_UI8 && IsAmong(key, {MF_MT_FRAME_RATE, MF_MT_FRAME_RATE_RANGE_MAX, MF_MT_FRAME_RATE_RANGE_MIN,
                                            MF_MT_FRAME_SIZE, MF_MT_PIXEL_ASPECT_RATIO}))
        Trace(kTraceInfo, "%d x %d", HighWord(value.uhVal.QuadPart), LowWord(value.uhVal.QuadPart));
    else if (IsAmong(key, {MF_MT_GEOMETRIC_APERTURE, MF_MT_MINIMUM_DISPLAY_APERTURE, MF_MT_PAN_SCAN_APERTURE}))
        bReadable = DumpArea(value);
    else
        DumpPlainValue(value);
    PropVariantClear(&value);
    return bReadable;
}

// One object's dump, from its begin line to its end line.
template <class Object>
class CObjectDump
{
public:
    CObjectDump(const char* szFunction, Object* pObject) : m_szFunction(szFunction), m_pObject(pObject)
    {
        Trace(kTraceInfo, "%s() begin! 0x%p", m_szFunction, m_pObject);
    }
    ~CObjectDump() { Trace(kTraceInfo, "%s() end! 0x%p", m_szFunction, m_pObject); }

    bool Check(const char* szCall, HRESULT hr) const
    {
        if (FAILED(hr))
            Trace(kTraceInfo, "%s() %s failed! hr=0x%lx", m_szFunction, szCall, hr);
        return SUCCEEDED(hr);
    }

    // Traces one number and returns it, or 0 when it cannot be read.
    template <class Value>
    Value Field(const char* szField, const char* szGetter, HRESULT (STDMETHODCALLTYPE Object::*getter)(Value*)) const
    {
        Value value{};
        if (!Check(szGetter, (m_pObject->*getter)(&value)))
            return {};
        Trace(kTraceInfo, "%s() %s = %llu", m_szFunction, szField, static_cast<unsigned long long>(value));
        return value;
    }

private:
    const char* const m_szFunction;
    Object* const m_pObject;
};

} // namespace

void Dump_MFMediaType(IMFMediaType* pType)
{
    if (!pType) {
        Trace(kTraceInfo, "Dump_MFMediaType(), pType is empty!");
        return;
    }
    Trace(kTraceInfo, "Dump_MFMediaType() begin!");
    UINT32 ulCount = 0;
    if (SUCCEEDED(pType->GetCount(&ulCount)) && ulCount == 0)
        Trace(kTraceInfo, "Empty media type.\n");
    for (UINT32 ulIndex = 0; ulIndex < ulCount && DumpAttribute(pType, ulIndex); ++ulIndex) {
    }
    Trace(kTraceInfo, "Dump_MFMediaType() end!");
}

// The three below run for every picture, so they touch nothing unless someone listens.

void Dump_IMFSample(IMFSample* pSample)
{
    if (!IsTraceEnabled(kTraceInfo))
        return;
    const CObjectDump dump(__func__, pSample);
    dump.Field("cbTotalLength", "GetTotalLength", &IMFSample::GetTotalLength);
    dump.Field("hnsSampleDuration", "GetSampleDuration", &IMFSample::GetSampleDuration);
    dump.Field("hnsSampleTime", "GetSampleTime", &IMFSample::GetSampleTime);
    dump.Field("dwSampleFlags", "GetSampleFlags", &IMFSample::GetSampleFlags);
    const DWORD dwBuffers = dump.Field("cBuffers", "GetBufferCount", &IMFSample::GetBufferCount);
    ComPtr<IMFMediaBuffer> pBuffer;
    for (DWORD dwIndex = 0; dwIndex < dwBuffers && SUCCEEDED(pSample->GetBufferByIndex(dwIndex, pBuffer.Put()));
         ++dwIndex)
        Dump_IMFMediaBuffer(pBuffer.Get());
}

void Dump_IMFMediaBuffer(IMFMediaBuffer* pBuffer)
{
    if (!IsTraceEnabled(kTraceInfo))
        return;
    const CObjectDump dump(__func__, pBuffer);
    dump.Field("cbMaxLength", "GetMaxLength", &IMFMediaBuffer::GetMaxLength);
    dump.Field("cbCurrentLength", "GetCurrentLength", &IMFMediaBuffer::GetCurrentLength);
    if (const auto p2DBuffer = ComQuery<IMF2DBuffer>(pBuffer))
        Dump_IMF2DBuffer(p2DBuffer.Get());
    else
        Trace(kTraceInfo, "Dump_IMFMediaBuffer() no IMF2DBuffer");
}

void Dump_IMF2DBuffer(IMF2DBuffer* pBuffer)
{
    if (!IsTraceEnabled(kTraceInfo))
        return;
    const CObjectDump dump(__func__, pBuffer);
    dump.Field("fIsContiguous", "IsContiguousFormat", &IMF2DBuffer::IsContiguousFormat);
    dump.Field("cbLength", "GetContiguousLength", &IMF2DBuffer::GetContiguousLength);
    BYTE* pTopRow = nullptr;
    LONG lPitch = 0;
    if (dump.Check("Lock2D", pBuffer->Lock2D(&pTopRow, &lPitch))) {
        Trace(kTraceInfo, "Dump_IMF2DBuffer() pbScanline0 = 0x%p,lPitch = %ld", pTopRow, lPitch);
        pBuffer->Unlock2D();
    }
}

} // namespace vantu
