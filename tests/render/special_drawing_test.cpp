/*
 * Checks the texts that renderCombat puts into the combat draw list for portals, supply packages
 * and support craft. Each test places the object straight into the sector of a game in play mode
 * at 1280 by 720, renders, and looks for exact strings.
 */
#include "render/special_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw_list_reader.h"
#include "fake_host.h"
#include "game/game.h"
#include "render/frame.h"

namespace game {
namespace {

// Compares whole texts, so a label with anything before or after it is not found.
bool shows(const Game& g, const std::string& s) {
  const std::vector<std::string> all = drawlist::texts(g.frame.combat);
  return std::find(all.begin(), all.end(), s) != all.end();
}

// The centre sits .3 higher than the radius: a common portal with r = 4.5 gets y = 4.8.
Portal portalAhead(double z, bool rare, double ttl) {
  Portal o;
  o.z = z;
  o.rare = rare;
  o.r = rare ? 5.1 : 4.5;
  o.y = o.r + .3;
  o.ttl = ttl;
  o.maxTTL = rare ? 32 : 24;
  return o;
}

TEST(SpecialDrawing, APortalShowsItsLabelAndItsHudLineByKind) {
  struct Case {
    bool rare;
    double age, ttl;
    const char* label;
    const char* line;
  };
  // Remaining time is shown in whole seconds, rounded up: 23.2 reads 24 and 30.5 reads 31. A rare
  // portal has no countdown in its label at age 1 but has one at age 3.
  const Case table[] = {
      {false, 1, 23.2, "PORTAL 24 s", "PORTAL ↑ 30m • 24s"},
      {true, 1, 32, "CENTAURI • MATERIALIZATION", "CENTAURI PREMIUM ↑ 30m • 32s"},
      {true, 3, 30.5, "CENTAURI / PREMIUM 31s", "CENTAURI PREMIUM ↑ 30m • 31s"},
  };
  for (const Case& c : table) {
    fakehost::reset();
    Game g;
    g.page.mode = Mode::Play;
    g.page.W = 1280;
    g.page.H = 720;
    g.run.clock = 10;
    g.sector.portal = portalAhead(30, c.rare, c.ttl);
    g.sector.portal->born = g.run.clock - c.age;
    renderCombat(g);
    EXPECT_TRUE(shows(g, c.label)) << c.label;
    EXPECT_TRUE(shows(g, c.line)) << c.line;
  }
}

TEST(SpecialDrawing, ThePackageOrElseTheCarrierIsShownWithTheNotice) {
  fakehost::reset();
  Game g;
  g.page.mode = Mode::Play;
  g.page.W = 1280;
  g.page.H = 720;
  SupportCraft c;
  c.x = -40;
  c.z = 0;
  g.sector.supportCraft = c;
  g.sector.specialLine = {"SUPPORT CARRIER • INCOMING", 5};
  renderCombat(g);
  EXPECT_TRUE(shows(g, "TRANSPORTER ← 40m"));
  EXPECT_TRUE(shows(g, "SUPPORT CARRIER • INCOMING"));
  SupplyPackage s;
  s.z = 12;
  s.y = .85;
  g.sector.supply = s;
  // Emptied so that a carrier line found below cannot be left over from the first render. The
  // carrier itself is still in the sector; the package takes precedence over it.
  g.frame.combat.clear();
  renderCombat(g);
  EXPECT_TRUE(shows(g, "PACKAGE ↑ 12m"));
  EXPECT_FALSE(shows(g, "TRANSPORTER ← 40m"));
  EXPECT_TRUE(shows(g, "SUPPLY PACKAGE"));
}

}  // namespace
}  // namespace game
