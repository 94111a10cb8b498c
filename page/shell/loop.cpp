#include "shell/loop.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "audio/music.h"
#include "audio/sound.h"
#include "audio/voices.h"
#include "base/draw_list.h"
#include "base/host.h"
#include "base/numeric.h"
#include "combat/destruction.h"
#include "combat/drive.h"
#include "combat/enemy_ai.h"
#include "combat/explosions.h"
#include "combat/field_devices.h"
#include "combat/sector_flow.h"
#include "combat/shells.h"
#include "combat/vehicles.h"
#include "frontend/commander_gate.h"
#include "frontend/controls.h"
#include "frontend/demo_pilot.h"
#include "frontend/fullscreen.h"
#include "frontend/gamepad.h"
#include "frontend/menu.h"
#include "game/game.h"
#include "game/random.h"
#include "hazards/beacons.h"
#include "hazards/laser.h"
#include "hazards/portals.h"
#include "hazards/ships.h"
#include "hazards/sky.h"
#include "hazards/turrets.h"
#include "ranking/rank_net.h"
#include "ranking/ranking.h"
#include "ranking/scores.h"
#include "render/commander_grid.h"
#include "render/detail.h"
#include "render/frame.h"
#include "render/logo.h"
#include "shell/campaign.h"
#include "shell/detail_control.h"
#include "shell/run_record.h"
#include "shell/sector.h"
#include "shell/sequences.h"
#include "shell/watch.h"
#include "weapons/cannon.h"
#include "weapons/lock.h"
#include "weapons/rockets.h"
#include "weapons/sight.h"
#include "world/celestial.h"
#include "world/cover.h"

namespace game {

namespace {
constexpr double MAX_SCALE = 3;
constexpr double SHAKE_DECAY = 3.1;
constexpr double LASER_HEAT_DECAY = 19;

void decay(double& value, double amount) {
  value = std::fmax(0, value - amount);
}

void advanceClock(Game& g, double dt) {
  decay(g.run.impactShake, SHAKE_DECAY * dt);
  g.run.clock += dt;
}

void coolWeapons(Game& g, double dt) {
  Player& p = g.sector.p;
  decay(p.laserCool, dt);
  decay(p.laserHeat, LASER_HEAT_DECAY * dt);
  decay(g.run.flash, dt);
  decay(p.cool, dt);
  decay(p.mcool, dt);
  if (g.sector.laserBeam) decay(g.sector.laserBeam->ttl, dt);
}

void recordReplay(Game& g, double) {
  captureReplay(g);
}

void bringReinforcements(Game& g, double) {
  updateReinforcements(g);
}

// Rockets are steered at their targets before they move.
void flyShots(Game& g, double dt) {
  updateShots(g, dt, guideRocket, hitSkyHazards);
}

// The tank turns slower while its heading sweeps across a target.
void driveWithAssist(Game& g, double dt) {
  updateDrive(g, dt, {aimSensitivity, arrowAimSensitivity});
}

// Driving into a portal hands the tank to the warp and ends the step.
void portalsAndSupply(Game& g, double dt) {
  if (updateSpecial(g, dt)) enterPortal(g);
}

void signalCovers(Game& g, double) {
  g.sector.coverAlert = updateCoverSignals(g);
}

// The sector after a cleared one. A mission lands there (out of play while it
// is built); the demo goes straight on.
void enterNextSector(Game& g, const Handover& h) {
  const bool mission = g.page.mode == Mode::Play;
  if (mission) g.page.mode = Mode::Intro;
  makeWorld(g);
  arriveInSector(g, h);
  if (mission) startLevelIntro(g);
}

void advanceWhenClear(Game& g, double dt) {
  if (const std::optional<Handover> next = updateSectorFlow(g, dt)) enterNextSector(g, *next);
}

// One simulation step, in an order the subsystems rely on. A new system adds
// one row in its place: replay capture and sight smoothing first; devices,
// beacons and sky transients before the timers; hazards after them; the drive,
// portals and supply after the reinforcements; lock and held fire after the
// cover signals; then vehicles, turrets and the threat monitor, shots,
// missiles, debris, and last the sector-clear test.
struct Step {
  const char* name;
  void (*run)(Game&, double dt);
};
// clang-format off
constexpr Step STEPS[] = {
    {"replay", recordReplay},
    {"sight", updateSight},
    {"sky transients", updateCelestial},
    {"clock", advanceClock},
    {"devices", updateTacticalDevices},
    {"beacons", updateBeacons},
    {"weapon timers", coolWeapons},
    {"hazards", updateHazards},
    {"reinforcements", bringReinforcements},
    {"starfighters", updateShips},
    {"drive", driveWithAssist},
    {"portals and supply", portalsAndSupply},
    {"cover signals", signalCovers},
    {"engine load", updateDriveLoad},
    {"lock", updateLock},
    {"held fire", fireHeld},
    {"held rockets", rocketHeld},
    {"held laser", laserHeld},
    {"vehicles", updateVehicles},
    {"turrets", updateTurrets},
    {"threat", updateThreat},
    {"shots", flyShots},
    {"missiles", updateMissiles},
    {"effects", updateEffects},
    {"sector clear", advanceWhenClear},
};
// clang-format on

}  // namespace

void startUp(Game& g, uint64_t playSeed) {
  g.page.playRng.seed(playSeed);
  g.page.campaignSeed = drawCampaignSeed(g);
  startDetail(g);
  resize(g);
  loadRanking(g);
  g.page.logo.meshes = buildLogo();
  showMenu(g);
  syncFullscreen(g);
  syncRanking(g);
}

namespace {
SlotRect slotBox(const char* id) {
  SlotRect r;
  host::elementBox(id, "c", &r.x, &r.y, &r.w, &r.h);
  return r;
}

void measureSlots(Game& g) {
  g.page.radarSlot = slotBox("radarSlot");
  g.page.scannerSlot = slotBox("scannerSlot");
  g.page.actionsSlot = slotBox("cockpitActions");
  g.page.fullscreenButton = slotBox("fullscreen");
}
}  // namespace

void sizeCombatBacking(Game& g) {
  g.page.scale = detailBackingScale(g.page.detail.level, g.page.density);
  host::setCanvasBacking("c", static_cast<int>(roundHalfUp(g.page.W * g.page.scale)),
                         static_cast<int>(roundHalfUp(g.page.H * g.page.scale)));
}

void pageResized(Game& g) {
  recordResize(g);
  resize(g);
}

void resize(Game& g) {
  double w = 0, h = 0;
  tapeElementSize(g, "c", &w, &h);
  if (w > 0 && h > 0) {
    g.page.W = w;
    g.page.H = h;
  }
  if (g.page.offscreen) {
    measureSticks(g);  // their travel steers play; the rest only shapes output
    return;
  }
  const double ratio = host::devicePixelRatio();
  g.page.density = std::fmin(ratio > 0 ? ratio : 1, MAX_SCALE);
  sizeCombatBacking(g);
  measureSticks(g);
  measureSlots(g);
  g.page.logo.size.clear();  // the menu's layout may have moved the logo's slot
}

namespace {
// Once per frame: the gamepad's state, a pending layout measurement, the
// notice's timer and the console's look.
void pollPage(Game& g, double t) {
  float values[host::GAMEPAD_VALUES] = {};
  PadState pad;
  pad.connected =
      tapeGamepad(g, values, host::GAMEPAD_VALUES) == static_cast<int>(host::GAMEPAD_VALUES);
  if (pad.connected) {
    std::copy_n(values, pad.axes.size(), pad.axes.begin());
    std::copy_n(values + pad.axes.size(), pad.buttons.size(), pad.buttons.begin());
  }
  applyPad(g, pad);
  if (g.page.offscreen) return;
  if (std::isfinite(t)) expireFsNotice(g, t);
  showControls(g);
}
}  // namespace

double frameStep(double t, double last) {
  const double gap = (t - last) / 1000;
  // Not a number, or a clock that went back: the world stands still this frame.
  if (!(gap > 0)) return 0;
  return std::fmin(MAX_FRAME_STEP, gap);
}

void submitCombatView(Game& g) {
  DrawList& list = g.frame.combat;
  list.clear();
  renderCombat(g);
  host::drawCanvas("c", list.words().data(), list.words().size(), list.strings().data(),
                   list.strings().size());
}

namespace {
// What the page sees of a frame before its step: layout reads (made before
// this frame writes to the page, see measureLogo) and the detail adaptation.
struct FrameLayout {
  LogoLayout logo;
  IntroBox intro;
};

FrameLayout readLayout(Game& g, double t) {
  detailFrame(g, t);
  FrameLayout layout;
  if (g.page.mode == Mode::Demo && logoWantsLayout(g)) layout.logo = measureLogo();
  if (g.page.mode == Mode::Intro) layout.intro = measureIntro();
  return layout;
}

// A canvas drawn this frame goes to the page: its backing store, then its list.
void handOver(CanvasDrawing& c, const char* canvasId) {
  if (!c.drawn) return;
  c.drawn = false;
  host::setCanvasBacking(canvasId, c.width, c.height);
  host::drawCanvas(canvasId, c.list.words().data(), c.list.words().size(), c.list.strings().data(),
                   c.list.strings().size());
}

// The landing and the warp move on with the page's clock (drawn when shown);
// they stand still, undrawn, while the quit dialog is open.
void sequencesFrame(Game& g, double t, const IntroBox& box, bool shown) {
  if (g.page.console.quit.open || !std::isfinite(t)) return;
  if (g.page.mode == Mode::Intro) introFrame(g, t, box, shown);
  if (g.page.mode == Mode::Warp) warpFrame(g, t, shown);
}
}  // namespace

void frame(Game& g, double t) {
  // A watched run takes the page's frames; the page's own game waits.
  if (watching(g)) {
    watchFrame(g, t);
    return;
  }
  recordFrame(g, t);
  const double dt = frameStep(t, g.page.last);
  if (std::isfinite(t)) g.page.last = t;
  if (g.page.console.resizePending) {
    g.page.console.resizePending = false;
    resize(g);
  }
  // An offscreen game runs play alone; what is drawn, heard and written never
  // changes what play computes, so both play the same.
  const bool shown = !g.page.offscreen;
  const FrameLayout layout = shown ? readLayout(g, t) : FrameLayout{};
  pollPage(g, t);
  const double stepBegan = shown ? host::nowMs() : 0;
  advance(g, dt);
  if (shown) {
    g.page.stepMs = host::nowMs() - stepBegan;
    // The console has nothing to offer while the tank's end plays, and would
    // cover the replay's captions.
    setClass(g.page.dom, "game", "destructionMode", destructionRunning(g));
    submitCombatView(g);
  }
  sequencesFrame(g, t, layout.intro, shown);
  if (shown) {
    if (g.page.mode == Mode::Demo) drawLogoFrame(g, t, layout.logo);
    drawCommander(g, t);
    handOver(g.frame.logo, "logo");
    handOver(g.frame.commanderGrid, "commanderGrid");
    rankTimer(g, t);
    updateSound(g);
  } else {
    dropSoundRequests(g);
  }
  ++g.page.frames;
  recordFrameEnd(g);
}

void advance(Game& g, double dt) {
  if (g.page.mode == Mode::Demo) {
    demoAI(g);
    if (!g.run.dead) update(g, dt);
    if (g.run.dead || g.run.clock > DEMO_RUN_SECONDS) reset(g, randomSector(g));
  } else if (g.page.mode == Mode::Play && !g.run.paused && !g.run.dead && !g.page.scoreDialogOpen) {
    update(g, dt);
  }
  // A run over in play is recorded and the score dialog opens (once), after
  // the destruction sequence when the tank was destroyed.
  if (g.page.mode == Mode::Play && g.run.dead) {
    updateDestruction(g, dt);
    // The record ends first, so the row it makes can carry it.
    if (!destructionRunning(g)) {
      endRunRecord(g);
      saveScore(g);
    }
  }
}

void update(Game& g, double dt) {
  const Mode mode = g.page.mode;
  ++g.run.steps;
  for (const Step& step : STEPS) {
    step.run(g, dt);
    // The rest of the step waits for the next run, or for play after a warp.
    if (g.run.dead || g.page.mode != mode) return;
  }
}

void reset(Game& g, double start) {
  Run run;
  run.premiumDue = rand(g, 185, 275);
  run.level = static_cast<int>(clamp(std::floor(start), 0, TOTAL_LEVELS - 1));
  g.run = std::move(run);
  g.sector.p = Player{};
  makeWorld(g);
  showPauseState(g);
  syncWeapon(g);
}

int randomSector(Game& g) {
  return static_cast<int>(std::floor(random(g) * TOTAL_LEVELS));
}

void showMenu(Game& g) {
  // A warp in flight finishes first. The destruction sequence, when it comes,
  // holds the menu back the same way until it has played.
  if (g.page.mode == Mode::Warp || destructionRunning(g)) return;
  endRunRecord(g);      // a mission left early ends its record with the score so far
  saveScore(g, false);  // a mission left early keeps its score
  closeScoreDialog(g);
  showMenuCard(g);
  syncWatchButton(g);
  restartMenuMusic(g);
  // The field offers the level the last mission started at, not the one it reached.
  setLevelField(g, std::to_string(g.run.runStart + 1));
  reset(g, randomSector(g));
  animateLogo(g);
  handOver(g.frame.logo, "logo");  // the menu shows its logo at once, not a frame later
}

bool launchMission(Game& g, int start, bool newCampaign) {
  const Ranking& ranking = g.page.ranking;
  if (g.page.gate.open || !validCall(ranking.callsign)) return false;
  if (newCampaign) freshSeed(g);
  // A mission owes nothing to the page's past (how long the attract mode ran):
  // its ids and its count of sectors start afresh, so one flown mission has one
  // identity.
  g.page.nextId = 1;
  g.page.sectorsBuilt = 0;
  // Everything from here on is recorded; what the launch found is the record's header.
  beginRunRecord(g, std::clamp(start, 0, TOTAL_LEVELS - 1));
  // Out of play while the world is rebuilt: the landing, not the world, announces a mission.
  g.page.mode = Mode::Intro;
  reset(g, start);
  // The fresh run record carries this mission's start and identity, frozen here
  // so a later change in the gate leaves the mission as it was flown.
  g.run.runStart = g.run.level;
  g.run.runCommander = ranking.callsign;
  g.run.runOnline = ranking.rankOnline;
  g.run.scoreSaved = false;
  setClass(g.page.dom, "game", "menuMode", false);
  setClass(g.page.dom, "game", "introMode", false);
  setClass(g.page.dom, "game", "warpMode", false);
  setHidden(g.page.dom, "menu", true);
  startLevelIntro(g);
  return true;
}

}  // namespace game
