#include "shell/sector.h"

#include <string>

#include "combat/vehicles.h"
#include "game/game.h"
#include "game/random.h"
#include "hazards/beacons.h"
#include "hazards/portals.h"
#include "hazards/ships.h"
#include "world/celestial.h"
#include "world/layout.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr double BANNER_SECONDS = 5;

// A fresh sector record: only the armour carries over from the last sector.
void startFreshSector(Game& g) {
  Sector fresh;
  fresh.p.hp = g.sector.p.hp;
  fresh.coverSignalAt = g.run.clock;  // an opening cover may be announced at once
  g.sector = std::move(fresh);
}

void drawFirstHazardTimes(Game& g) {
  const double meteor = rand(g, 16, 28);
  g.sector.meteorDue = g.run.clock + meteor;
  const double ufo = rand(g, 8, 15);
  g.sector.ufoDue = g.run.clock + ufo;
  const double lander = rand(g, 24, 42);
  g.sector.landerDue = g.run.clock + lander;
}

void showSectorBanner(Game& g, const World& w) {
  g.sector.ufoLine.text = "SECTOR " + std::to_string(g.run.level + 1) + " / " +
                          std::to_string(TOTAL_LEVELS) + " • " + w.name;
  g.sector.ufoLine.until = g.run.clock + BANNER_SECONDS;
  g.sector.meteorLine = MessageLine{};
}

// Everything drawn from the sector's layout stream, in the order that makes a
// campaign's sectors repeat exactly.
void buildLayout(Game& g) {
  const World w = g.run.premium ? centauriWorld() : levelWorld(g, g.run.level);
  drawFirstHazardTimes(g);
  showSectorBanner(g, w);
  makeBackdrop(g, w);
  layGround(g, w);
  spawn(g);
}

}  // namespace

void makeWorld(Game& g) {
  startFreshSector(g);
  g.page.generationRng = seeded(layoutSeed(g.page.campaignSeed, g.run.level));
  buildLayout(g);
  makeTerrainHills(g);
  g.page.generationRng.reset();
  resetBeaconHazards(g);  // from the play-time source, after the layout stream
  resetCelestial(g);
  resetSpecial(g);  // portal and supply timers, from the play-time source
  resetShips(g);
  ++g.page.sectorsBuilt;
  // A fresh sector aims by itself again: the mouse pointer comes back.
  setStyle(g.page.dom, "c", "cursor", "");
  // The mission voice clip joins here once that subsystem exists.
}

}  // namespace game
