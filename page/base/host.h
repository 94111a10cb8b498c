// Every call the core makes into the browser. The page's JavaScript host
// implements them; native tests and tools link a recording fake instead.
// Nothing else in the core reaches the browser.
//
// The calls and their contracts are listed once, in base/host_calls.h; this
// header declares them and adds the few C++ conveniences over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace host {

// What readGamepad fills: four axes, then seventeen buttons.
inline constexpr std::size_t GAMEPAD_AXES = 4;
inline constexpr std::size_t GAMEPAD_BUTTONS = 17;
inline constexpr std::size_t GAMEPAD_VALUES = GAMEPAD_AXES + GAMEPAD_BUTTONS;

#define HOST_CALL(name, result, params, args) result name params;
#include "base/host_calls.h"
#undef HOST_CALL

// --- conveniences over the raw calls ----------------------------------------

inline void setText(const char* id, const std::string& text) {
  setText(id, text.c_str());
}
inline void setValue(const char* id, const std::string& value) {
  setValue(id, value.c_str());
}
inline bool storageSet(const char* key, const std::string& value) {
  return storageSet(key, value.c_str());
}

// Reads a string the host copies as storageRead does (its length answered
// either way, -1 for none) into *value; false, and *value untouched, for none.
template <class Read>
bool readString(Read read, std::string* value) {
  // Most strings fit the first buffer; a longer one is read again at its size.
  std::string buf(256, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int needed = read(buf.data(), buf.size());
    if (needed < 0) return false;
    if (static_cast<std::size_t>(needed) < buf.size()) {
      buf.resize(static_cast<std::size_t>(needed));
      *value = std::move(buf);
      return true;
    }
    buf.assign(static_cast<std::size_t>(needed) + 1, '\0');
  }
  return false;  // it grew between the two reads: treat as unreadable this time
}

// Reads the string stored under key into *value; false (and *value untouched)
// when absent or when storage is unavailable.
inline bool storageGet(const char* key, std::string* value) {
  return readString([key](char* buf, std::size_t n) { return storageRead(key, buf, n); }, value);
}

// The English name of a region code; false without the browser's service.
inline bool regionNameGet(const char* code, std::string* value) {
  return readString([code](char* buf, std::size_t n) { return regionName(code, buf, n); }, value);
}

// The page setting with this name; false when the page has none.
inline bool pageSettingGet(const char* name, std::string* value) {
  return readString([name](char* buf, std::size_t n) { return pageSetting(name, buf, n); }, value);
}

}  // namespace host
