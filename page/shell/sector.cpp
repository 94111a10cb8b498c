#include "shell/sector.h"

#include <string>

#include "combat/vehicles.h"
#include "game/game.h"
#include "game/random.h"
#include "world/layout.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr double BANNER_SECONDS = 5;

// Per-sector state of the other subsystems that exists so far.
void resetSectorState(Game& g) {
  g.coverSignalAt = g.clock;  // an opening cover may be announced at once
}

void resetPlayerForSector(Game& g) {
  Player& p = g.p;
  p.lift = 0;
  p.liftV = 0;
  p.airborne = false;
  p.groundRise = 0;
  p.jumpBase = 0;
  p.lastJumpHill = -1;
  p.laserHeat = 0;
  p.laserCool = 0;
  p.laserReady = false;
  p.laserInstalledAt = NEVER;
  g.weapon = "cannon";
  g.zoom = false;
}

void drawFirstHazardTimes(Game& g) {
  const double meteor = rand(g, 16, 28);
  g.meteorDue = g.clock + meteor;
  const double ufo = rand(g, 8, 15);
  g.ufoDue = g.clock + ufo;
  const double lander = rand(g, 24, 42);
  g.landerDue = g.clock + lander;
}

void showSectorBanner(Game& g, const World& w) {
  g.ufoLine.text = "SECTOR " + std::to_string(g.level + 1) + " / " + std::to_string(TOTAL_LEVELS) +
                   " • " + w.name;
  g.ufoLine.until = g.clock + BANNER_SECONDS;
  g.meteorLine = MessageLine{};
}

void placePlayerAtStart(Game& g) {
  g.p.x = 0;
  g.p.z = 0;
  g.p.a = 0;
  g.p.speed = 0;
  g.p.cool = 0;
  g.p.mcool = 0;
  g.p.ammo = 5;
  g.intermission = 0;
}

// Everything drawn from the sector's layout stream, in the order that makes a
// campaign's sectors repeat exactly.
void buildLayout(Game& g) {
  const World w = g.premium ? centauriWorld() : levelWorld(g, g.level);
  resetPlayerForSector(g);
  drawFirstHazardTimes(g);
  showSectorBanner(g, w);
  g.foes.clear();
  g.props.clear();
  g.shots.clear();
  g.fx.clear();
  placePlayerAtStart(g);
  makeBackdrop(g, w);
  layGround(g, w);
  spawn(g);
}

}  // namespace

void makeWorld(Game& g) {
  resetSectorState(g);
  g.generationRng = seeded(layoutSeed(g.campaignSeed, g.level));
  buildLayout(g);
  makeTerrainHills(g);
  g.generationRng.reset();
  // Portal and supply timers (unseeded) and the mission voice clip join here
  // once those subsystems exist.
}

}  // namespace game
