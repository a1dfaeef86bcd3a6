// Objects of ours that keep their attributes in a store of the system's.
#pragma once

#include <mfobjects.h>

#include "core/os/windows/com_ptr.h"

namespace vantu {

// Implements every IMFAttributes operation of Base through m_pAttributes.
template <class Base>
class CAttributeStore : public Base
{
public:
    // clang-format off
#define FORWARD(Name, Parameters, Arguments) STDMETHODIMP Name Parameters override { return m_pAttributes->Name Arguments; }
    FORWARD(GetItem, (REFGUID k, PROPVARIANT* v), (k, v))
    FORWARD(GetItemType, (REFGUID k, MF_ATTRIBUTE_TYPE* v), (k, v))
    FORWARD(CompareItem, (REFGUID k, REFPROPVARIANT v, BOOL* r), (k, v, r))
    FORWARD(Compare, (IMFAttributes* o, MF_ATTRIBUTES_MATCH_TYPE t, BOOL* r), (o, t, r))
    FORWARD(GetUINT32, (REFGUID k, UINT32* v), (k, v))
    FORWARD(GetUINT64, (REFGUID k, UINT64* v), (k, v))
    FORWARD(GetDouble, (REFGUID k, double* v), (k, v))
    FORWARD(GetGUID, (REFGUID k, GUID* v), (k, v))
    FORWARD(GetStringLength, (REFGUID k, UINT32* n), (k, n))
    FORWARD(GetString, (REFGUID k, LPWSTR v, UINT32 c, UINT32* n), (k, v, c, n))
    FORWARD(GetAllocatedString, (REFGUID k, LPWSTR* v, UINT32* n), (k, v, n))
    FORWARD(GetBlobSize, (REFGUID k, UINT32* n), (k, n))
    FORWARD(GetBlob, (REFGUID k, UINT8* v, UINT32 c, UINT32* n), (k, v, c, n))
    FORWARD(GetAllocatedBlob, (REFGUID k, UINT8** v, UINT32* n), (k, v, n))
    FORWARD(GetUnknown, (REFGUID k, REFIID i, void** v), (k, i, v))
    FORWARD(SetItem, (REFGUID k, REFPROPVARIANT v), (k, v))
    FORWARD(DeleteItem, (REFGUID k), (k))
    FORWARD(DeleteAllItems, (), ())
    FORWARD(SetUINT32, (REFGUID k, UINT32 v), (k, v))
    FORWARD(SetUINT64, (REFGUID k, UINT64 v), (k, v))
    FORWARD(SetDouble, (REFGUID k, double v), (k, v))
    FORWARD(SetGUID, (REFGUID k, REFGUID v), (k, v))
    FORWARD(SetString, (REFGUID k, LPCWSTR v), (k, v))
    FORWARD(SetBlob, (REFGUID k, const UINT8* v, UINT32 n), (k, v, n))
    FORWARD(SetUnknown, (REFGUID k, IUnknown* v), (k, v))
    FORWARD(LockStore, (), ())
    FORWARD(UnlockStore, (), ())
    FORWARD(GetCount, (UINT32* n), (n))
    FORWARD(GetItemByIndex, (UINT32 i, GUID* k, PROPVARIANT* v), (i, k, v))
    FORWARD(CopyAllItems, (IMFAttributes* o), (o))
#undef FORWARD
    // clang-format on

protected:
    ComPtr<IMFAttributes> m_pAttributes;
};

} // namespace vantu
