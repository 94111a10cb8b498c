#include "shell/loop.h"

#include <cmath>

#include "base/host.h"
#include "base/numeric.h"
#include "combat/vehicles.h"
#include "frontend/controls.h"
#include "game/game.h"
#include "game/random.h"
#include "render/frame.h"
#include "shell/campaign.h"
#include "shell/sector.h"
#include "world/cover.h"

namespace game {

namespace {
constexpr double MAX_SCALE = 3;
constexpr double SHAKE_DECAY = 3.1;
constexpr double LASER_HEAT_DECAY = 19;

void submitCombatView(Game& g) {
  g.combat.clear();
  renderCombat(g);
  const DrawList& list = g.combat;
  host::drawCanvas("c", list.words().data(), list.words().size(), list.strings().data(),
                   list.strings().size());
}

void decay(double& value, double amount) {
  value = std::fmax(0, value - amount);
}
}  // namespace

void startUp(Game& g, uint64_t playSeed) {
  g.playRng.seed(playSeed);
  g.campaignSeed = drawCampaignSeed(g);
  resize(g);
  enterDemo(g);
  refreshChoice(g);
}

void resize(Game& g) {
  double w = 0, h = 0;
  host::canvasCssSize("c", &w, &h);
  if (w > 0 && h > 0) {
    g.W = w;
    g.H = h;
  }
  const double ratio = host::devicePixelRatio();
  g.scale = std::fmin(ratio > 0 ? ratio : 1, MAX_SCALE);
  host::setCanvasBacking("c", static_cast<int>(roundHalfUp(g.W * g.scale)),
                         static_cast<int>(roundHalfUp(g.H * g.scale)));
}

double frameStep(double t, double last) {
  const double gap = (t - last) / 1000;
  return std::isnan(gap) ? 0 : std::fmin(MAX_FRAME_STEP, gap);
}

void frame(Game& g, double t) {
  const double dt = frameStep(t, g.last);
  g.last = t;
  if (g.mode == Mode::Demo) {
    if (!g.dead) update(g, dt);
    if (g.dead || g.clock > DEMO_RUN_SECONDS) reset(g, randomSector(g));
  } else if (g.mode == Mode::Play && !g.paused && !g.dead && host::isHidden("scoreEntry")) {
    update(g, dt);
  }
  submitCombatView(g);
  ++g.frames;
}

void update(Game& g, double dt) {
  decay(g.impactShake, SHAKE_DECAY * dt);
  g.clock += dt;
  decay(g.p.laserCool, dt);
  decay(g.p.laserHeat, LASER_HEAT_DECAY * dt);
  decay(g.flash, dt);
  decay(g.p.cool, dt);
  decay(g.p.mcool, dt);
  updateReinforcements(g);
  updateCoverSignals(g);
}

void reset(Game& g, double start) {
  g.premium = false;
  g.premiumDue = rand(g, 185, 275);
  g.impactShake = 0;
  g.weapon = "cannon";
  g.zoom = false;
  g.trackPhase = {0, 0};
  g.level = static_cast<int>(clamp(std::floor(start), 0, TOTAL_LEVELS - 1));
  g.victory = false;
  g.driveLoad = 0;
  g.p = Player{};
  g.score = 0;
  g.paused = false;
  g.dead = false;
  g.intermission = 0;
  g.flash = 0;
  g.clock = 0;
  makeWorld(g);
  host::setText("pause", "II [P]");
}

void pause(Game& g) {
  if (g.mode != Mode::Play || g.dead) return;
  g.paused = !g.paused;
  clearFireInput(g);
  host::setText("pause", g.paused ? "▶ [P]" : "II [P]");
}

int randomSector(Game& g) {
  return static_cast<int>(std::floor(random(g) * TOTAL_LEVELS));
}

void enterDemo(Game& g) {
  g.mode = Mode::Demo;
  host::setClass("game", "menuMode", true);
  host::setClass("game", "introMode", false);
  host::setClass("game", "warpMode", false);
  reset(g, randomSector(g));
}

}  // namespace game
