#include "support/heap.h"

#include <windows.h>

#include <vector>

namespace vantu {

double HeapBusyBytes()
{
    // Room for heaps that are made while the list is read.
    constexpr DWORD kSpareHeaps = 16;
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + kSpareHeaps);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    double dBusy = 0;
    for (HANDLE hHeap : heaps) {
        if (!HeapLock(hHeap))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(hHeap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                dBusy += entry.cbData;
        }
        HeapUnlock(hHeap);
    }
    return dBusy;
}

} // namespace vantu
