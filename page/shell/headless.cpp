/*
 * Drives a game with no page attached and condenses its state into one 64-bit number.
 * startHeadless comes first, headlessPlay may then turn the demo into a mission, and headlessFrame
 * steps either one. simulateDigest leaves headlessPlay out, so its digest covers the attract mode.
 */
#include "shell/headless.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/hasher.h"
#include "base/math.h"
#include "frontend/controls.h"
#include "frontend/demo_pilot.h"
#include "game/game.h"
#include "shell/loop.h"
#include "shell/sequences.h"

namespace game {

namespace {

void hashPlayer(Hasher& h, const Player& p) {
  for (double v : {p.x, p.z, p.a, p.speed, p.lift, p.liftV, p.hp, p.cool}) h.num(v);
  h.word(static_cast<uint64_t>(p.ammo));
}

void hashSector(Hasher& h, const Sector& s) {
  hashPlayer(h, s.p);
  h.word(s.foes.size());
  for (const Foe& f : s.foes) {
    h.word(f.id);
    h.word(static_cast<uint64_t>(f.cls));
    for (double v : {f.x, f.z, f.a, f.hp, f.cool, f.aim}) h.num(v);
  }
  h.word(s.props.size());
  for (const Prop& o : s.props) {
    h.word(o.id);
    for (double v : {o.x, o.z, o.hp, o.ta}) h.num(v);
  }
  h.word(s.shots.size());
  for (const Shot& b : s.shots)
    for (double v : {b.x, b.y, b.z, b.ttl}) h.num(v);
  // Effects and missiles enter by count alone; their positions are not hashed.
  h.word(s.fx.size());
  h.word(s.missiles.size());
  // The presence word goes in even for an absent hazard, so a lone meteor and a lone UFO at the
  // same position feed different sequences.
  const auto hazard = [&h](const auto& o) {
    h.word(o ? 1 : 0);
    if (o)
      for (double v : {o->x, o->y, o->z}) h.num(v);
  };
  hazard(s.meteor);
  hazard(s.ufo);
  hazard(s.lander);
  hazard(s.raider);
  h.word(static_cast<uint64_t>(s.reserve));
  h.num(s.intermission);
  h.word(s.devices.charges.size());
  for (const TimedCharge& c : s.devices.charges)
    for (double v : {c.x, c.z, c.end}) h.num(v);
  // One bit per device: 1 for the plasma alone, 2 for the ghost alone, 3 for both.
  h.word((s.devices.plasmaUsed ? 1 : 0) | (s.devices.ghostUsed ? 2 : 0));
}

// The scripted pilot's devices: the pulse when two vehicles are close, the
// decoy when a missile comes near.
void useDevices(Game& g) {
  const Sector& s = g.sector;
  const auto within = [&s](double x, double z, double r) {
    return math::hypot(x - s.p.x, z - s.p.z) < r;
  };
  const auto close = std::count_if(s.foes.begin(), s.foes.end(), [&](const Foe& f) {
    // The margin of 6 leaves out vehicles at the rim of the pulse.
    return within(f.x, f.z, PLASMA_RADIUS - 6);
  });
  if (close >= 2) pressPlasma(g);
  if (std::any_of(s.missiles.begin(), s.missiles.end(),
                  [&](const Missile& m) { return within(m.x, m.z, 40); }))
    pressGhost(g);
}
}  // namespace

void startHeadless(Game& g, uint32_t campaignSeed, uint64_t playSeed) {
  // All of this precedes showMenu, which writes to the page, starts the menu music and draws a
  // random sector from playRng.
  g.page.dom.detached = true;
  g.page.audio.muted = true;  // the landing a warp leads to asks for no sound
  g.page.playRng.seed(playSeed);
  g.page.campaignSeed = campaignSeed;
  showMenu(g);
}

void headlessPlay(Game& g) {
  g.page.mode = Mode::Play;
  reset(g, randomSector(g));
}

namespace {
// Without a page the sequences around a sector pass at once: a warp arrives
// and a landing ends in the frame they begin.
void passSequences(Game& g) {
  // The order matters: a finished warp can leave the game in its landing, which the second test
  // then ends in the same call.
  if (g.page.mode == Mode::Warp) finishWarp(g);
  if (g.page.mode == Mode::Intro) endLanding(g);
}
}  // namespace

void headlessFrame(Game& g) {
  passSequences(g);
  if (g.page.mode == Mode::Play) {
    demoAI(g);
    useDevices(g);
    update(g, HEADLESS_STEP);
    // Play calls update directly, not advance, so a lost run restarts here without the destruction
    // sequence or a saved score.
    if (g.run.dead) reset(g, randomSector(g));
  } else {
    advance(g, HEADLESS_STEP);
  }
  // A warp or landing begun by this step ends here, before a digest can be taken.
  passSequences(g);
  ++g.page.frames;
}

uint64_t stateDigest(const Game& g) {
  Hasher h;
  h.word(static_cast<uint64_t>(g.run.level));
  for (double v : {g.run.clock, g.run.score}) h.num(v);
  h.word(g.run.dead ? 1 : 0);
  h.word(g.page.sectorsBuilt);
  hashSector(h, g.sector);
  // The generator's state exposes runs that drew different random numbers even if everything
  // hashed above agrees.
  h.bytes(g.page.playRng.s, sizeof g.page.playRng.s);
  return h.h;
}

std::string digestText(uint64_t digest) {
  // Sixteen digits and the terminator; a digest of 255 reads 00000000000000ff.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  return hex;
}

std::string simulateDigest(uint32_t campaignSeed, uint64_t playSeed, uint64_t frames) {
  auto g = std::make_unique<Game>();  // too big for the page's small stack
  startHeadless(*g, campaignSeed, playSeed);
  for (uint64_t i = 0; i < frames; ++i) headlessFrame(*g);
  return digestText(stateDigest(*g));
}

}  // namespace game
