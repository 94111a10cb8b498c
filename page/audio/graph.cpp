/*
 * Encodes Web Audio operations as a flat list of numbers in the engine's batch. Makers take the
 * next handle, record a creation command and return the handle at once, so callers can wire up
 * nodes the host has yet to create. Commands keep the order of the calls, so a node must be made
 * before it is connected or automated. Handles only count upwards, which lets a finished sound be
 * released as one range: releaseFrom queues it, and releaseDue records it once its time has
 * passed.
 */
#include "audio/graph.h"

#include <algorithm>
#include <initializer_list>

#include "base/numeric.h"

namespace game {

namespace {
// Writes the opcode and then its arguments, with no length: a gain node with handle 7 and value
// .65 becomes the opcode, 7, .65. A reader finds the next command through audioArgCount, so the
// two must agree.
void record(AudioEngine& a, AudioOp op, std::initializer_list<double> args) {
  std::vector<double>& w = a.batch.words;
  w.push_back(static_cast<double>(op));
  w.insert(w.end(), args.begin(), args.end());
}

double code(Wave w) {
  return static_cast<double>(w);
}
double code(FilterType t) {
  return static_cast<double>(t);
}
double code(AudioParam p) {
  return static_cast<double>(p);
}

// Handles aren't reused, so those taken between two moments form an unbroken range.
NodeId take(AudioEngine& a) {
  return a.nextNode++;
}
}  // namespace

// Counts the arguments without the opcode, so a compressor fills seven words in the batch. A new
// operation needs its case here to match what its recorder writes.
int audioArgCount(AudioOp op) {
  switch (op) {
    case AudioOp::Release:
    case AudioOp::Gain:
    case AudioOp::Panner:
    case AudioOp::Connect:
    case AudioOp::Start:
    case AudioOp::Stop:
    case AudioOp::DecodeClip:
    case AudioOp::PlayClip:
      return 2;
    case AudioOp::Oscillator:
    case AudioOp::Delay:
    case AudioOp::BufferSource:
    case AudioOp::StartFor:
      return 3;
    case AudioOp::Filter:
    case AudioOp::SetAt:
    case AudioOp::LinearTo:
    case AudioOp::ExponentialTo:
      return 4;
    case AudioOp::TargetAt:
      return 5;
    case AudioOp::Compressor:
      return 6;
    case AudioOp::Count:
      break;
  }
  return 0;
}

NodeId oscillatorNode(AudioEngine& a, Wave wave, double freq) {
  const NodeId n = take(a);
  record(a, AudioOp::Oscillator, {double(n), code(wave), freq});
  return n;
}

NodeId gainNode(AudioEngine& a, double value) {
  const NodeId n = take(a);
  record(a, AudioOp::Gain, {double(n), value});
  return n;
}

NodeId filterNode(AudioEngine& a, FilterType type, double freq, double q) {
  const NodeId n = take(a);
  record(a, AudioOp::Filter, {double(n), code(type), freq, q});
  return n;
}

NodeId compressorNode(AudioEngine& a, double threshold, double knee, double ratio, double attack,
                      double release) {
  const NodeId n = take(a);
  record(a, AudioOp::Compressor, {double(n), threshold, knee, ratio, attack, release});
  return n;
}

NodeId delayNode(AudioEngine& a, double maxSeconds, double seconds) {
  const NodeId n = take(a);
  record(a, AudioOp::Delay, {double(n), maxSeconds, seconds});
  return n;
}

NodeId pannerNode(AudioEngine& a, double pan) {
  const NodeId n = take(a);
  record(a, AudioOp::Panner, {double(n), pan});
  return n;
}

NodeId bufferSourceNode(AudioEngine& a, NodeId buffer, bool loop) {
  const NodeId n = take(a);
  record(a, AudioOp::BufferSource, {double(n), double(buffer), loop ? 1.0 : 0.0});
  return n;
}

// Takes a handle from the same sequence as the nodes but records nothing; the contents arrive
// separately.
NodeId newBuffer(AudioEngine& a) {
  return take(a);
}

void connect(AudioEngine& a, NodeId from, NodeId to) {
  record(a, AudioOp::Connect, {double(from), double(to)});
}

// The panner takes a handle too, so a releaseFrom that follows covers it although the caller never
// sees it.
void panConnect(AudioEngine& a, NodeId src, double pan, NodeId dest) {
  const NodeId p = pannerNode(a, clamp(pan, -1, 1));
  connect(a, src, p);
  connect(a, p, dest);
}

void setAt(AudioEngine& a, NodeId node, AudioParam param, double value, double time) {
  record(a, AudioOp::SetAt, {double(node), code(param), value, time});
}

void linearTo(AudioEngine& a, NodeId node, AudioParam param, double value, double time) {
  record(a, AudioOp::LinearTo, {double(node), code(param), value, time});
}

void exponentialTo(AudioEngine& a, NodeId node, AudioParam param, double value, double time) {
  record(a, AudioOp::ExponentialTo, {double(node), code(param), std::max(value, MIN_LEVEL), time});
}

// Web Audio approaches the target exponentially, covering about 63% of the gap per time constant.
// Unlike exponentialTo, it may therefore aim at 0.
void targetAt(AudioEngine& a, NodeId node, AudioParam param, double value, double time,
              double timeConstant) {
  record(a, AudioOp::TargetAt, {double(node), code(param), value, time, timeConstant});
}

void start(AudioEngine& a, NodeId node, double time) {
  record(a, AudioOp::Start, {double(node), time});
}

// Bounds the playback in the start command itself, so the source needs no separate stop.
void startFor(AudioEngine& a, NodeId node, double time, double duration) {
  record(a, AudioOp::StartFor, {double(node), time, duration});
}

void stop(AudioEngine& a, NodeId node, double time) {
  record(a, AudioOp::Stop, {double(node), time});
}

void decodeClip(AudioEngine& a, NodeId buffer, int clip) {
  record(a, AudioOp::DecodeClip, {double(buffer), double(clip)});
}

// Plays by clip number and returns no handle, so callers can't automate or stop the clip through
// this layer.
void playClip(AudioEngine& a, int clip, double volume) {
  record(a, AudioOp::PlayClip, {double(clip), volume});
}

// Both ends are inclusive: with first 12 and nextNode 20, the range is 12 to 19. If no handle was
// taken since first, nothing is queued.
void releaseFrom(AudioEngine& a, NodeId first, double at) {
  if (a.nextNode > first) a.releases.push_back({at, first, a.nextNode - 1});
}

void releaseDue(AudioEngine& a, double now) {
  // One test with one fixed time serves both passes, so exactly the entries recorded are erased
  // and none is released twice.
  auto due = [now](const PendingRelease& r) { return r.at <= now; };
  for (const PendingRelease& r : a.releases)
    if (due(r)) record(a, AudioOp::Release, {double(r.first), double(r.last)});
  a.releases.erase(std::remove_if(a.releases.begin(), a.releases.end(), due), a.releases.end());
}

}  // namespace game
