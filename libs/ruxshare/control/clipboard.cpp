#include "ruxshare/control/clipboard.h"

#include "core/os/windows/text.h"
#include "ruxshare/common/window.h"

#include <algorithm>
#include <cstring>

namespace vantu::rux {
namespace {

// Other programs open the clipboard for a moment whenever it changes.
bool OpenPatiently(HWND hOwner)
{
    constexpr int kAttempts = 20;
    constexpr DWORD kPauseMs = 10;
    for (int i = 0; i < kAttempts; ++i) {
        if (OpenClipboard(hOwner))
            return true;
        Sleep(kPauseMs);
    }
    return false;
}

} // namespace

std::optional<std::string> ReadClipboardText()
{
    if (!OpenClipboard(nullptr))
        return std::nullopt;

    std::string strText;
    const HANDLE hData = GetClipboardData(CF_UNICODETEXT);
    if (const auto* pText = static_cast<const wchar_t*>(hData ? GlobalLock(hData) : nullptr)) {
        strText = ToUtf8(std::wstring(pText, std::find(pText, pText + GlobalSize(hData) / sizeof(wchar_t), 0)).c_str());
        GlobalUnlock(hData);
    }
    CloseClipboard();
    return strText.size() <= kMaxClipboardBytes ? strText : std::string();
}

void WriteClipboardText(const std::string& strText)
{
    const CWindow owner({.dwStyle = 0, .hParent = HWND_MESSAGE}, nullptr);
    if (!OpenPatiently(owner))
        return;

    const std::wstring strWide = ToUtf16(strText.c_str());
    const size_t bytes = (strWide.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(hData), strWide.c_str(), bytes);
        GlobalUnlock(hData);
        if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, hData))
            GlobalFree(hData);
    }
    CloseClipboard();
}

} // namespace vantu::rux
