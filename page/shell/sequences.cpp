/*
 * Runs two timed sequences, a warp flight and a landing countdown, each worked out afresh every
 * frame from the time since a stored start. A warp begins in startWarp, builds its destination
 * partway through warpFrame and ends in endWarp, which hands over to startLevelIntro. introFrame
 * then runs the landing until endLanding sets the mode to Play. The flight in g.page.warp carries
 * armour, ammunition and score across the rebuild of the sector, and its arrived flag keeps the
 * destination from being built twice.
 */
#include "shell/sequences.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "audio/engine.h"
#include "audio/music.h"
#include "audio/voices.h"
#include "base/host.h"
#include "frontend/controls.h"
#include "game/game.h"
#include "hazards/laser.h"
#include "hazards/portals.h"
#include "render/landing.h"
#include "render/warp_tunnel.h"
#include "shell/loop.h"
#include "shell/sector.h"
#include "world/worlds.h"

namespace game {

namespace {
constexpr double MAX_SEQUENCE_SCALE = 2;
constexpr double WARP_NOTICE_SECONDS = 5;

// Sizes the intro canvas to its box; false when there is nothing to draw on.
bool sizeIntroCanvas(const IntroBox& box, double& scale) {
  // The test is negated so that a NaN size is refused along with zero and negative ones.
  if (!(box.width > 0 && box.height > 0)) return false;
  const double ratio = host::devicePixelRatio();
  // A ratio of zero or less counts as 1 and a high one is cut to 2, so at ratio 3 a box 400 wide
  // gets 800 backing pixels, not 1200.
  scale = std::min(ratio > 0 ? ratio : 1, MAX_SEQUENCE_SCALE);
  host::setCanvasBacking("intro", static_cast<int>(std::round(box.width * scale)),
                         static_cast<int>(std::round(box.height * scale)));
  return true;
}

void submitIntro(Game& g) {
  DrawList& list = g.frame.intro;
  list.finish();
  host::drawCanvas("intro", list.words().data(), list.words().size(), list.strings().data(),
                   list.strings().size());
}

void showSequence(Game& g, bool warp) {
  setHidden(g.page.dom, "intro", false);
  setClass(g.page.dom, "game", "introMode", true);
  setClass(g.page.dom, "game", "warpMode", warp);
}

const World& destinationWorld(WorldId dest) {
  return dest == WorldId::Centauri ? centauriWorld() : worldFor(dest);
}

std::string upper(std::string s) {
  // std::toupper is undefined for negative values other than EOF, which bytes outside ASCII can be
  // where char is signed, hence the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string warpTitle(const WarpFlight& q) {
  if (q.rare) return "WARP TO ALPHA CENTAURI";
  const std::string_view named = warpPlanetName(q.dest);
  return "WARP TO " + upper(named.empty() ? destinationWorld(q.dest).name : std::string(named));
}

// The destination is built behind the tunnel, with what the tank carried.
void arrive(Game& g, WarpFlight& q, bool draw = true) {
  q.arrived = true;
  // makeWorld reads premium and level to choose the world and the layout seed, so both must be set
  // before it runs.
  g.run.premium = q.rare;
  g.run.level = q.next;
  makeWorld(g);
  // Restored only after makeWorld, which replaces the whole sector and would discard the
  // ammunition set earlier.
  g.sector.p.hp = q.hp;
  g.sector.p.ammo = q.ammo;
  g.run.score = q.points;
  g.run.impactShake = 0;
  if (draw) submitCombatView(g);
}

void endWarp(Game& g) {
  // A copy, because the reset below destroys the stored flight while its destination is still
  // needed for the notice.
  const WarpFlight q = *g.page.warp;
  g.page.warp.reset();
  setClass(g.page.dom, "game", "warpMode", false);
  clearFireInput(g);
  specialNotice(g,
                "WARP COMPLETE • " + destinationWorld(q.dest).name + " • LEVEL " +
                    std::to_string(g.run.level + 1),
                WARP_NOTICE_SECONDS);
  startLevelIntro(g);
}
}  // namespace

void startLevelIntro(Game& g) {
  g.page.mode = Mode::Intro;
  showSequence(g, false);
  // The start comes from the tape's clock so that a replay times the landing alike; -1 means that
  // no sound stage and no countdown phase has been played yet.
  g.page.landing = Landing{tapeClock(g), -1, -1};
  restartMenuMusic(g);
  if (!g.page.audio.muted) {
    initAudio(g);
    prepareVoices(g);
  }
  clearFireInput(g);
}

IntroBox measureIntro() {
  IntroBox box;
  host::elementSize("intro", &box.width, &box.height);
  return box;
}

void introFrame(Game& g, double t, const IntroBox& box, bool draw) {
  Landing& l = g.page.landing;
  const double age = std::max(0.0, (t - l.start) / 1000);
  // Tested first, so a frame that comes late ends the landing without starting another sound or
  // voice.
  if (age >= LAND_TOTAL) {
    endLanding(g);
    return;
  }
  const int stage = landingSoundStage(age);
  if (stage != l.soundStage) {
    l.soundStage = stage;
    landingSound(g, stage);
  }
  const int phase = countdownPhase(age);
  // Phases 0, 1 and 2 ask for countdown voices 3, 2 and 1, and later ones for the world's mission
  // voice; a negative phase stays silent.
  if (phase >= 0 && phase != l.spoken) {
    l.spoken = phase;
    playVoice(g,
              phase < 3 ? countdownVoice(3 - phase) : missionVoiceIndex(g.sector.terrain.world.id));
  }
  double scale = 1;
  if (!draw || !sizeIntroCanvas(box, scale)) return;
  g.frame.intro.clear();
  drawLanding(g, g.frame.intro, age, box.width, box.height, scale);
  submitIntro(g);
}

void endLanding(Game& g) {
  if (g.page.mode != Mode::Intro) return;
  g.page.mode = Mode::Play;
  if (g.run.premium) {
    installLaser(g);
    syncWeapon(g);
  }
  setHidden(g.page.dom, "intro", true);
  setClass(g.page.dom, "game", "introMode", false);
  clearFireInput(g);
}

WarpFlight warpFlightTo(const Game& g, WorldId dest, bool rare) {
  WarpFlight q;
  q.dest = dest;
  q.rare = rare;
  // A rare flight keeps its level; others move on by one, held at the last index, TOTAL_LEVELS -
  // 1.
  q.next = rare ? g.run.level : std::min(g.run.level + 1, TOTAL_LEVELS - 1);
  q.hp = g.sector.p.hp;
  q.ammo = g.sector.p.ammo;
  q.points = g.run.score;
  return q;
}

void startWarp(Game& g, const WarpFlight& flight, double t) {
  g.page.warp = flight;
  // The start and the arrived flag are set here whatever the caller's flight holds.
  g.page.warp->start = t;
  g.page.warp->arrived = false;
  clearFireInput(g);
  g.run.driveLoad = 0;
  g.sector.p.speed = 0;
  g.page.mode = Mode::Warp;
  showSequence(g, true);
  playVoice(g, warpVoiceIndex(flight.dest));
  warpSound(g);
  warpFrame(g, t, !g.page.offscreen);
}

void finishWarp(Game& g) {
  if (!g.page.warp) return;
  if (!g.page.warp->arrived) arrive(g, *g.page.warp, false);
  endWarp(g);
}

bool enterPortal(Game& g) {
  if (g.page.mode != Mode::Play || !portalLeads(g)) return false;
  const bool rare = g.sector.portal->rare;
  // Uses the same capped next level as warpFlightTo, so the destination named matches the sector
  // that arrive builds.
  const WorldId dest =
      rare ? WorldId::Centauri : levelWorld(g, std::min(g.run.level + 1, TOTAL_LEVELS - 1)).id;
  startWarp(g, warpFlightTo(g, dest, rare), tapeClock(g));
  return true;
}

void warpFrame(Game& g, double t, bool draw) {
  if (!g.page.warp) return;
  WarpFlight& q = *g.page.warp;
  const double age = std::clamp((t - q.start) / 1000, 0.0, WARP_DURATION);
  // Arrival is tested before the end, so a single late frame that passes both still builds the
  // destination before endWarp starts its landing.
  if (age >= WARP_ARRIVAL && !q.arrived) arrive(g, q, draw);
  if (age >= WARP_DURATION) {
    endWarp(g);
    // endWarp has reset g.page.warp, so q refers to nothing from here on and must not be used.
    return;
  }
  if (!draw) return;
  // The canvas takes the combat view's size while it swallows the pointer.
  const double ratio = host::devicePixelRatio();
  const double scale = std::min(ratio > 0 ? ratio : 1, MAX_SEQUENCE_SCALE);
  const double W = g.page.W, H = g.page.H;
  host::setCanvasBacking("intro", static_cast<int>(std::round(W * scale)),
                         static_cast<int>(std::round(H * scale)));
  g.frame.intro.clear();
  drawWarpTunnel(g.frame.intro, {warpTitle(q), q.next + 1, q.arrived}, age, W, H, scale);
  submitIntro(g);
}

}  // namespace game
