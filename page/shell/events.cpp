#include "shell/events.h"

#include <string_view>

#include "audio/engine.h"
#include "audio/sound.h"
#include "frontend/commander_gate.h"
#include "frontend/controls.h"
#include "frontend/fullscreen.h"
#include "frontend/keyboard.h"
#include "frontend/menu.h"
#include "frontend/pointer.h"
#include "frontend/quit_dialog.h"
#include "frontend/sticks.h"
#include "game/game.h"
#include "ranking/commander.h"
#include "ranking/rank_net.h"
#include "ranking/ranking.h"
#include "ranking/scores.h"
#include "shell/campaign.h"
#include "shell/detail_control.h"
#include "shell/loop.h"
#include "shell/run_record.h"
#include "shell/watch.h"

namespace game {

namespace {
// Buttons that act on a click, by element id.
struct ClickAction {
  std::string_view target;
  Response (*act)(Game&);
};

template <void (*F)(Game&)>
Response run(Game& g) {
  F(g);
  return {true, Request::None};
}
Response quitYes(Game& g) {
  return closeQuitMission(g, true);
}
Response quitNo(Game& g) {
  return closeQuitMission(g, false);
}

void startMissionAtChoice(Game& g) {
  startMission(g, levelChoice(g));
}
// A new campaign from the first sector; its seed is drawn at launch.
void newGame(Game& g) {
  setLevelField(g, "1");
  startMission(g, 0, true);
}
void openCommanderFromBadge(Game& g) {
  openCommander(g);
}
// PLAY LOCAL or PLAY GLOBAL, and the mission that waited for the gate.
template <bool GLOBAL>
void confirmAndLaunch(Game& g) {
  if (const auto mission = confirmCommander(g, GLOBAL))
    launchMission(g, mission->start, mission->newCampaign);
}
// The score dialog's two ways back to the menu; RANKING opens the table there.
template <bool SHOW_TABLE>
void finishScore(Game& g) {
  closeScoreDialog(g);
  showMenu(g);
  if (SHOW_TABLE) showScores(g);
}

constexpr ClickAction CLICKS[] = {
    {"randomLevel", run<randomLevel>},
    {"newSeed", run<freshSeed>},
    {"startMission", run<startMissionAtChoice>},
    {"newGame", run<newGame>},
    {"highScores", run<showScores>},
    {"closeScores", run<closeScores>},
    {"refreshScores", run<refreshScores>},
    {"commanderBadge", run<openCommanderFromBadge>},
    {"commanderLocal", run<confirmAndLaunch<false>>},
    {"commanderConfirm", run<confirmAndLaunch<true>>},
    {"submitEntry", run<finishScore<true>>},
    {"skipEntry", run<finishScore<false>>},
    {"weaponMode", run<cycleWeapon>},
    {"zoomMode", run<toggleZoom>},
    {"plasmaMode", run<pressPlasma>},
    {"ghostMode", run<pressGhost>},
    {"pause", run<pause>},
    {"reset", run<askQuitMission>},
    {"fullscreen", run<toggleFullscreen>},
    {"audioToggle", run<toggleMute>},
    {"menuAudio", run<menuAudioClick>},
    {"menuDetail", run<toggleDetail>},
    {"watchLast", run<watchLastRun>},
    {"quitYes", quitYes},
    {"quitNo", quitNo},
};

// The hold-to-fire buttons and the weapon each holds.
struct FireButtonTarget {
  std::string_view target;
  Weapon weapon;
};
constexpr FireButtonTarget FIRE_TARGETS[] = {
    {"fire", Weapon::Cannon}, {"rocket", Weapon::Rocket}, {"laser", Weapon::Laser}};

bool isPointerEvent(std::string_view type) {
  return type.substr(0, 7) == "pointer" || type == "lostpointercapture";
}

Response pointerEvent(Game& g, const PageEvent& e) {
  // No browser menu over any part of a mission (a long press on a stick asks for one).
  if (e.type == "contextmenu") return {g.page.mode == Mode::Play, Request::None};
  // A mouse let go anywhere releases the mouse's fire, whatever it was over.
  if (e.type == "pointerup" || e.type == "pointercancel") releaseMouseFire(g, e);
  if (e.target == "leftStick") return stickPointer(g, 0, e);
  if (e.target == "rightStick") return stickPointer(g, 1, e);
  for (const FireButtonTarget& b : FIRE_TARGETS)
    if (e.target == b.target) return fireButtonPointer(g, b.weapon, e);
  if (e.target == "c") return scenePointer(g, e);
  return {};
}

Response clickEvent(Game& g, const PageEvent& e) {
  for (const ClickAction& c : CLICKS)
    if (e.target == c.target) return c.act(g);
  return {};
}

// Focus left the window or the page went out of sight.
bool lostFocus(const PageEvent& e) {
  return (e.type == "blur" && e.target.empty()) ||
         (e.type == "visibilitychange" && (e.flags & EVENT_DOCUMENT_HIDDEN));
}

Response dispatch(Game& g, const PageEvent& e) {
  if (e.type == "keydown") return keyDown(g, e);
  if (e.type == "keyup") {
    keyUp(g, e);
    return {};
  }
  if (isPointerEvent(e.type) || e.type == "wheel" || e.type == "contextmenu")
    return pointerEvent(g, e);
  if (e.type == "click") return clickEvent(g, e);
  if (e.type == "focus") quitFocusMoved(g, e);
  if (lostFocus(e)) pauseForLostFocus(g);
  detailActivity(g, e);
  if (e.type == "fullscreenchange") syncFullscreen(g);
  if (e.type == "fullscreenrefused") fullscreenRefused(g);
  if (e.type == "resize") g.page.console.resizePending = true;
  if (e.type == "online") rankOnlineEvent(g);
  if (e.type == "offline") rankOfflineEvent(g);
  if (e.type == "fetchdone") {
    rankAnswer(g, static_cast<int>(e.x), static_cast<int>(e.y), e.value);
    watchArrived(g);
  }
  return {};
}

bool levelFieldEvent(Game& g, const PageEvent& e) {
  if (e.target != "levelInput") return false;
  if (e.type == "input") editLevelField(g, e.value);
  if (e.type == "change") {
    g.page.levelField = e.value;
    commitLevelField(g);
  }
  return e.type == "input" || e.type == "change";
}

bool callsignFieldEvent(Game& g, const PageEvent& e) {
  if (e.target != "callsign" || e.type != "input") return false;
  editCallsign(g, e.value);
  return true;
}
}  // namespace

bool handleEvent(Game& g, const PageEvent& e) {
  recordEvent(g, e);
  soundEvent(g, e);  // the first press opens the audio context, whatever else it does
  if (const std::optional<bool> handled = watchEvent(g, e)) return *handled;
  // The fields keep their own editing.
  if (levelFieldEvent(g, e) || callsignFieldEvent(g, e)) return false;
  const Response r = dispatch(g, e);
  if (r.request == Request::LeaveMission) showMenu(g);
  return r.handled;
}

}  // namespace game
