/*
 * Flattens the live game into one JSON text, and a World into another, through const references
 * alone. probeState builds a single object with fixed keys: plain fields are copied straight from
 * the parts of Game, while the small helpers above it turn lists, optional objects, enums and
 * timed messages into JSON. An absent object reads null rather than losing its key, so a reader
 * can look up the same names at any moment.
 */
#include "shell/probe.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "combat/destruction.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "ranking/ranking.h"
#include "weapons/sight.h"

namespace game {

namespace {
// There is no default, so compilers can warn about a Weapon value without a case; Cannon and
// anything outside the enum end at the last return.
const char* weaponName(Weapon w) {
  switch (w) {
    case Weapon::Rocket:
      return "rocket";
    case Weapon::Laser:
      return "laser";
    case Weapon::Cannon:
      break;
  }
  return "cannon";
}
nlohmann::json foesJson(const Game& g) {
  // Made an array up front so that an empty sector prints [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const Foe& f : g.sector.foes)
    list.push_back(
        {{"id", f.id}, {"type", classFor(f.cls).key}, {"x", f.x}, {"z", f.z}, {"hp", f.hp}});
  return list;
}

nlohmann::json shotsJson(const Game& g) {
  nlohmann::json list = nlohmann::json::array();
  for (const Shot& b : g.sector.shots)
    list.push_back({{"x", b.x}, {"y", b.y}, {"z", b.z}, {"player", b.owner}, {"rocket", b.rocket}});
  return list;
}

// Where a hazard is, or null without one.
template <class T>
nlohmann::json positionJson(const std::optional<T>& o) {
  // Works for any type with x, y and z; nullptr turns into JSON null.
  if (!o) return nullptr;
  return {{"x", o->x}, {"y", o->y}, {"z", o->z}};
}

nlohmann::json portalJson(const Game& g) {
  const std::optional<Portal>& o = g.sector.portal;
  if (!o) return nullptr;
  return {{"x", o->x}, {"z", o->z}, {"rare", o->rare}, {"ttl", o->ttl}};
}

// The destruction sequence by its phase, or null outside one.
nlohmann::json destructionJson(const Game& g) {
  if (!g.run.destruction) return nullptr;
  const Destruction& d = *g.run.destruction;
  // The first match wins, so the tests run from the latest phase back and rely on the thresholds
  // rising from DESTRUCTION_LEAD to REPLAY_START. A boundary belongs to the later phase: an age of
  // exactly DESTRUCTION_LEAD is already countdown. The done flag outranks the age.
  const char* phase = d.done                                          ? "done"
                      : d.age >= REPLAY_START                         ? "replay"
                      : d.age >= DESTRUCTION_LEAD + DESTRUCTION_COUNT ? "blast"
                      : d.age >= DESTRUCTION_LEAD                     ? "countdown"
                                                                      : "warning";
  return {{"age", d.age},
          {"phase", phase},
          {"killer", replayName(d.source)},
          {"cause", hitCauseText(d.cause)},
          {"frames", d.frames.size()}};
}

// A message line while it shows, else "".
std::string showing(const Game& g, const MessageLine& line) {
  // The end is exclusive: with until at 12.5 the line still shows at clock 12.4 and is gone at
  // 12.5.
  return g.run.clock < line.until ? line.text : "";
}
}  // namespace

std::string probeState(const Game& g) {
  const ScreenPoint sight = sightPosition(g);
  // Nested braces become an object when each element is a pair led by a string, otherwise an
  // array, which is why sight comes out as [x, y]. The beam flag tests that laserBeam exists
  // before reading its ttl, and the world name stays empty until the sector is built.
  nlohmann::json j = {
      {"mode", modeName(g.page.mode)},
      {"clock", g.run.clock},
      {"frames", g.page.frames},
      {"level", g.run.level},
      {"seed", g.page.campaignSeed},
      {"score", g.run.score},
      {"hp", g.sector.p.hp},
      {"x", g.sector.p.x},
      {"z", g.sector.p.z},
      {"a", g.sector.p.a},
      {"foes", foesJson(g)},
      {"reserve", g.sector.reserve},
      {"props", g.sector.props.size()},
      {"shots", shotsJson(g)},
      {"missiles", g.sector.missiles.size()},
      {"meteor", positionJson(g.sector.meteor)},
      {"ufo", positionJson(g.sector.ufo)},
      {"lander", positionJson(g.sector.lander)},
      {"raider", positionJson(g.sector.raider)},
      {"portal", portalJson(g)},
      {"carrier", positionJson(g.sector.supportCraft)},
      {"supply", positionJson(g.sector.supply)},
      {"ships", g.sector.ships.size()},
      {"shipReserve", g.sector.shipReserve},
      {"laser",
       {{"ready", g.sector.p.laserReady},
        {"heat", g.sector.p.laserHeat},
        {"beam", g.sector.laserBeam && g.sector.laserBeam->ttl > 0}}},
      {"ammo", g.sector.p.ammo},
      {"lock",
       {{"progress", g.sector.lock.progress},
        {"locked", g.sector.lock.target.kind != TargetRef::Kind::None}}},
      {"intermission", g.sector.intermission},
      {"victory", g.run.victory},
      {"messages",
       {{"defense", showing(g, g.sector.defenseLine)},
        {"special", showing(g, g.sector.specialLine)},
        {"ufo", showing(g, g.sector.ufoLine)},
        {"meteor", showing(g, g.sector.meteorLine)},
        {"reinforcements", g.run.clock < g.sector.reinforcementUntil}}},
      {"sectorsBuilt", g.page.sectorsBuilt},
      {"paused", g.run.paused},
      {"quitOpen", g.page.console.quit.open},
      {"weapon", weaponName(g.sector.weapon)},
      {"zoomTarget", g.sector.zoomTarget},
      {"zoomValue", g.sector.zoomValue},
      {"sight", {sight.x, sight.y}},
      {"manualAim", manualAimOn(g)},
      {"sticks", g.input.sticks},
      {"keysHeld", !g.input.keys.empty()},
      {"dead", g.run.dead},
      {"destruction", destructionJson(g)},
      {"premium", g.run.premium},
      {"world", g.sector.built ? g.sector.terrain.world.name : ""},
      {"W", g.page.W},
      {"H", g.page.H},
      {"scale", g.page.scale},
      {"drawCommands", g.frame.combat.commandCount()},
      {"runStart", g.run.runStart},
      {"callsign", g.page.ranking.callsign},
      {"gateOpen", g.page.gate.open},
      {"scoreDialogOpen", g.page.scoreDialogOpen},
      {"rankState", rankStateText(g.page.ranking.rankState)},
      {"rankOnline", g.page.ranking.rankOnline},
      {"queued", g.page.ranking.pending.size()},
      {"syncBusy", g.page.ranking.syncBusy},
      {"logo", {{"done", g.page.logo.done}, {"draws", g.page.logo.draws}}},
  };
  // A number that is not finite prints as null. dump throws on text that is not valid UTF-8, so
  // the strings put in above have to be UTF-8.
  return j.dump();
}

// Enums go out as names and colours through cssColor. Without a parent body parentColor is empty,
// whatever the field holds, but parentRadius is written as it stands.
std::string worldJson(const World& w) {
  nlohmann::json j = {
      {"name", w.name},
      {"zone", w.zone},
      {"rocks", w.rocks},
      {"craters", w.craters},
      {"ridges", w.ridges},
      {"relief", w.relief},
      {"shape", worldShapeName(w.shape)},
      {"feature", featureKindName(w.feature)},
      {"features", w.features},
      {"featureColor", cssColor(w.featureColor)},
      {"gas", w.gas},
      {"parent", parentBodyName(w.parent)},
      {"parentColor", w.parent == ParentBody::None ? "" : cssColor(w.parentColor)},
      {"parentRadius", w.parentRadius},
      {"ice", w.ice},
      {"turrets", w.turrets},
      {"vehicles", w.vehicles},
      {"covers", w.covers},
  };
  return j.dump();
}

}  // namespace game
