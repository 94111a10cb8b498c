// A recording stand-in for the browser host, for native tests and tools. It
// keeps what the core sent (draw lists, element state, storage) so tests can
// look at it, and answers the platform facts from fields tests can set.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fakehost {

struct Canvas {
  double cssWidth = 800, cssHeight = 420;
  int backingWidth = 0, backingHeight = 0;
  double strokeCap = 0;      // the widest stroke in device pixels setStrokeCap asked for (0: none)
  std::vector<float> words;  // the last list drawn
  std::string strings;
  int frames = 0;
  std::array<int, 2> fittedFrom{};  // the size the last fitted list was drawn for
};

struct Element {
  std::string text, value;
  bool hidden = false, inert = false, focused = false, disabled = false;
  std::set<std::string> classes;
  std::map<std::string, std::string> aria, style;
  double cssLeft = 0, cssTop = 0;      // where elementBox places it in the viewport
  double cssWidth = 0, cssHeight = 0;  // the layout box elementSize answers with
  // A table body's rows as setRows left them, each a list of cell texts; a
  // row shorter than the columns asked for is kept short, as sent.
  std::vector<std::vector<std::string>> rows;
  bool selected = false;  // selectText selected its whole text
};

// The page's audio context as the fake plays it: created by the first
// audioOpen (when supported) in the state openedState, its clock set by tests.
struct Audio {
  bool supported = true;
  double sampleRate = 48000;
  int state = 0;        // what audioClock answers: 0 none, 1 not running, 2 running
  int openedState = 2;  // the state an open or a resume leaves the context in
  double time = 0;
  // Seconds the clock moves on for each clip decode a batch starts: the page
  // turns a clip's text into bytes on its own thread before the browser decodes it.
  double decodeSeconds = 0;
  int opens = 0;
  std::vector<double> commands;  // every batch, one after the other
  std::vector<std::size_t> batchSizes;
  std::vector<double> batchTimes;             // the clock when each batch arrived
  std::map<int, std::vector<float>> buffers;  // by handle, from audioBuffer
  std::set<int> ready;                        // handles audioBufferReady answers true for
};

// One request fetchStart was asked to send.
struct Fetch {
  int id = 0;
  std::string method, url, body;
  double timeoutMs = 0;
  int maxBodyBytes = 0;
};

struct State {
  std::map<std::string, Canvas> canvases;
  std::map<std::string, Element> elements;
  // Every element write in call order, as "setText id", "setHidden id",
  // "setInert id", "setClass id className", "setValue id", "focus id",
  // "setAria id name", "setStyle id property", "setDisabled id", "setRows id",
  // "selectText id" or "blurFocus".
  std::vector<std::string> domWrites;
  // Every layout read (elementSize, elementBox) in call order, with how many
  // element writes had been made before it.
  struct LayoutRead {
    std::string id;
    std::size_t writesBefore;
  };
  std::vector<LayoutRead> layoutReads;
  std::map<std::string, std::string> storage;
  bool storageFails = false;  // reads find nothing, writes are refused
  double now = 0;
  double wallClock = 1.7e12;  // milliseconds since 1970
  bool online = true;
  // The browser's English region names; regionName answers none when absent.
  bool regionNamesAvailable = true;
  std::map<std::string, std::string> regionNames = {{"DE", "Germany"}, {"FR", "France"}};
  double devicePixelRatio = 1;
  bool reducedMotion = false;
  uint8_t cryptoByte = 7;  // the next "random" byte; each one handed out counts it up
  // Fullscreen: whether the browser offers it, what it shows now, and the
  // requests made ("enter id" or "exit").
  bool fullscreenSupported = true;
  bool fullscreen = false;
  std::vector<std::string> fullscreenRequests;
  // The keyboard lock: whether the browser has one and whether Escape is held by the page.
  bool keyboardLockSupported = true;
  bool escapeLocked = false;
  // The gamepad readGamepad reports; empty for none.
  std::vector<float> gamepad;
  Audio audio;
  // The page's build settings pageSetting answers with (none by default).
  std::map<std::string, std::string> settings;
  std::vector<Fetch> fetches;  // every request started, in order
};

// The one fake host of the process; reset() before each test.
State& state();
void reset();
// The strings of a recorded list, in index order.
std::vector<std::string> stringTable(const Canvas& c);

}  // namespace fakehost
