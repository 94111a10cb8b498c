/*
 * Turns a valid callsign into the commander's identity, then refreshes the ranking and hands back
 * the waiting mission.
 */
#include "ranking/commander.h"

#include <nlohmann/json.hpp>
#include <string>

#include "frontend/commander_gate.h"
#include "game/game.h"
#include "ranking/rank_net.h"
#include "ranking/ranking.h"
#include "ranking/records.h"

namespace game {

std::optional<MissionRequest> confirmCommander(Game& g, bool global) {
  if (!g.page.gate.open || !validCall(g.page.gate.field)) return std::nullopt;
  Ranking& r = g.page.ranking;
  r.callsign = g.page.gate.field;
  r.rankOnline = global;
  r.rankCountry = "ZZ";
  // A registration answer carrying an older version is ignored, so this must precede identifyRank.
  ++r.identityVersion;
  if (!storeLocal(CALL_KEY, nlohmann::json{{"name", r.callsign}})) r.storageRefused = true;
  setText(g.page.dom, "commanderBadge", "CALLSIGN: " + r.callsign);
  closeCommander(g);
  const std::optional<MissionRequest> mission = r.requestedMission;
  r.requestedMission.reset();
  if (global) {
    rankStatus(g, RankState::Unknown);
    identifyRank(g, r.identityVersion);
  } else {
    renderRanking(g);
  }
  // Runs for a local choice too: the queue stays put, but the leaderboard is still requested.
  syncRanking(g);
  return mission;
}

}  // namespace game
