// A recorded mission replayed as the ranking server judges it: play alone,
// nothing drawn, heard or written. The counter that matters is minutes of
// play per CPU-second (the server's replay limit is CPU time).
#include <benchmark/benchmark.h>

#include <ctime>

#include "game/game.h"
#include "scripted_page.h"
#include "shell/loop.h"
#include "shell/run_record.h"

namespace {

constexpr uint64_t PILOT_PLAY_SEED = 7;
constexpr double PILOT_SECONDS = 75;
constexpr int PILOT_START = 1;  // sector 2

// The attract mode's pilot flies a mission through the page's entry points.
const game::FinishedRun& pilotMission() {
  static const game::FinishedRun run = [] {
    game::ScriptedPage page;
    page.open(PILOT_PLAY_SEED, "ALPHA");
    game::flyScriptedMission(page, PILOT_START, PILOT_SECONDS);
    return page.g->page.tape.last;
  }();
  return run;
}

// A mission left paused: half a minute of the pilot's play, ten minutes
// paused, half a minute more, then quit. Paused frames should cost next to
// nothing, so a long pause never keeps a genuine run from its verdict.
const game::FinishedRun& pausedMission() {
  static const game::FinishedRun run = [] {
    game::ScriptedPage page;
    page.open(PILOT_PLAY_SEED, "ALPHA");
    if (!game::launchMission(*page.g, PILOT_START)) return game::FinishedRun{};
    page.frames(12 * 60);  // the landing
    page.pilotFrames(30 * 60);
    page.event("keydown", "", "p");
    page.event("keyup", "", "p");
    page.frames(10 * 60 * 60);
    page.event("keydown", "", "p");
    page.event("keyup", "", "p");
    page.pilotFrames(30 * 60);
    page.event("keydown", "", "escape");
    page.frames(5);
    page.event("click", "quitYes", "");
    for (int i = 0; i < 60 * 60 && !page.g->page.tape.ended; ++i) page.frames(1);
    return page.g->page.tape.last;
  }();
  return run;
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void replayBench(benchmark::State& state, const game::FinishedRun& run) {
  uint64_t frames = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double began = cpuSeconds();
    const game::ReplayResult r = game::replayRun(run.bytes);
    cpu += cpuSeconds() - began;
    if (!r.error.empty() || r.digest != run.digest) state.SkipWithError(r.error.c_str());
    frames += r.frames;
  }
  const double playMinutes = static_cast<double>(frames) / 60 / 60;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(run.bytes.size());
  state.counters["playMinPerCpuS"] = cpu > 0 ? playMinutes / cpu : 0;
}

void BM_ReplayPilotMission(benchmark::State& state) {
  replayBench(state, pilotMission());
}
BENCHMARK(BM_ReplayPilotMission)->Unit(benchmark::kMillisecond);

void BM_ReplayPausedMission(benchmark::State& state) {
  replayBench(state, pausedMission());
}
BENCHMARK(BM_ReplayPausedMission)->Unit(benchmark::kMillisecond);

}  // namespace
