// A memory of what the core last wrote to the page's elements, so a frame that
// sets the same text, class, attribute, style, hidden, inert or disabled state
// again costs no host call.
// Every write made through a mirror must go through it: a write that bypasses it
// leaves it remembering a value the page no longer shows.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct DomMirror {
  // Keyed by element id (and class name); std::less<> finds by string_view
  // without building a string.
  std::map<std::string, std::string, std::less<>> text;
  std::map<std::string, std::map<std::string, bool, std::less<>>, std::less<>> classes;
  using Named = std::map<std::string, std::string, std::less<>>;
  std::map<std::string, Named, std::less<>> aria, style;  // by id, then name
  std::map<std::string, bool, std::less<>> hidden, inert, disabled;
  std::map<std::string, std::string, std::less<>> rows;  // a table body's cells, NUL-ended
  // A scratch game's mirror (a headless simulation inside the page) remembers
  // its writes but sends none: the page shows the real game.
  bool detached = false;
};
// Field values are not mirrored: the player edits them, so what the core last
// wrote says nothing about what the field holds now. setValue always writes
// (unless detached).

// Each writes through host:: only when the value differs from the last one
// written through this mirror; the first write for an element always goes through.
// A detached mirror never writes.
void setText(DomMirror& m, const char* id, std::string_view text);
void setClass(DomMirror& m, const char* id, const char* className, bool on);
void setHidden(DomMirror& m, const char* id, bool hidden);
void setInert(DomMirror& m, const char* id, bool inert);
void setDisabled(DomMirror& m, const char* id, bool disabled);
void setAria(DomMirror& m, const char* id, const char* name, std::string_view value);
void setStyle(DomMirror& m, const char* id, const char* property, std::string_view value);
// A table body's rows as text cells, columns to a row (host::setRows).
void setRows(DomMirror& m, const char* id, int columns, const std::vector<std::string>& cells);
void setValue(DomMirror& m, const char* id, std::string_view value);
// Keyboard focus to the element, or away from whichever holds it (unless detached).
void focusElement(DomMirror& m, const char* id);
void blurFocus(DomMirror& m);

}  // namespace game
