/*
 * Records canvas drawing as a flat run of floats plus a string table. Public methods write an
 * opcode through op(), which first strokes any open line batch, and then push that opcode's
 * arguments, so an opcode and its arguments must stay adjacent and in the order the enum lists.
 * Strings and colours pass through intern(), which turns them into table indices stored as floats.
 * segment() bypasses op() and writes with rawOp(), so that consecutive lines can share one path. A
 * frame runs clear(), then drawing calls, then finish(), before words() and strings() are read.
 */
#include "base/draw_list.h"

#include <limits>

namespace game {

// A reader steps through the list with these counts, so each must equal the words the matching
// method pushes; a mismatch would make every later word be misread. TextAlign counts one word of
// its own because fillText() writes it as a separate command. Count is no command and falls out to
// 0.
int argCount(DrawOp op) {
  switch (op) {
    case DrawOp::Save:
    case DrawOp::Restore:
    case DrawOp::BeginPath:
    case DrawOp::ClosePath:
    case DrawOp::Stroke:
      return 0;
    case DrawOp::Rotate:
    case DrawOp::StrokeStyle:
    case DrawOp::FillStyle:
    case DrawOp::LineWidth:
    case DrawOp::GlobalAlpha:
    case DrawOp::ShadowColor:
    case DrawOp::ShadowBlur:
    case DrawOp::LineDash:
    case DrawOp::LineCap:
    case DrawOp::LineJoin:
    case DrawOp::Font:
    case DrawOp::TextAlign:
    case DrawOp::Fill:
    case DrawOp::Clip:
    case DrawOp::StrokeGradient:
    case DrawOp::FillGradient:
    case DrawOp::Composite:
      return 1;
    case DrawOp::Translate:
    case DrawOp::Scale:
    case DrawOp::MoveTo:
    case DrawOp::LineTo:
      return 2;
    case DrawOp::GradientStop:
      return 3;
    case DrawOp::QuadTo:
    case DrawOp::Rect:
    case DrawOp::FillRect:
    case DrawOp::StrokeRect:
    case DrawOp::ClearRect:
    case DrawOp::FillText:
      return 4;
    case DrawOp::LinearGradient:
    case DrawOp::DrawCanvas:
      return 5;
    case DrawOp::SetTransform:
    case DrawOp::BezierTo:
    case DrawOp::Arc:
      return 6;
    case DrawOp::RadialGradient:
      return 7;
    case DrawOp::Ellipse:
      return 8;
    case DrawOp::Count:
      break;
  }
  return 0;
}

// Restarts string indices and gradient ids at 0, so an id obtained before this call must not be
// used after it. Emptying strings_ without both lookup maps would leave them handing out indices
// into a table that is gone.
void DrawList::clear() {
  words_.clear();
  strings_.clear();
  index_.clear();
  colorIndex_.clear();
  stringCount_ = 0;
  // An open batch is dropped here, not stroked.
  batch_ = Batch{};
  commands_ = 0;
  for (auto& n : perOp_) n = 0;
  gradients_ = 0;
}

void DrawList::op(DrawOp o) {
  closeBatch();
  rawOp(o);
}

// Writes the opcode without touching the batch, which lets segment() and closeBatch() emit
// commands while a batch is in progress. The opcode also indexes perOp_, so DrawOp::Count must
// never be passed: it is one past the end.
void DrawList::rawOp(DrawOp o) {
  words_.push_back(static_cast<float>(o));
  ++commands_;
  ++perOp_[static_cast<int>(o)];
}

void DrawList::closeBatch() {
  if (!batch_.open) return;
  batch_.open = false;
  rawOp(DrawOp::Stroke);
}

// A first segment writes BeginPath, StrokeStyle, LineWidth, MoveTo and LineTo: 5 commands in 11
// words. A second one that joins it adds just a LineTo, 3 words. The stroke style and width set
// here stay in force after the batch closes.
void DrawList::segment(double ax, double ay, double bx, double by, Color color, double width) {
  // Width is compared exactly, as a double, so even a tiny difference starts a new batch.
  const bool extend = batch_.open && batch_.width == width && batch_.color == color;
  if (!extend) {
    // The old path has to be stroked before BeginPath, which would discard it.
    closeBatch();
    rawOp(DrawOp::BeginPath);
    const float id = intern(color);
    rawOp(DrawOp::StrokeStyle);
    words_.push_back(id);
    rawOp(DrawOp::LineWidth);
    arg(width);
    batch_.open = true;
    batch_.color = color;
    batch_.width = width;
  }
  // Endpoints are compared as the floats that get stored, so two doubles that round to the same
  // float count as one point.
  const float fax = static_cast<float>(ax), fay = static_cast<float>(ay);
  const float fbx = static_cast<float>(bx), fby = static_cast<float>(by);
  const float dx = fbx - fax, dy = fby - fay;
  // Requiring extend matters: after a new BeginPath, lastX and lastY still hold the previous
  // batch's end, and the new path needs its own MoveTo.
  const bool joins = extend && fax == batch_.lastX && fay == batch_.lastY;
  // The sign of the dot product gives the turn. After a direction of (10, 0), a segment of (0, 5)
  // gives 0, exactly a right angle, and continues; (-3, 5) gives -30 and gets a MoveTo.
  const bool gentleTurn = dx * batch_.lastDx + dy * batch_.lastDy >= 0;
  if (!joins || !gentleTurn) {
    rawOp(DrawOp::MoveTo);
    words_.push_back(fax);
    words_.push_back(fay);
  }
  rawOp(DrawOp::LineTo);
  words_.push_back(fbx);
  words_.push_back(fby);
  batch_.lastX = fbx;
  batch_.lastY = fby;
  batch_.lastDx = dx;
  batch_.lastDy = dy;
}

// Indices count up from 0 in the order strings are appended. The NUL is the separator between
// entries, so s must not contain one itself.
int DrawList::addString(std::string_view s) {
  strings_.append(s);
  strings_.push_back('\0');
  return stringCount_++;
}

// The index travels as a float, which holds whole numbers exactly up to 16777216.
float DrawList::intern(std::string_view s) {
  const auto found = index_.find(std::string(s));
  if (found != index_.end()) return static_cast<float>(found->second);
  const int id = addString(s);
  index_.emplace(std::string(s), id);
  return static_cast<float>(id);
}

// Colours are formatted once per frame; the same text given as a string and
// as a colour shares one index.
float DrawList::intern(Color color) {
  // Looking up the colour's key first skips formatting the CSS text again on a repeat.
  const auto found = colorIndex_.find(color.key());
  if (found != colorIndex_.end()) return static_cast<float>(found->second);
  const float id = intern(cssColor(color));
  colorIndex_.emplace(color.key(), static_cast<int>(id));
  return id;
}

// As op() closes the batch first, pending segments are stroked under the transform they were
// recorded with.
void DrawList::setTransform(double a, double b, double c, double d, double e, double f) {
  op(DrawOp::SetTransform);
  for (double v : {a, b, c, d, e, f}) arg(v);
}
void DrawList::save() {
  op(DrawOp::Save);
}
void DrawList::restore() {
  op(DrawOp::Restore);
}
void DrawList::translate(double x, double y) {
  op(DrawOp::Translate);
  arg(x);
  arg(y);
}
void DrawList::rotate(double angle) {
  op(DrawOp::Rotate);
  arg(angle);
}
void DrawList::scale(double x, double y) {
  op(DrawOp::Scale);
  arg(x);
  arg(y);
}
void DrawList::strokeStyle(std::string_view css) {
  const float id = intern(css);
  op(DrawOp::StrokeStyle);
  words_.push_back(id);
}
void DrawList::strokeStyle(Color color) {
  const float id = intern(color);
  op(DrawOp::StrokeStyle);
  words_.push_back(id);
}
void DrawList::fillStyle(std::string_view css) {
  const float id = intern(css);
  op(DrawOp::FillStyle);
  words_.push_back(id);
}
void DrawList::fillStyle(Color color) {
  const float id = intern(color);
  op(DrawOp::FillStyle);
  words_.push_back(id);
}
void DrawList::lineWidth(double w) {
  op(DrawOp::LineWidth);
  arg(w);
}
void DrawList::globalAlpha(double a) {
  op(DrawOp::GlobalAlpha);
  arg(a);
}
void DrawList::shadowColor(std::string_view css) {
  const float id = intern(css);
  op(DrawOp::ShadowColor);
  words_.push_back(id);
}
void DrawList::shadowColor(Color color) {
  const float id = intern(color);
  op(DrawOp::ShadowColor);
  words_.push_back(id);
}
void DrawList::shadowBlur(double blur) {
  op(DrawOp::ShadowBlur);
  arg(blur);
}
// The count goes first so a reader knows how many extra words to take: {4, 2} is written as
// LineDash, 2, 4, 2, and an empty vector as LineDash, 0.
void DrawList::lineDash(const std::vector<double>& dashes) {
  op(DrawOp::LineDash);
  arg(static_cast<double>(dashes.size()));
  for (double d : dashes) arg(d);
}
void DrawList::lineCap(int cap) {
  op(DrawOp::LineCap);
  arg(cap);
}
void DrawList::lineJoin(int join) {
  op(DrawOp::LineJoin);
  arg(join);
}
void DrawList::font(std::string_view css) {
  const float id = intern(css);
  op(DrawOp::Font);
  words_.push_back(id);
}
void DrawList::beginPath() {
  op(DrawOp::BeginPath);
}
void DrawList::moveTo(double x, double y) {
  op(DrawOp::MoveTo);
  arg(x);
  arg(y);
}
void DrawList::lineTo(double x, double y) {
  op(DrawOp::LineTo);
  arg(x);
  arg(y);
}
void DrawList::quadTo(double cx, double cy, double x, double y) {
  op(DrawOp::QuadTo);
  for (double v : {cx, cy, x, y}) arg(v);
}
void DrawList::bezierTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  op(DrawOp::BezierTo);
  for (double v : {c1x, c1y, c2x, c2y, x, y}) arg(v);
}
void DrawList::arc(double x, double y, double r, double a0, double a1, bool ccw) {
  op(DrawOp::Arc);
  for (double v : {x, y, r, a0, a1}) arg(v);
  arg(ccw ? 1 : 0);
}
void DrawList::ellipse(double x, double y, double rx, double ry, double rotation, double a0,
                       double a1, bool ccw) {
  op(DrawOp::Ellipse);
  for (double v : {x, y, rx, ry, rotation, a0, a1}) arg(v);
  arg(ccw ? 1 : 0);
}
void DrawList::rect(double x, double y, double w, double h) {
  op(DrawOp::Rect);
  for (double v : {x, y, w, h}) arg(v);
}
void DrawList::closePath() {
  op(DrawOp::ClosePath);
}
void DrawList::stroke() {
  op(DrawOp::Stroke);
}
void DrawList::fill(bool evenOdd) {
  op(DrawOp::Fill);
  arg(evenOdd ? 1 : 0);
}
void DrawList::clip(bool evenOdd) {
  op(DrawOp::Clip);
  arg(evenOdd ? 1 : 0);
}
void DrawList::fillRect(double x, double y, double w, double h) {
  op(DrawOp::FillRect);
  for (double v : {x, y, w, h}) arg(v);
}
void DrawList::strokeRect(double x, double y, double w, double h) {
  op(DrawOp::StrokeRect);
  for (double v : {x, y, w, h}) arg(v);
}
void DrawList::clearRect(double x, double y, double w, double h) {
  op(DrawOp::ClearRect);
  for (double v : {x, y, w, h}) arg(v);
}
// Writes two commands, TextAlign and then FillText, so commandCount() grows by 2. A NaN maxWidth
// survives the conversion to float and still means no limit.
void DrawList::fillText(std::string_view text, double x, double y, double maxWidth,
                        TextAlign align) {
  const float id = intern(text);
  op(DrawOp::TextAlign);
  arg(static_cast<int>(align));
  op(DrawOp::FillText);
  words_.push_back(id);
  arg(x);
  arg(y);
  arg(maxWidth);
}
// Linear and radial gradients draw ids from one counter, so an id names one gradient within a
// frame whichever kind it is. Pass the returned id to gradientStop(), then to strokeGradient() or
// fillGradient().
int DrawList::linearGradient(double x0, double y0, double x1, double y1) {
  const int id = gradients_++;
  op(DrawOp::LinearGradient);
  for (double v : {static_cast<double>(id), x0, y0, x1, y1}) arg(v);
  return id;
}
int DrawList::radialGradient(double x0, double y0, double r0, double x1, double y1, double r1) {
  const int id = gradients_++;
  op(DrawOp::RadialGradient);
  for (double v : {static_cast<double>(id), x0, y0, r0, x1, y1, r1}) arg(v);
  return id;
}
void DrawList::gradientStop(int id, double offset, Color color) {
  const float s = intern(color);
  op(DrawOp::GradientStop);
  arg(id);
  arg(offset);
  // The interned index is already a float, so it is pushed directly, last, after id and offset.
  words_.push_back(s);
}
void DrawList::gradientStop(int id, double offset, std::string_view css) {
  const float s = intern(css);
  op(DrawOp::GradientStop);
  arg(id);
  arg(offset);
  words_.push_back(s);
}
void DrawList::strokeGradient(int id) {
  op(DrawOp::StrokeGradient);
  arg(id);
}
void DrawList::fillGradient(int id) {
  op(DrawOp::FillGradient);
  arg(id);
}
void DrawList::composite(std::string_view name) {
  const float id = intern(name);
  op(DrawOp::Composite);
  words_.push_back(id);
}
void DrawList::drawCanvas(std::string_view canvasId, double x, double y, double w, double h) {
  const float id = intern(canvasId);
  op(DrawOp::DrawCanvas);
  words_.push_back(id);
  arg(x);
  arg(y);
  arg(w);
  arg(h);
}

}  // namespace game
