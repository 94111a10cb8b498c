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

}  // namespace
}  // namespace game
