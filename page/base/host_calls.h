// The list of host calls: every call the core makes into the browser, once.
//
// Each entry is HOST_CALL(name, result, (parameters), (arguments)) with its
// contract in the comment above it. Includers define HOST_CALL to turn the list
// into what they need: base/host.h declares host::name, the page build
// (shell/host_web.cpp) imports js_name from page/host/core_imports.js and
// forwards to it, the native fake (tests/support/fake_host.cpp) records.
// tools/bundle-page.mjs checks the JavaScript side against this list.
//
// Parameters stay C types a WebAssembly import can carry as numbers: int, bool,
// double, pointers, std::size_t. No 64-bit integers (they would arrive as BigInt).
// Strings are NUL-ended UTF-8; the host copies what it keeps before returning.
//
// No include guard: this file is meant to be included more than once.

// clang-format off

// --- canvas ---------------------------------------------------------------

// Replays one frame's command list (base/draw_list.h) on the canvas with this
// element id. Once per canvas per frame; never for anything but drawing.
HOST_CALL(drawCanvas, void,
          (const char* canvasId, const float* words, std::size_t wordCount, const char* strings,
           std::size_t stringBytes),
          (canvasId, words, wordCount, strings, stringBytes))

// Sets the canvas backing store in device pixels; a no-op when unchanged. Only
// the code that sizes a canvas calls it, on a measured change of its box: a
// real change clears the canvas.
HOST_CALL(setCanvasBacking, void, (const char* canvasId, int width, int height),
          (canvasId, width, height))

// Caps the width of every stroke replayed on the canvas with this element id
// at this many device pixels (0: no cap), whatever transform is in force; the
// colours and their alpha stay as the list gives them. For the detail levels
// only: the draw list itself is never changed for it. Holds until changed.
HOST_CALL(setStrokeCap, void, (const char* canvasId, double devicePixels),
          (canvasId, devicePixels))

// Replays one frame's command list made for a canvas of fromWidth x fromHeight
// device pixels onto the canvas with this element id, scaled to fit and
// centred, the rest black; the canvas keeps its own backing store. For showing
// a watched run's view in the page's own canvas; once per frame.
HOST_CALL(drawCanvasFitted, void,
          (const char* canvasId, const float* words, std::size_t wordCount, const char* strings,
           std::size_t stringBytes, int fromWidth, int fromHeight),
          (canvasId, words, wordCount, strings, stringBytes, fromWidth, fromHeight))

// --- dom (elements by id; a missing element makes every call a no-op) -----

// Sets the element's text content: always as text, never parsed as markup.
HOST_CALL(setText, void, (const char* id, const char* text), (id, text))

// Shows or hides the element (its hidden attribute). Write-only: the core keeps
// what it has shown instead of asking the page.
HOST_CALL(setHidden, void, (const char* id, bool hidden), (id, hidden))

// Makes the element and its descendants inert (unfocusable, unclickable) or not.
HOST_CALL(setInert, void, (const char* id, bool inert), (id, inert))

// Adds or removes one class name on the element. For styling states only; never
// to store game state the core would read back.
HOST_CALL(setClass, void, (const char* id, const char* className, bool on), (id, className, on))

// Sets a form field's value (elements without one ignore it). The player's own
// edits reach the core with the input events, never by reading the field.
HOST_CALL(setValue, void, (const char* id, const char* value), (id, value))

// Moves keyboard focus to the element without scrolling the page.
HOST_CALL(focus, void, (const char* id), (id))

// Takes keyboard focus away from whichever element holds it.
HOST_CALL(blurFocus, void, (), ())

// The element's layout box in CSS pixels (0 x 0 when absent). For sizing a
// canvas's backing store and the touch sticks' travel, on a resize or a press;
// never as a clock or a change detector.
HOST_CALL(elementSize, void, (const char* id, double* width, double* height), (id, width, height))

// The element's layout box in CSS pixels relative to the top left corner of
// another element's box, or of the viewport when relativeTo is "" (all 0 when
// either is absent). For the slots the view draws instruments into and the
// menu's logo over its slot; measured when the layout changes, never per frame.
HOST_CALL(elementBox, void,
          (const char* id, const char* relativeTo, double* x, double* y, double* width,
           double* height),
          (id, relativeTo, x, y, width, height))

// Replaces the rows of a table body with text cells: cellBytes holds NUL-ended
// UTF-8 strings, columns of them to a row. A shorter last row's last cell spans
// the remaining columns. Every cell is set as text, never parsed as markup.
HOST_CALL(setRows, void, (const char* id, const char* cells, std::size_t cellBytes, int columns),
          (id, cells, cellBytes, columns))

// Focuses a text field without scrolling and selects all of its text.
HOST_CALL(selectText, void, (const char* id), (id))

// Sets an ARIA state attribute (names starting "aria-"; the host ignores others).
HOST_CALL(setAria, void, (const char* id, const char* name, const char* value), (id, name, value))

// Sets one inline style property by its CSS name ("transform", "cursor"); an
// empty value removes it. For state the style sheet cannot know, such as a knob's travel.
HOST_CALL(setStyle, void, (const char* id, const char* property, const char* value),
          (id, property, value))

// Enables or disables a button or field.
HOST_CALL(setDisabled, void, (const char* id, bool disabled), (id, disabled))

// --- fullscreen -----------------------------------------------------------

// Whether some element is shown fullscreen (standard or prefixed property).
HOST_CALL(fullscreenActive, bool, (), ())

// Asks the browser to show the element fullscreen (enter) or to leave fullscreen
// (the id is then unused). False when the browser has no such function, standard
// or prefixed; otherwise true, and a refusal arrives later as a
// "fullscreenrefused" page event, never during this call. A change of state
// arrives as "fullscreenchange".
HOST_CALL(requestFullscreen, bool, (const char* id, bool enter), (id, enter))

// Asks the browser to hand the Escape key to the page (lock) or to take it back
// (release), through its keyboard lock where it has one. Only meaningful while
// the page is shown fullscreen: the browser then leaves fullscreen on a held
// Escape and tells the player so, and a single Escape reaches the page as a key.
// False when the browser offers no keyboard lock; a refusal is swallowed and
// Escape keeps leaving fullscreen as before.
HOST_CALL(lockEscapeKey, bool, (bool lock), (lock))

// --- gamepad --------------------------------------------------------------

// Reads the first connected gamepad with the standard button layout: its four
// axes (-1..1) then its seventeen button values (0..1), GAMEPAD_VALUES numbers
// in all (a missing button reads 0). Returns how many were written: 0 when no
// such pad is connected or capacity is smaller. Once per frame at most.
HOST_CALL(readGamepad, int, (float* values, std::size_t capacity), (values, capacity))

// --- platform facts -------------------------------------------------------

// The page's millisecond clock (performance.now). For timing and animation
// phases; never as a source of randomness.
HOST_CALL(nowMs, double, (), ())

// The display's device pixel ratio; 0 or less when not reported.
HOST_CALL(devicePixelRatio, double, (), ())

// Whether the player asked the system for reduced motion.
HOST_CALL(prefersReducedMotion, bool, (), ())

// Fills buf with n cryptographically random bytes. For seeding the play-time
// generator and for the ids of score records; never per frame.
HOST_CALL(cryptoRandom, void, (uint8_t* buf, std::size_t n), (buf, n))

// Milliseconds since 1970 (Date.now). For dating records only; never for
// timing, which nowMs serves.
HOST_CALL(wallClockMs, double, (), ())

// Whether the browser reports being online (navigator.onLine; true when it
// does not say).
HOST_CALL(browserOnline, bool, (), ())

// Copies the English name of a region code ("DE") from the browser's
// display-name service into buf, as storageRead copies (length in bytes
// returned either way); -1 when the service is missing or has no name.
// Use host::regionNameGet, which does the retry.
HOST_CALL(regionName, int, (const char* code, char* buf, std::size_t capacity),
          (code, buf, capacity))

// Copies the page setting with this name, fixed when the page was built
// ("rankApi": the ranking service's address, "" when none), into buf as
// storageRead copies; -1 when the page has no such setting. Read once at
// start-up; never for anything the player can change.
// Use host::pageSettingGet, which does the retry.
HOST_CALL(pageSetting, int, (const char* name, char* buf, std::size_t capacity),
          (name, buf, capacity))

// --- network --------------------------------------------------------------

// Starts one HTTP request: method "GET" or "POST", the URL, a JSON body sent
// as "application/json" with POST ("" with GET), no cookies or credentials,
// the browser cache bypassed. One time limit of timeoutMs covers the answer and
// the reading of its body; a body longer than maxBodyBytes is a failure. The
// outcome comes back later, never during this call, as a "fetchdone" page event:
// x the requestId, y the HTTP status (0 for any failure), value the body text.
// Only for the ranking service's address the page was built with.
HOST_CALL(fetchStart, void,
          (int requestId, const char* method, const char* url, const char* body,
           double timeoutMs, int maxBodyBytes),
          (requestId, method, url, body, timeoutMs, maxBodyBytes))

// --- storage (guarded: failures read as absent and write as no-ops) ------

// Copies the string stored under key into buf as UTF-8 and a NUL when that fits
// in capacity bytes, and returns its length in bytes without the NUL either way
// (so the caller can retry with room enough); -1 when absent or unavailable.
// Use host::storageGet, which does the retry.
HOST_CALL(storageRead, int, (const char* key, char* buf, std::size_t capacity),
          (key, buf, capacity))

// Stores value under key, best effort: a full or refused storage drops it and
// answers false, so the core keeps its own copy of anything it still needs.
// An empty value removes the key (stored values are JSON, never empty).
HOST_CALL(storageSet, bool, (const char* key, const char* value), (key, value))

// --- audio (guarded: a failing browser call is swallowed) ------------------

// Creates the page's one audio context on first use (standard or prefixed
// constructor) and asks it to resume when it is not running; a refused resume
// is ignored. Returns its sample rate, 0 when the browser has no Web Audio or
// creation failed. Only from a key or pointer press, or a sequence the player
// started: the browser lets sound start from a gesture only.
HOST_CALL(audioOpen, double, (), ())

// The audio context's state, 0 none, 1 not running (suspended, interrupted or
// closed) or 2 running, with its clock (currentTime, seconds) in *time, 0
// without a context. For scheduling sound only; never as a game clock.
HOST_CALL(audioClock, int, (double* time), (time))

// Fills the buffer with this handle: count mono samples in -1..1 at the
// context's sample rate. Once per buffer, never per frame.
HOST_CALL(audioBuffer, void, (int buffer, const float* samples, std::size_t count),
          (buffer, samples, count))

// Carries out one frame's audio commands in order (AudioOp, game/audio_types.h):
// nodes under the handles the core gave them, connections, parameter
// automation on the audio clock, starts and stops, releases, clip decoding and
// clip playback outside the graph. Once per frame; a command that fails is
// skipped and the rest still run.
HOST_CALL(audioCommands, void, (const double* words, std::size_t count), (words, count))

// Whether the buffer with this handle holds sound: a clip whose decoding has
// finished. For choosing how to play a clip; never as a clock or a signal.
HOST_CALL(audioBufferReady, bool, (int buffer), (buffer))

// clang-format on
