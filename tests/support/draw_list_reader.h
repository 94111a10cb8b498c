// Reading a recorded draw list back in tests: the command sequence with its
// arguments and strings resolved, and the stroked line segments with the style
// they were stroked in.
#pragma once

#include <string>
#include <vector>

#include "base/draw_list.h"

namespace drawlist {

struct Command {
  game::DrawOp op;
  std::vector<float> args;
};

inline std::vector<std::string> strings(const game::DrawList& d) {
  std::vector<std::string> out;
  const std::string& s = d.strings();
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\0') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

inline std::vector<Command> commands(const game::DrawList& d) {
  std::vector<Command> out;
  const std::vector<float>& w = d.words();
  std::size_t i = 0;
  while (i < w.size()) {
    Command c{static_cast<game::DrawOp>(static_cast<int>(w[i++])), {}};
    int n = game::argCount(c.op);
    if (c.op == game::DrawOp::LineDash) n += static_cast<int>(w[i]);
    for (int k = 0; k < n && i < w.size(); ++k) c.args.push_back(w[i++]);
    out.push_back(std::move(c));
  }
  return out;
}

// The string argument `arg` of a command (a colour, font or text).
inline std::string stringArg(const game::DrawList& d, const Command& c, std::size_t arg = 0) {
  return strings(d).at(static_cast<std::size_t>(c.args.at(arg)));
}

struct Segment {
  float x0, y0, x1, y1;
  std::string colour;
  float width;
  float shadowBlur;
};

// Every straight piece of every stroked path, in drawing order.
inline std::vector<Segment> strokedSegments(const game::DrawList& d) {
  const std::vector<std::string> table = strings(d);
  std::vector<Segment> out, path;
  std::string colour;
  float width = 1, blur = 0, x = 0, y = 0, startX = 0, startY = 0;
  for (const Command& c : commands(d)) {
    switch (c.op) {
      case game::DrawOp::StrokeStyle:
        colour = table.at(static_cast<std::size_t>(c.args[0]));
        break;
      case game::DrawOp::LineWidth:
        width = c.args[0];
        break;
      case game::DrawOp::ShadowBlur:
        blur = c.args[0];
        break;
      case game::DrawOp::BeginPath:
        path.clear();
        break;
      case game::DrawOp::MoveTo:
        x = startX = c.args[0];
        y = startY = c.args[1];
        break;
      case game::DrawOp::LineTo:
        path.push_back({x, y, c.args[0], c.args[1], "", 0, 0});
        x = c.args[0];
        y = c.args[1];
        break;
      case game::DrawOp::ClosePath:
        path.push_back({x, y, startX, startY, "", 0, 0});
        x = startX;
        y = startY;
        break;
      case game::DrawOp::Stroke:
        for (Segment s : path) {
          s.colour = colour;
          s.width = width;
          s.shadowBlur = blur;
          out.push_back(s);
        }
        break;
      default:
        break;
    }
  }
  return out;
}

// Texts filled, in order.
inline std::vector<std::string> texts(const game::DrawList& d) {
  std::vector<std::string> out;
  for (const Command& c : commands(d))
    if (c.op == game::DrawOp::FillText) out.push_back(stringArg(d, c));
  return out;
}

}  // namespace drawlist
