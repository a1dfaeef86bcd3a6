#pragma once

#include "windows/dscapture/base/com_object.h"

namespace vantu {

// A COM object that every apartment calls directly, as it does the system's monikers and activation objects.
template <class Main, class... Others>
class CFreeThreaded : public CComObject<CComRoot, Main, Others...>
{
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** ppObject) override
    {
        if (iid != IID_IMarshal)
            return CComObject<CComRoot, Main, Others...>::QueryInterface(iid, ppObject);
        return m_pMarshaler->QueryInterface(iid, ppObject);
    }

protected:
    CFreeThreaded() { CoCreateFreeThreadedMarshaler(static_cast<Main*>(this), m_pMarshaler.Put()); }

private:
    ComPtr<IUnknown> m_pMarshaler;
};

} // namespace vantu
