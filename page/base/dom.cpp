/*
 * Filters writes to page elements through a DomMirror, passing on to the host only those that
 * change something. Most setters record the new value with changed and then call the host if the
 * mirror is attached. Field values, focus and blur skip the record and depend on detached alone.
 */
#include "base/dom.h"

#include "base/host.h"

namespace game {

namespace {
// Records value under key; true when it differs from what was there (or nothing was).
template <class Map, class Value>
bool changed(Map& map, std::string_view key, const Value& value) {
  // The lookup takes the view directly, so a key string is built only for a first write.
  const auto it = map.find(key);
  if (it == map.end()) {
    map.emplace(std::string(key), value);
    return true;
  }
  if (it->second == value) return false;
  it->second = value;
  return true;
}

// The named map of element id, made on first use.
DomMirror::Named& namedOf(std::map<std::string, DomMirror::Named, std::less<>>& byId,
                          const char* id) {
  auto it = byId.find(std::string_view(id));
  if (it == byId.end()) it = byId.emplace(id, DomMirror::Named{}).first;
  return it->second;
}
}  // namespace

void setText(DomMirror& m, const char* id, std::string_view text) {
  auto it = m.text.find(std::string_view(id));
  if (it == m.text.end()) {
    it = m.text.emplace(id, std::string(text)).first;
  } else if (it->second == text) {
    return;
  } else {
    it->second.assign(text);
  }
  // Sends the stored copy because a string_view need not end in a NUL, which a C string must.
  if (!m.detached) host::setText(id, it->second.c_str());
}

void setClass(DomMirror& m, const char* id, const char* className, bool on) {
  auto it = m.classes.find(std::string_view(id));
  if (it == m.classes.end())
    it = m.classes.emplace(id, std::map<std::string, bool, std::less<>>{}).first;
  // The order of the test matters: changed runs first, so a detached mirror still records the
  // state.
  if (changed(it->second, className, on) && !m.detached) host::setClass(id, className, on);
}

void setHidden(DomMirror& m, const char* id, bool hidden) {
  if (changed(m.hidden, id, hidden) && !m.detached) host::setHidden(id, hidden);
}

void setInert(DomMirror& m, const char* id, bool inert) {
  if (changed(m.inert, id, inert) && !m.detached) host::setInert(id, inert);
}

void setDisabled(DomMirror& m, const char* id, bool disabled) {
  if (changed(m.disabled, id, disabled) && !m.detached) host::setDisabled(id, disabled);
}

void setAria(DomMirror& m, const char* id, const char* name, std::string_view value) {
  DomMirror::Named& named = namedOf(m.aria, id);
  if (!changed(named, name, std::string(value)) || m.detached) return;
  // The value is fetched back from the map for its NUL-terminated text; changed has just stored
  // it, so the find succeeds.
  host::setAria(id, name, named.find(std::string_view(name))->second.c_str());
}

void setStyle(DomMirror& m, const char* id, const char* property, std::string_view value) {
  DomMirror::Named& named = namedOf(m.style, id);
  if (!changed(named, property, std::string(value)) || m.detached) return;
  host::setStyle(id, property, named.find(std::string_view(property))->second.c_str());
}

void setRows(DomMirror& m, const char* id, int columns, const std::vector<std::string>& cells) {
  // The column count is part of the remembered text, so the same cells in a different layout count
  // as a change. The NUL after each cell keeps "ab", "c" apart from "a", "bc".
  std::string packed = std::to_string(columns) + '\n';
  for (const std::string& cell : cells) {
    packed += cell;
    packed += '\0';
  }
  if (!changed(m.rows, id, packed) || m.detached) return;
  // Digits hold no newline, so the first one ends the count even if cells contain others. Two
  // columns with cells "a" and "b" leave a body of four bytes, hence the explicit size.
  const std::string_view body = std::string_view(packed).substr(packed.find('\n') + 1);
  host::setRows(id, body.data(), body.size(), columns);
}

void setValue(DomMirror& m, const char* id, std::string_view value) {
  if (!m.detached) host::setValue(id, std::string(value));
}

void focusElement(DomMirror& m, const char* id) {
  if (!m.detached) host::focus(id);
}

void blurFocus(DomMirror& m) {
  if (!m.detached) host::blurFocus();
}

}  // namespace game
