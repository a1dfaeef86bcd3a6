#pragma once

#include <algorithm>
#include <vector>

#include "windows/dscapture/base/com_object.h"

namespace vantu {

// A COM enumerator over a snapshot. Item is a ComPtr or a CMediaType; Out is what Next hands to its caller.
template <class Interface, class Item, class Out>
class CEnumerator final : public CComObject<CComRoot, Interface>
{
public:
    explicit CEnumerator(std::vector<Item> items, size_t position = 0) : m_items(std::move(items)), m_position(position)
    {}

    static HRESULT Create(std::vector<Item> items, Interface** ppEnumerator, size_t position = 0)
    {
        return HandOut(MakeComObject<CEnumerator>(std::move(items), position).Get(), ppEnumerator);
    }

    STDMETHODIMP Next(ULONG ulWanted, Out** ppItems, ULONG* pulFetched) override
    {
        if (!ppItems || (!pulFetched && ulWanted > 1))
            return E_POINTER;
        ULONG ulFetched = 0;
        while (ulFetched < ulWanted && m_position < m_items.size() && SUCCEEDED(CopyNext(&ppItems[ulFetched])))
            ++ulFetched;
        if (pulFetched)
            *pulFetched = ulFetched;
        return ulFetched == ulWanted ? S_OK : S_FALSE;
    }

    STDMETHODIMP Skip(ULONG ulCount) override
    {
        const size_t left = m_items.size() - m_position;
        m_position += std::min<size_t>(ulCount, left);
        return ulCount <= left ? S_OK : S_FALSE;
    }

    STDMETHODIMP Reset() override
    {
        m_position = 0;
        return S_OK;
    }

    STDMETHODIMP Clone(Interface** ppEnumerator) override { return Create(m_items, ppEnumerator, m_position); }

private:
    HRESULT CopyNext(Out** ppItem)
    {
        const Item& item = m_items[m_position++];
        if constexpr (std::is_base_of_v<IUnknown, Out>)
            return HandOut(item.Get(), ppItem);
        else
            return item.CopyTo(ppItem);
    }

    const std::vector<Item> m_items;
    size_t m_position;
};

} // namespace vantu
