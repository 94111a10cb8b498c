// The audio layer as the shell sees it: one call per frame that plays what the
// frame asked for and sends the frame's batch, and the page events that concern
// sound (the first gesture, the page's visibility, the menu's audio button).
#pragma once

namespace game {

struct Game;
struct PageEvent;

// Once per frame, after the simulation step: the engine and the weather noise
// follow the state, the frame's requested sounds play (or are dropped when the
// context is not running), the music is scheduled, finished sounds are let go,
// and the batch goes to the host.
void updateSound(Game& g);
// Instead of updateSound in a game no page hears: the frame's requests go
// unheard, so they never pile up.
void dropSoundRequests(Game& g);

// Every forwarded page event, before anything else handles it: a key or pointer
// press opens the audio context (sound on) and starts decoding the voices; a
// visibility change is noted.
void soundEvent(Game& g, const PageEvent& e);

// The menu's audio button: the mute switch, then the voices when sound is on.
void menuAudioClick(Game& g);

}  // namespace game
