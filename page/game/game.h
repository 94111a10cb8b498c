// The game record: the state every subsystem shares, as plain data, grouped by
// how long it lives. Several records can live side by side (tests, the layout
// digest's scratch sector).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/dom.h"
#include "base/draw_list.h"
#include "base/rng.h"
#include "game/audio_types.h"
#include "game/combat_types.h"
#include "game/destruction_types.h"
#include "game/frontend_types.h"
#include "game/hazard_types.h"
#include "game/input_types.h"
#include "game/ranking_types.h"
#include "game/render_types.h"
#include "game/run_tape.h"
#include "game/watch_types.h"
#include "game/weapon_types.h"
#include "game/world_types.h"

namespace game {

inline constexpr int TOTAL_LEVELS = 1000;
inline constexpr double RANGE = 245;  // drawing distance
inline constexpr double RELOAD = 4.5;
inline constexpr double PLAYER_SPEED = 20;
inline constexpr double ENEMY_SPEED = 15;
inline constexpr double PLAYER_RANGE = 90;
inline constexpr double ENEMY_RANGE = 75;
inline constexpr int MAX_FOES = 2;
inline constexpr double MAX_FRAME_STEP = 0.04;
inline constexpr double DEMO_RUN_SECONDS = 55;
inline constexpr double PLAYER_RADIUS = 1.6;
inline constexpr double FIELD_WALL = 196;
inline constexpr double FIELD_PLACEMENT = 190;

enum class Mode : uint8_t { Demo, Intro, Play, Warp };
const char* modeName(Mode m);

// Lives as long as the page: the campaign seed, the random sources, the page's
// size and the mode.
struct Session {
  Mode mode = Mode::Demo;
  // A game no page shows (a replayed run): its frames run play alone, and
  // nothing of it is drawn, heard, written or sent.
  bool offscreen = false;
  uint32_t campaignSeed = 0;
  // The sector's layout stream, only while a sector is being built.
  std::optional<Mulberry32> generationRng;
  PlayRng playRng;
  uint32_t nextId = 1;  // stable ids of vehicles, props and shots
  double W = 800, H = 420, scale = 1;
  double density = 1;  // device pixels per CSS pixel (capped); scale is what the backing store uses
  SlotRect radarSlot, scannerSlot;  // measured with the layout, not per frame
  SlotRect actionsSlot;             // the console's action dock; empty while it is hidden
  SlotRect fullscreenButton;        // the button over the top of the view, kept clear of texts
  std::string levelField = "1";     // the menu's level field as last typed or written
  bool scoreDialogOpen = false;
  Console console;                 // quit dialog, fullscreen notice, gamepad edges
  CommanderGate gate;              // the callsign dialog
  Landing landing;                 // the running or last landing sequence
  std::optional<WarpFlight> warp;  // while a warp is under way
  Ranking ranking;                 // identity, score tables and the ranking state
  Logo logo;                       // the menu logo's meshes and fly-in
  Detail detail;                   // the combat view's detail level and its adaptation
  AudioEngine audio;               // the audio graph's mirror, the mute switch, voices and music
  DomMirror dom;                   // every text, class, hidden and inert write goes through it
  double last = 0;                 // time stamp of the last animation frame (ms)
  uint64_t frames = 0;             // animation frames drawn since start-up
  double stepMs = 0;               // the last frame's simulation step, for measured runs
  uint64_t sectorsBuilt = 0;       // demo restarts, missions and sector advances alike
  RunTape tape;                    // the mission's run record, and the last finished one
  Watch watch;                     // a recorded run shown in the page (WATCH)
};

// Lives for one run, from the first sector to the end of the mission.
struct Run {
  int level = 0;
  double score = 0;
  // The mission's start and identity, frozen at launch; a demo run keeps the defaults.
  int runStart = 0;
  std::string runCommander;
  bool runOnline = false;
  bool scoreSaved = false;
  bool premium = false;  // the Centauri bonus sector
  double premiumDue = 0;
  double clock = 0;    // simulation seconds since the run began
  uint64_t steps = 0;  // simulation steps taken in this run
  bool paused = false, dead = false, victory = false;
  double flash = 0, impactShake = 0;
  std::array<double, 2> trackPhase{0, 0};
  double driveLoad = 0;
  double driveThrottle = 0, driveTurn = 0;  // this step's track commands, for the engine load
  std::optional<ReplayCam> replayCam;
  // What destroyed the player, for the destruction sequence.
  HitCause deathCause = HitCause::HostileFire;
  Attacker killer;
  std::optional<Destruction> destruction;  // from the tank's destruction in a mission
  std::optional<DamageGlass> damageGlass;  // made on first use
};

// Lives for one sector: replaced wholesale by the next one (armour carries over).
struct Sector {
  bool built = false;  // false until the first sector of the page is built
  Player p;
  std::vector<Foe> foes;
  // Changed only through game/props.h, which counts every change in
  // propsVersion so the index the collision tests search is rebuilt after it.
  std::vector<Prop> props;
  uint64_t propsVersion = 0;
  mutable PropIndex propIndex;
  std::vector<Shot> shots;
  std::vector<Missile> missiles;
  double nextMissileAlarm = 0;  // clock time of the next missile warning
  std::vector<Effect> fx;
  Terrain terrain;
  std::vector<Star> stars;
  std::array<std::vector<double>, 3> ridges;
  std::vector<SkyBody> planets;
  SkyTransients sky;

  // Vehicles in reserve.
  int sectorTotal = 0, reserve = 0;
  double nextReinforcement = 0, reinforcementUntil = 0;

  // Message lines the HUD shows.
  MessageLine ufoLine, meteorLine;
  MessageLine defenseLine, specialLine;

  // Hazard timers drawn with the sector, and the hazards themselves.
  double meteorDue = 0, ufoDue = 0, landerDue = 0;
  std::optional<Meteor> meteor;
  std::optional<MeteorShock> meteorShock;
  std::optional<Ufo> ufo;
  std::optional<Lander> lander;
  std::optional<Raider> raider;
  BeaconHazards beacons;
  // Portals and supply; the first of each comes a while into the sector.
  std::optional<Portal> portal;
  std::optional<SupportCraft> supportCraft;
  std::optional<SupplyPackage> supply;
  double nextPortal = 0, nextSupport = 0;
  double repairGlow = 0;  // s of the green frame after a repair
  // Starfighters of the Centauri sector: in the air and in reserve.
  std::vector<Ship> ships;
  int shipReserve = 0;
  double nextShip = 0;
  double coverSignalAt = 0;
  std::optional<CoverSignal> coverAlert;  // the alert of this step, for the sound to play
  double intermission = 0;                // seconds since the sector was cleared, 0 while fighting

  VisibilityCache visibility;
  Recording replay;  // the last seconds of the fight here

  Weapon weapon = Weapon::Cannon;
  Sight sight;
  Lock lock;
  Threat threat;
  RocketPods rockets;
  Devices devices;
  std::optional<LaserBeam> laserBeam;
  double zoomTarget = 1;  // the magnification asked for, 1 .. 3
  bool zoomOn = false;    // zoomTarget above 1.01
  double zoomValue = 1;   // the magnification shown, following zoomTarget
};

// What drawing a frame needs besides the game: each canvas's draw list and the
// eye the combat view is drawn from.
// A drawing of the frame on one of the page's smaller canvases: its list and
// the backing store (device pixels) it was drawn for. Drawing fills it; the
// shell hands it to the host at the frame's end.
struct CanvasDrawing {
  DrawList list;
  int width = 0, height = 0;
  bool drawn = false;  // drawn this frame and not yet handed over
};

struct Frame {
  DrawList combat;
  CanvasDrawing logo;           // the menu logo, drawn while it moves or its layout changed
  CanvasDrawing commanderGrid;  // the callsign gate's backdrop, while the gate shows
  DrawList intro;               // the landing or warp sequence over the combat view
  View view;
  // The cockpit's text lines placed so far this frame, so a later one that would
  // share their row moves clear of them.
  std::vector<TextBox> hudText;
};

struct Game {
  Session page;
  Run run;
  Sector sector;
  Input input;
  Frame frame;
};

// A ground object of this kind at (x, z) with radius r, given the next stable id.
Prop newProp(Game& g, PropType type, double x, double z, double r);

}  // namespace game
