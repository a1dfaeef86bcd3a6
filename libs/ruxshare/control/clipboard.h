// The clipboard's text as UTF-8. Both can wait for the clipboard's owner, so they belong on the window thread.
#pragma once

#include <optional>
#include <string>

namespace vantu::rux {

constexpr size_t kMaxClipboardBytes = 1 << 20;

// Nothing while another program has the clipboard open; empty when it holds no text, or too much.
std::optional<std::string> ReadClipboardText();
void WriteClipboardText(const std::string& strText);

} // namespace vantu::rux
