// Text conversions between the launcher's UTF-8 strings and the Windows API's UTF-16.
#pragma once

#include <optional>
#include <string>

namespace vorlixa {

// Nothing when the text holds a NUL character, which a C string can't carry.
std::optional<std::wstring> toUtf16(const std::string& text);
std::string toUtf8(const std::wstring& text);
// The system's own description of an error code, without the trailing line break.
std::string systemMessage(unsigned long code);

}  // namespace vorlixa
