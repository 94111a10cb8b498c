#include "shell/campaign.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/numeric.h"
#include "game/game.h"
#include "game/random.h"
#include "world/worlds.h"

namespace game {

uint32_t drawCampaignSeed(Game& g) {
  return static_cast<uint32_t>(std::floor(g.page.playRng.next() * 4294967296.0));
}

void freshSeed(Game& g) {
  g.page.campaignSeed = drawCampaignSeed(g);
  refreshChoice(g);
}

namespace {
// The level field as a number. A number field only ever holds a decimal number
// or nothing; blank reads as 0 and anything else as not a number.
double fieldNumber(const std::string& field) {
  const auto first = field.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return 0;
  const auto last = field.find_last_not_of(" \t\n\r");
  const std::string trimmed = field.substr(first, last - first + 1);
  // strtod would also take hex, "inf" and "nan", which the field never holds.
  if (trimmed.find_first_not_of("0123456789+-.eE") != std::string::npos) return NAN;
  char* end = nullptr;
  const double v = std::strtod(trimmed.c_str(), &end);
  return end == trimmed.c_str() + trimmed.size() ? v : NAN;
}
}  // namespace

int levelChoice(const std::string& field) {
  double v = fieldNumber(field);
  if (std::isnan(v) || v == 0) v = 1;
  return static_cast<int>(clamp(std::floor(v), 1, TOTAL_LEVELS)) - 1;
}

int levelChoice(const Game& g) {
  return levelChoice(g.page.levelField);
}

std::string sectorLine(const Game& g, int index) {
  const World w = levelWorld(g, index);
  char seed[16];
  std::snprintf(seed, sizeof seed, "%08X", g.page.campaignSeed);
  return w.name + " • " + w.zone + " | SEED " + seed;
}

void refreshChoice(Game& g) {
  setText(g.page.dom, "levelInfo", sectorLine(g, levelChoice(g)));
}

void setLevelField(Game& g, const std::string& text) {
  g.page.levelField = text;
  setValue(g.page.dom, "levelInput", text);
  refreshChoice(g);
}

void editLevelField(Game& g, const std::string& text) {
  g.page.levelField = text;
  refreshChoice(g);
}

void randomLevel(Game& g) {
  const int pick = 1 + static_cast<int>(std::floor(random(g) * TOTAL_LEVELS));
  setLevelField(g, std::to_string(pick));
}

void commitLevelField(Game& g) {
  setLevelField(g, std::to_string(levelChoice(g) + 1));
}

}  // namespace game
