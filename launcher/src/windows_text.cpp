/*
 * Wraps Win32 text calls in standard strings. Both converters ask the API for the length first and
 * then fill a string of that size, and systemMessage passes its wide text through toUtf8.
 */
#include "windows_text.h"

#include <windows.h>

namespace vorlixa {

std::optional<std::wstring> toUtf16(const std::string& text) {
  if (text.find('\0') != std::string::npos) return std::nullopt;
  // The API treats a length of zero as an error, so empty text is answered before any call.
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string systemMessage(unsigned long code) {
  wchar_t* buffer = nullptr;
  // Windows allocates the text and writes its address into buffer, hence the cast and the
  // LocalFree below. Ignoring inserts leaves placeholders such as %1 untouched, since no arguments
  // are passed.
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const DWORD length =
      FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "error " + std::to_string(code);
  std::wstring message(buffer, length);
  LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return toUtf8(message);
}

}  // namespace vorlixa
