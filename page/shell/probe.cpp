#include "shell/probe.h"

#include <nlohmann/json.hpp>

#include "game/game.h"

namespace game {

std::string probeState(const Game& g) {
  nlohmann::json j = {
      {"mode", modeName(g.mode)},
      {"clock", g.clock},
      {"frames", g.frames},
      {"level", g.level},
      {"seed", g.campaignSeed},
      {"score", g.score},
      {"hp", g.p.hp},
      {"x", g.p.x},
      {"z", g.p.z},
      {"a", g.p.a},
      {"foes", g.foes.size()},
      {"props", g.props.size()},
      {"shots", g.shots.size()},
      {"paused", g.paused},
      {"dead", g.dead},
      {"premium", g.premium},
      {"world", g.hasTerrain ? g.terrain.world.name : ""},
      {"W", g.W},
      {"H", g.H},
      {"scale", g.scale},
      {"drawCommands", g.combat.commandCount()},
  };
  return j.dump();
}

std::string worldJson(const World& w) {
  nlohmann::json j = {
      {"name", w.name},
      {"zone", w.zone},
      {"rocks", w.rocks},
      {"craters", w.craters},
      {"ridges", w.ridges},
      {"relief", w.relief},
      {"shape", w.shape},
      {"feature", w.feature},
      {"features", w.features},
      {"featureColor", w.featureColor},
      {"gas", w.gas},
      {"parent", w.parent},
      {"parentColor", w.parentColor},
      {"parentRadius", w.parentRadius},
      {"ice", w.ice},
      {"turrets", w.turrets},
      {"vehicles", w.vehicles},
      {"covers", w.covers},
  };
  return j.dump();
}

}  // namespace game
