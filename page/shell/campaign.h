// The campaign's life in the menu: the seed, the chosen sector and its line.
#pragma once

#include <string>

namespace game {

struct Game;

// Draws a campaign seed from the play-time source.
uint32_t drawCampaignSeed(Game& g);
void freshSeed(Game& g);
// The menu field read as a sector index 0..999 (non-numbers and 0 count as 1).
int levelChoice(const std::string& field);
int levelChoice(const Game& g);                    // from the field's last known text
std::string sectorLine(const Game& g, int index);  // "NAME • ZONE | SEED 0000ABCD"
void refreshChoice(Game& g);
// Writes the level field and the menu line follows.
void setLevelField(Game& g, const std::string& text);
// The player typed in the level field: the menu line follows, the field keeps its text.
void editLevelField(Game& g, const std::string& text);
void randomLevel(Game& g);
void commitLevelField(Game& g);

}  // namespace game
