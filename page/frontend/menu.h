// The main menu over the attract mode: its page state, the mission buttons
// (which always pass through the callsign gate) and the sound switch.
#pragma once

namespace game {

struct Game;

// The menu's page on entering it: mode "demo" with its classes, the menu shown
// over the dimmed scene, the cinematic canvas and the ranking table hidden,
// and no input held.
void showMenuCard(Game& g);

// A mission from the menu at this 0-based sector: the callsign gate opens with
// it waiting; a new campaign draws its seed only at launch.
void startMission(Game& g, int start, bool newCampaign = false);

}  // namespace game
