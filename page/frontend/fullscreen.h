// The fullscreen switch and its notice.
#pragma once

namespace game {

struct Game;

// Enters or leaves fullscreen; the browser answers later, so the button is
// written from the real state when it does.
void toggleFullscreen(Game& g);
// Writes the fullscreen button from the browser's state and measures the
// layout again on the next frame.
void syncFullscreen(Game& g);
// The browser refused a request.
void fullscreenRefused(Game& g);

// Shows a notice under the button for a few seconds; a new one restarts the time.
void showFsNotice(Game& g, const char* message);
// Hides the notice once its time is up; nowMs on the page clock.
void expireFsNotice(Game& g, double nowMs);

}  // namespace game
