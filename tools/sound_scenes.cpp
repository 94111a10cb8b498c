// Plays scripted scenes through the core's sound at 60 frames a second against
// the recording fake host, and writes what the page's audio adapter would have
// received: the buffers and every frame's command batch with its audio time.
// tools/render-sounds.mjs replays them offline in Chromium to WAV files.
//   sound_scenes <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/engine.h"
#include "audio/sound.h"
#include "fake_host.h"
#include "game/game.h"
#include "world/worlds.h"

namespace {

using game::Game;
using game::SoundKind;
using game::Wave;

constexpr double FRAME = 1.0 / 60;
constexpr double SAMPLE_RATE = 44100;

struct Scene {
  const char* name;
  double seconds;
  game::WorldId world;
  game::Mode mode;
  // Runs before each frame's sound with the scene's time.
  std::function<void(Game&, double t, double dt)> act;
};

// True once, in the frame in which the scene's time passes `at`.
bool due(double t, double dt, double at) {
  return t <= at && at < t + dt;
}

void effects(Game& g, double t, double dt) {
  if (due(t, dt, .2)) soundEffect(g, SoundKind::Shot);
  if (due(t, dt, 1.6)) soundEffect(g, SoundKind::Boom, 0, 68);
  if (due(t, dt, 2.8)) soundEffect(g, SoundKind::Impact, 20, 5);
  if (due(t, dt, 3.6)) soundEffect(g, SoundKind::Rocket);
  if (due(t, dt, 4.6)) soundEffect(g, SoundKind::Laser);
  if (due(t, dt, 5.6)) soundEffect(g, SoundKind::Shot, -40, 25);
  if (due(t, dt, 6.8)) soundEffect(g, SoundKind::Boom);
}

void alerts(Game& g, double t, double dt) {
  if (due(t, dt, .2)) {  // lock acquired
    alertTone(g, 1250, .12);
    alertTone(g, 1700, .23, 0, Wave::Sine, .13);
  }
  if (due(t, dt, 1.0)) {  // missile alarm, to the left
    alertTone(g, 900, .1, -.7, Wave::Triangle);
    alertTone(g, 480, .12, -.7, Wave::Triangle, .13);
  }
  if (due(t, dt, 1.8)) specialTone(g, true, 30, 30, {330, 495, 660, 990});       // a portal opens
  if (due(t, dt, 3.0)) specialTone(g, false, 0, 0, {440, 554, 660, 880, 1320});  // supply
  if (due(t, dt, 4.4)) {                                                         // beacon unstable
    alertTone(g, 620, .14, 0, Wave::Triangle, 0, .6);
    alertTone(g, 880, .18, 0, Wave::Triangle, .19, .6);
  }
}

// The tank pulls away, runs at full load, and stops, under Neptune's storm.
void engine(Game& g, double t, double) {
  g.run.clock = 2 + t;  // a lightning strike falls at 4.3 s on the weather clock
  g.run.driveLoad = t < 1 ? 0 : t < 3 ? (t - 1) / 2 : t < 5 ? 1 : t < 6 ? 6 - t : 0;
}

const Scene SCENES[] = {
    {"menu-loop", 6, game::WorldId::Earth, game::Mode::Demo, [](Game&, double, double) {}},
    {"funeral-loop", 16, game::WorldId::Earth, game::Mode::Demo,
     [](Game& g, double, double) { g.page.scoreDialogOpen = true; }},
    {"effects", 9.5, game::WorldId::Earth, game::Mode::Play, effects},
    {"effects-saturn", 9.5, game::WorldId::Saturn, game::Mode::Play, effects},
    {"alerts", 5.5, game::WorldId::Earth, game::Mode::Play, alerts},
    {"warp", 5.5, game::WorldId::Earth, game::Mode::Warp,
     [](Game& g, double t, double dt) {
       if (due(t, dt, .1)) warpSound(g);
     }},
    {"engine-neptune", 8, game::WorldId::Neptune, game::Mode::Play, engine},
};

nlohmann::json record(const Scene& scene) {
  fakehost::reset();
  fakehost::Audio& a = fakehost::state().audio;
  a.sampleRate = SAMPLE_RATE;
  auto g = std::make_unique<Game>();
  g->sector.built = true;
  g->sector.terrain.world = game::worldFor(scene.world);
  g->page.mode = scene.mode;
  initAudio(*g);
  for (double t = 0; t < scene.seconds; t += FRAME) {
    a.time = t;
    scene.act(*g, t, FRAME);
    updateSound(*g);
  }
  nlohmann::json out;
  out["name"] = scene.name;
  out["seconds"] = scene.seconds;
  out["sampleRate"] = SAMPLE_RATE;
  nlohmann::json buffers = nlohmann::json::object();
  for (const auto& [handle, samples] : a.buffers) buffers[std::to_string(handle)] = samples;
  out["buffers"] = buffers;
  nlohmann::json batches = nlohmann::json::array();
  std::size_t at = 0;
  for (std::size_t i = 0; i < a.batchSizes.size(); ++i) {
    const auto first = a.commands.begin() + static_cast<std::ptrdiff_t>(at);
    const auto n = static_cast<std::ptrdiff_t>(a.batchSizes[i]);
    batches.push_back({{"t", a.batchTimes[i]}, {"words", std::vector<double>(first, first + n)}});
    at += a.batchSizes[i];
  }
  out["batches"] = batches;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_scenes <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  for (const Scene& s : SCENES) {
    const std::filesystem::path file = dir / (std::string(s.name) + ".json");
    std::ofstream(file) << record(s).dump();
    std::printf("%s\n", file.string().c_str());
  }
  return 0;
}
