#include "render/detail.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr double WINDOW_MS = 1000;
// At or above this a window has headroom: a 60 Hz display delivers about 60.
constexpr double HEADROOM_RATE = 58;
constexpr int SLOW_WINDOWS = 3;
constexpr int MAX_HEADROOM_WINDOWS = 240;
// Frames right after start-up or a change (a new backing store, the first
// compilations) say little about the steady rate.
constexpr double SETTLE_MS = 2000;
// A gap this long is a stall or a throttled page, not a rate: judging restarts.
constexpr double BREAK_MS = 1000;
// A step down this soon after a step up shows the step up was too early.
constexpr double FAILED_UP_MS = 20000;

bool before(double t, double until) {
  return std::isfinite(until) && t < until;
}

void restartWindow(Detail& d, double t) {
  d.windowStartMs = t;
  d.windowFrames = 0;
}

void forgetRuns(Detail& d) {
  d.slowWindows = 0;
  d.fastWindows = 0;
}

void changeLevel(Detail& d, DetailLevel to, double t) {
  d.level = to;
  d.lastChangeMs = t;
  d.settleUntilMs = t + SETTLE_MS;
  ++d.changes;
  forgetRuns(d);
  restartWindow(d, t);
}

DetailLevel levelOf(DetailSetting s) {
  switch (s) {
    case DetailSetting::Hairline:
      return DetailLevel::Hairline;
    case DetailSetting::LowResolution:
      return DetailLevel::LowResolution;
    default:
      return DetailLevel::Full;
  }
}

DetailLevel stepped(DetailLevel l, int by) {
  return static_cast<DetailLevel>(static_cast<int>(l) + by);
}

// One finished window of frames at this rate.
bool judgeWindow(Detail& d, double rate, double t, DetailLevel lowest) {
  d.lastRate = rate;
  if (rate < DETAIL_WANTED_RATE) {
    ++d.slowWindows;
    d.fastWindows = 0;
  } else if (rate >= HEADROOM_RATE) {
    ++d.fastWindows;
    d.slowWindows = 0;
  } else {
    forgetRuns(d);
  }
  if (before(t, d.lastChangeMs + DETAIL_CHANGE_GAP_MS)) return false;
  if (d.slowWindows >= SLOW_WINDOWS && d.level < lowest) {
    if (before(t, d.lastUpMs + FAILED_UP_MS))
      d.headroomWindows = std::min(MAX_HEADROOM_WINDOWS, 2 * d.headroomWindows);
    changeLevel(d, stepped(d.level, 1), t);
    return true;
  }
  if (d.fastWindows >= d.headroomWindows && d.level > DetailLevel::Full) {
    d.lastUpMs = t;
    changeLevel(d, stepped(d.level, -1), t);
    return true;
  }
  return false;
}
}  // namespace

bool noteDetailFrame(Detail& d, double t, DetailLevel lowest) {
  if (!std::isfinite(t)) return false;
  const double gap = t - d.lastMs;
  d.lastMs = t;
  const bool judging = d.setting == DetailSetting::Auto && d.visible && d.focused;
  // The first frame seen starts the settling time, whether it is judged or not.
  if (!std::isfinite(d.settleUntilMs)) d.settleUntilMs = t + SETTLE_MS;
  if (!judging || !(gap > 0 && gap < BREAK_MS)) {
    forgetRuns(d);
    restartWindow(d, t);
    return false;
  }
  if (before(t, d.settleUntilMs)) {
    restartWindow(d, t);
    return false;
  }
  if (!std::isfinite(d.windowStartMs)) {
    restartWindow(d, t);
    return false;
  }
  ++d.windowFrames;
  const double span = t - d.windowStartMs;
  if (span < WINDOW_MS) return false;
  const double rate = d.windowFrames * 1000 / span;
  restartWindow(d, t);
  return judgeWindow(d, rate, t, lowest);
}

void setDetailActivity(Detail& d, bool visible, bool focused) {
  d.visible = visible;
  d.focused = focused;
  forgetRuns(d);
  d.windowStartMs = NAN;
}

bool setDetailSetting(Detail& d, DetailSetting setting) {
  const DetailLevel was = d.level;
  d.setting = setting;
  if (setting != DetailSetting::Auto) d.level = levelOf(setting);
  forgetRuns(d);
  d.windowStartMs = NAN;
  d.settleUntilMs = std::isfinite(d.lastMs) ? d.lastMs + SETTLE_MS : NAN;
  return d.level != was;
}

DetailSetting nextDetailSetting(DetailSetting s) {
  switch (s) {
    case DetailSetting::Auto:
      return DetailSetting::Full;
    case DetailSetting::Full:
      return DetailSetting::Hairline;
    case DetailSetting::Hairline:
      return DetailSetting::LowResolution;
    default:
      return DetailSetting::Auto;
  }
}

DetailLevel lowestDetail(double density) {
  return density > 1 ? DetailLevel::LowResolution : DetailLevel::Hairline;
}

double detailBackingScale(DetailLevel level, double density) {
  return level == DetailLevel::LowResolution ? std::max(1.0, density / 2) : density;
}

double detailStrokeCap(DetailLevel level) {
  return level == DetailLevel::Full ? 0 : 1;
}

namespace {
const char* levelWord(DetailLevel l) {
  switch (l) {
    case DetailLevel::Hairline:
      return "HAIRLINE";
    case DetailLevel::LowResolution:
      return "LOW RES";
    default:
      return "FULL";
  }
}
}  // namespace

std::string detailButtonText(DetailSetting s) {
  return std::string("DETAIL: ") + (s == DetailSetting::Auto ? "AUTO" : levelWord(levelOf(s)));
}

std::string detailPauseLine(const Detail& d) {
  return std::string("DETAIL: ") + levelWord(d.level) + " • " +
         (d.setting == DetailSetting::Auto ? "AUTO" : "FIXED");
}

}  // namespace game
