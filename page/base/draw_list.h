// The compact command list a frame's drawing is recorded into. The host replays
// it on a 2D canvas in one call per canvas per frame.
//
// Encoding: a flat float array. Each command is its opcode followed by a fixed
// number of float arguments (see argCount); LineDash is the one variable-length
// command: its first argument is the number of dash values that follow. String
// arguments (colours, fonts, text) are indices into the list's string table,
// which is sent as UTF-8 strings each ended by a NUL byte. Identical strings
// and colours share one index within a frame.
//
// Line batching: consecutive segment() calls of one colour and width share one
// open path, stroked by the next command of any other kind or by finish(), so
// no caller has to remember to close a batch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/color.h"

namespace game {

enum class DrawOp : uint8_t {
  SetTransform,    // a b c d e f
  Save,            //
  Restore,         //
  Translate,       // x y
  Rotate,          // angle
  Scale,           // x y
  StrokeStyle,     // str
  FillStyle,       // str
  LineWidth,       // w
  GlobalAlpha,     // a
  ShadowColor,     // str
  ShadowBlur,      // blur
  LineDash,        // n, then n values
  LineCap,         // 0 butt, 1 round, 2 square
  LineJoin,        // 0 miter, 1 round, 2 bevel
  Font,            // str (a CSS font)
  TextAlign,       // 0 left, 1 center, 2 right
  BeginPath,       //
  MoveTo,          // x y
  LineTo,          // x y
  QuadTo,          // cx cy x y
  BezierTo,        // c1x c1y c2x c2y x y
  Arc,             // x y r a0 a1 ccw
  Ellipse,         // x y rx ry rotation a0 a1 ccw
  Rect,            // x y w h
  ClosePath,       //
  Stroke,          //
  Fill,            // evenOdd
  Clip,            // evenOdd
  FillRect,        // x y w h
  StrokeRect,      // x y w h
  ClearRect,       // x y w h
  FillText,        // str x y maxWidth (NaN: no limit)
  LinearGradient,  // id x0 y0 x1 y1
  RadialGradient,  // id x0 y0 r0 x1 y1 r1
  GradientStop,    // id offset str
  StrokeGradient,  // id
  FillGradient,    // id
  Composite,       // str (globalCompositeOperation)
  DrawCanvas,      // str (another canvas's id) x y w h: its current pixels, scaled
  Count
};

// Number of float arguments after each opcode (LineDash: its fixed count word only).
int argCount(DrawOp op);

enum class TextAlign : uint8_t { Left, Center, Right };

class DrawList {
 public:
  void clear();
  // Strokes an open line batch; call before handing the list over.
  void finish() { closeBatch(); }
  const std::vector<float>& words() const { return words_; }
  // The string table as NUL-ended UTF-8 strings, in index order.
  const std::string& strings() const { return strings_; }
  std::size_t commandCount() const { return commands_; }
  std::size_t countOf(DrawOp op) const { return perOp_[static_cast<int>(op)]; }

  void setTransform(double a, double b, double c, double d, double e, double f);
  void save();
  void restore();
  void translate(double x, double y);
  void rotate(double angle);
  void scale(double x, double y);
  // One screen segment in the open batch: a new path starts when the colour or
  // width changes. A segment starting where the last one ended continues the
  // polyline without a fresh moveTo, unless it turns back by more than a right
  // angle: there a miter join would grow a spike that two separate strokes lack.
  void segment(double ax, double ay, double bx, double by, Color color, double width);

  void strokeStyle(std::string_view css);
  void strokeStyle(Color color);
  void fillStyle(std::string_view css);
  void fillStyle(Color color);
  void lineWidth(double w);
  void globalAlpha(double a);
  void shadowColor(std::string_view css);
  void shadowColor(Color color);
  void shadowBlur(double blur);
  void lineDash(const std::vector<double>& dashes);
  void lineCap(int cap);
  void lineJoin(int join);
  void font(std::string_view css);
  void beginPath();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void quadTo(double cx, double cy, double x, double y);
  void bezierTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void arc(double x, double y, double r, double a0, double a1, bool ccw = false);
  void ellipse(double x, double y, double rx, double ry, double rotation, double a0, double a1,
               bool ccw = false);
  void rect(double x, double y, double w, double h);
  void closePath();
  void stroke();
  void fill(bool evenOdd = false);
  void clip(bool evenOdd = false);
  void fillRect(double x, double y, double w, double h);
  void strokeRect(double x, double y, double w, double h);
  void clearRect(double x, double y, double w, double h);
  // maxWidth NaN: no limit. Each text names its own alignment: the context's
  // alignment is part of what a save and restore bring back, so one set
  // before a restore is gone after it.
  void fillText(std::string_view text, double x, double y, double maxWidth, TextAlign align);
  int linearGradient(double x0, double y0, double x1, double y1);
  int radialGradient(double x0, double y0, double r0, double x1, double y1, double r1);
  void gradientStop(int id, double offset, std::string_view css);
  void gradientStop(int id, double offset, Color color);
  void strokeGradient(int id);
  void fillGradient(int id);
  void composite(std::string_view op);
  // Copies what another canvas shows now into this rectangle.
  void drawCanvas(std::string_view canvasId, double x, double y, double w, double h);

 private:
  // Every command but a batch's own goes through op(), which closes the batch.
  void op(DrawOp o);
  void rawOp(DrawOp o);
  void closeBatch();
  void arg(double v) { words_.push_back(static_cast<float>(v)); }
  float intern(std::string_view s);
  float intern(Color color);
  int addString(std::string_view s);

  struct Batch {
    bool open = false;
    Color color;
    double width = 0;
    float lastX = 0, lastY = 0;
    float lastDx = 0, lastDy = 0;  // the last segment's direction
  };

  std::vector<float> words_;
  std::string strings_;
  std::unordered_map<std::string, int> index_;
  std::unordered_map<uint64_t, int> colorIndex_;
  int stringCount_ = 0;
  Batch batch_;
  std::size_t commands_ = 0;
  std::size_t perOp_[static_cast<int>(DrawOp::Count)] = {};
  int gradients_ = 0;
};

}  // namespace game
