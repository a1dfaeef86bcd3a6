// Another process for the tests to share or to filter: a grey window of 100 by 100 pixels at (300, 20), until it is
// terminated.

#include <windows.h>

int main()
{
    const WNDCLASSW windowClass{.lpfnWndProc = DefWindowProcW,
                                .hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                                .lpszClassName = L"OtherApplication"};
    RegisterClassW(&windowClass);
    ShowWindow(
        CreateWindowW(windowClass.lpszClassName, L"", WS_POPUP, 300, 20, 100, 100, nullptr, nullptr, nullptr, nullptr),
        SW_SHOWNOACTIVATE);
    for (MSG msg; GetMessageW(&msg, nullptr, 0, 0);)
        DispatchMessageW(&msg);
}
