// Reads the audio commands the fake host recorded back into a graph: nodes by
// handle with their kind, settings, parameter automation, connections, starts
// and stops, so tests can ask what a sound is made of.
#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "audio/graph.h"
#include "fake_host.h"
#include "game/audio_types.h"

namespace game::testing {

struct ParamEvent {
  AudioOp op;  // SetAt, LinearTo, ExponentialTo or TargetAt
  double value, time, timeConstant;
};

struct AudioNode {
  AudioOp kind = AudioOp::Gain;  // the op that made it
  int type = 0;                  // Wave or FilterType
  NodeId buffer = 0;
  bool loop = false;
  double maxDelay = 0;
  std::map<AudioParam, double> initial;  // values given at creation
  std::map<AudioParam, std::vector<ParamEvent>> automation;
  std::vector<NodeId> outputs;
  std::vector<NodeId> inputs;
  std::vector<double> starts, stops;
  double duration = -1;  // StartFor
  bool released = false;
  std::size_t order = 0;  // position among the created nodes
  double compressor[5] = {};

  double initialValue(AudioParam p) const {
    const auto it = initial.find(p);
    return it == initial.end() ? 0 : it->second;
  }
  // The last value this parameter was steered to, or its initial value.
  double lastTarget(AudioParam p) const {
    const auto it = automation.find(p);
    if (it == automation.end() || it->second.empty()) return initialValue(p);
    return it->second.back().value;
  }
  bool isSource() const { return kind == AudioOp::Oscillator || kind == AudioOp::BufferSource; }
};

struct AudioGraph {
  std::map<NodeId, AudioNode> nodes;
  std::vector<std::pair<NodeId, int>> decodes;    // buffer, clip
  std::vector<std::pair<int, double>> clipPlays;  // clip, volume (media element)
  std::size_t commands = 0;

  const AudioNode& at(NodeId n) const { return nodes.at(n); }

  // Nodes made by this op at or after handle `from`, in creation order.
  std::vector<NodeId> made(AudioOp kind, NodeId from = 1) const {
    std::vector<NodeId> out;
    for (const auto& [id, node] : nodes)
      if (node.kind == kind && id >= from) out.push_back(id);
    return out;
  }
  std::vector<NodeId> sources(NodeId from = 1) const {
    std::vector<NodeId> out;
    for (const auto& [id, node] : nodes)
      if (node.isSource() && id >= from) out.push_back(id);
    return out;
  }
  // Whether `to` can be reached from `from` along connections.
  bool reaches(NodeId from, NodeId to) const {
    std::vector<NodeId> todo{from};
    std::vector<NodeId> seen;
    while (!todo.empty()) {
      const NodeId n = todo.back();
      todo.pop_back();
      if (n == to) return true;
      if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
      seen.push_back(n);
      const auto it = nodes.find(n);
      if (it != nodes.end())
        todo.insert(todo.end(), it->second.outputs.begin(), it->second.outputs.end());
    }
    return false;
  }
  // The first node downstream of n (n itself excluded) made by this op.
  NodeId downstream(NodeId n, AudioOp kind) const {
    std::vector<NodeId> todo = nodes.at(n).outputs;
    while (!todo.empty()) {
      const NodeId k = todo.front();
      todo.erase(todo.begin());
      const auto it = nodes.find(k);
      if (it == nodes.end()) continue;
      if (it->second.kind == kind) return k;
      todo.insert(todo.end(), it->second.outputs.begin(), it->second.outputs.end());
    }
    return 0;
  }
};

inline AudioGraph readAudio(const std::vector<double>& words) {
  AudioGraph g;
  std::size_t i = 0;
  std::size_t made = 0;
  auto id = [&](std::size_t k) { return static_cast<NodeId>(words[k]); };
  while (i < words.size()) {
    const auto op = static_cast<AudioOp>(static_cast<int>(words[i]));
    const std::size_t a = i + 1;
    const int n = audioArgCount(op);
    if (n == 0 || a + n > words.size()) break;  // unknown op or a cut batch
    ++g.commands;
    auto create = [&](AudioOp kind) -> AudioNode& {
      AudioNode& node = g.nodes[id(a)];
      node.kind = kind;
      node.order = made++;
      return node;
    };
    switch (op) {
      case AudioOp::Oscillator: {
        AudioNode& node = create(op);
        node.type = static_cast<int>(words[a + 1]);
        node.initial[AudioParam::Frequency] = words[a + 2];
        break;
      }
      case AudioOp::Gain:
        create(op).initial[AudioParam::Gain] = words[a + 1];
        break;
      case AudioOp::Filter: {
        AudioNode& node = create(op);
        node.type = static_cast<int>(words[a + 1]);
        node.initial[AudioParam::Frequency] = words[a + 2];
        node.initial[AudioParam::Q] = words[a + 3];
        break;
      }
      case AudioOp::Compressor: {
        AudioNode& node = create(op);
        for (int k = 0; k < 5; ++k) node.compressor[k] = words[a + 1 + k];
        break;
      }
      case AudioOp::Delay: {
        AudioNode& node = create(op);
        node.maxDelay = words[a + 1];
        node.initial[AudioParam::DelayTime] = words[a + 2];
        break;
      }
      case AudioOp::Panner:
        create(op).initial[AudioParam::Pan] = words[a + 1];
        break;
      case AudioOp::BufferSource: {
        AudioNode& node = create(op);
        node.buffer = id(a + 1);
        node.loop = words[a + 2] != 0;
        break;
      }
      case AudioOp::Connect:
        g.nodes[id(a)].outputs.push_back(id(a + 1));
        if (id(a + 1) != SPEAKERS) g.nodes[id(a + 1)].inputs.push_back(id(a));
        break;
      case AudioOp::Release:
        for (NodeId k = id(a); k <= id(a + 1); ++k)
          if (g.nodes.count(k)) g.nodes[k].released = true;
        break;
      case AudioOp::SetAt:
      case AudioOp::LinearTo:
      case AudioOp::ExponentialTo:
        g.nodes[id(a)]
            .automation[static_cast<AudioParam>(static_cast<int>(words[a + 1]))]
            .push_back({op, words[a + 2], words[a + 3], 0});
        break;
      case AudioOp::TargetAt:
        g.nodes[id(a)]
            .automation[static_cast<AudioParam>(static_cast<int>(words[a + 1]))]
            .push_back({op, words[a + 2], words[a + 3], words[a + 4]});
        break;
      case AudioOp::Start:
        g.nodes[id(a)].starts.push_back(words[a + 1]);
        break;
      case AudioOp::StartFor:
        g.nodes[id(a)].starts.push_back(words[a + 1]);
        g.nodes[id(a)].duration = words[a + 2];
        break;
      case AudioOp::Stop:
        g.nodes[id(a)].stops.push_back(words[a + 1]);
        break;
      case AudioOp::DecodeClip:
        g.decodes.emplace_back(id(a), static_cast<int>(words[a + 1]));
        break;
      case AudioOp::PlayClip:
        g.clipPlays.emplace_back(static_cast<int>(words[a]), words[a + 1]);
        break;
      case AudioOp::Count:
        break;
    }
    i = a + n;
  }
  return g;
}

// Everything the fake host has been sent so far.
inline AudioGraph recordedAudio() {
  return readAudio(fakehost::state().audio.commands);
}

}  // namespace game::testing
