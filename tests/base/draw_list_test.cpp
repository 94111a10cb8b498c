#include "base/draw_list.h"

#include <gtest/gtest.h>

#include "draw_list_reader.h"
#include "fake_host.h"

namespace game {
namespace {

TEST(DrawListColors, AColorAndTheSameTextShareOneStringWithinAFrame) {
  DrawList d;
  d.fillStyle(hex(0x12ab34));
  d.strokeStyle("#12ab34");
  d.shadowColor(hex(0x12ab34));
  d.fillStyle(rgba(1, 2, 3, .5));
  d.fillStyle(hexAlpha(0x010804, 0xcc));
  const std::string table(d.strings().data(), d.strings().size());
  EXPECT_EQ(table, std::string("#12ab34\0rgba(1,2,3,0.500)\0#010804cc\0", 36));
}

TEST(DrawListBatch, ClearDropsAnOpenBatchAndItsStrings) {
  DrawList d;
  d.segment(0, 0, 1, 1, hex(0x112233), 1);
  d.clear();
  d.segment(0, 0, 1, 1, hex(0x445566), 1);
  d.finish();
  EXPECT_EQ(d.countOf(DrawOp::Stroke), 1u);
  EXPECT_EQ(d.countOf(DrawOp::BeginPath), 1u);
  EXPECT_EQ(std::string(d.strings().data()), "#445566");
  d.finish();  // a second finish strokes nothing more
  EXPECT_EQ(d.countOf(DrawOp::Stroke), 1u);
}

// Separate strokes have no joins; a polyline's miter join at a sharp turn grows
// a spike up to ten line widths long, so only gentle turns may share a subpath.
TEST(DrawListBatch, ASegmentContinuesThePolylineOnlyFromItsEndAndAtAGentleTurn) {
  struct Case {
    const char* what;
    double bx, by, cx, cy;  // the second segment, after (0,0)-(10,0)
    bool newSubpath;
  };
  const Case cases[] = {
      {"straight on", 10, 0, 20, 0, false},     {"a right angle", 10, 0, 10, 10, false},
      {"a sharp turn back", 10, 0, 0, 3, true}, {"straight back", 10, 0, 0, 0, true},
      {"from elsewhere", 11, 0, 20, 0, true},
  };
  for (const Case& c : cases) {
    DrawList d;
    d.segment(0, 0, 10, 0, hex(0x112233), 1);
    d.segment(c.bx, c.by, c.cx, c.cy, hex(0x112233), 1);
    d.finish();
    EXPECT_EQ(d.countOf(DrawOp::MoveTo), c.newSubpath ? 2u : 1u) << c.what;
    EXPECT_EQ(d.countOf(DrawOp::Stroke), 1u) << c.what;
  }
}

}  // namespace
}  // namespace game
