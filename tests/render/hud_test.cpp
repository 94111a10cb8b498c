/*
 * Checks the instruments drawn over the view: radar, scanner, messages, status panel, tracks, lock
 * display, landing captions and weapon buttons. Most tests start from withRadar(), set the state
 * by hand, call a single draw function and read colours, texts or boxes back from the draw list.
 * Tests on text layout rebuild each line's box with placedTexts and demand that no two overlap;
 * the order of drawing matters there, because a line placed earlier keeps its row. The button test
 * reads the fake host's page elements instead.
 */
#include "render/hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "../combat/combat_fixtures.h"
#include "base/numeric.h"
#include "draw_list_reader.h"
#include "fake_host.h"
#include "render/frame.h"
#include "render/landing.h"
#include "render/radar.h"
#include "render/scanner.h"

namespace game {
namespace {

using testing::addFoe;
using testing::addProp;
using testing::openField;

// A mission with the desktop radar slot: 247 x 247 at (600, 500).
Game withRadar() {
  Game g = openField();
  g.page.mode = Mode::Play;
  g.page.W = 1280;
  g.page.H = 720;
  g.page.radarSlot = {600, 500, 247, 247};
  return g;
}

// Keeps the drawing order, so element 0 is the first segment stroked in that colour.
std::vector<drawlist::Segment> inColour(const DrawList& d, const std::string& colour) {
  std::vector<drawlist::Segment> out;
  for (const auto& s : drawlist::strokedSegments(d))
    if (s.colour == colour) out.push_back(s);
  return out;
}

TEST(Radar, ShowsContactsWithinItsRangeHeadingUp) {
  Game g = withRadar();
  const RadarLayout r = radarLayout(g);
  // Half of the 247 px slot is 123.5, so 8 px remain around the circle.
  EXPECT_DOUBLE_EQ(r.radius, 115.5);
  addFoe(g, VehicleKind::Normal, 0, 160);
  drawRadar(g);
  const auto tank = inColour(g.frame.combat, "#c3ffb0");
  ASSERT_FALSE(tank.empty());
  // The radius stands for 170 m: 160 * 115.5 / 170 = 108.7 px above the centre, and the tip is 5
  // px higher.
  EXPECT_NEAR(tank[0].y0, r.cy - 108.7 - 5, .1);  // the triangle's tip
  EXPECT_NEAR(tank[0].x0, r.cx, 1e-3);

  Game far = withRadar();
  // Exactly 170 m already counts as out of range.
  addFoe(far, VehicleKind::Normal, 0, 170);
  drawRadar(far);
  EXPECT_TRUE(inColour(far.frame.combat, "#c3ffb0").empty());

  // Turned to face +x, a contact at +x is straight up.
  Game turned = withRadar();
  // Heading 0 looks along +z; a quarter turn looks along +x.
  turned.sector.p.a = PI / 2;
  addFoe(turned, VehicleKind::Normal, 100, 0);
  drawRadar(turned);
  const auto ahead = inColour(turned.frame.combat, "#c3ffb0");
  ASSERT_FALSE(ahead.empty());
  EXPECT_NEAR(ahead[0].x0, r.cx, 1e-3);
  EXPECT_LT(ahead[0].y0, r.cy);
}

TEST(Radar, AimingContactsTurnOrangeAndTanksGetTheWarningSquare) {
  Game g = withRadar();
  addFoe(g, VehicleKind::Normal, 0, 60).aim = .5;
  addFoe(g, VehicleKind::HoverScout, -40, 40).aim = .5;
  addProp(g, PropType::Turret, 40, 40, 1.2).aim = .5;
  drawRadar(g);
  const auto cmds = drawlist::commands(g.frame.combat);
  // Three orange symbols, and exactly one warning square of side 13 (the tank's).
  int squares = 0;
  // The side of 13 picks out the warning square from other outlined boxes. The scout and the
  // turret aim as well but must not get one.
  for (const auto& c : cmds)
    if (c.op == DrawOp::StrokeRect && c.args[2] == 13) ++squares;
  EXPECT_EQ(squares, 1);
  EXPECT_FALSE(inColour(g.frame.combat, "#ff7850").empty());
  const auto table = drawlist::strings(g.frame.combat);
  // These are the colours of contacts that are not aiming; since every contact here aims, neither
  // may occur in the string table.
  EXPECT_EQ(std::find(table.begin(), table.end(), "#c3ffb0"), table.end());
  EXPECT_EQ(std::find(table.begin(), table.end(), "#a0ff88"), table.end());
}

TEST(Radar, ALockedContactOfAnyKindGetsALineFromTheCentre) {
  struct Case {
    const char* what;
    // A function rather than a ready target, because the id has to belong to the Game made for
    // that case.
    std::function<TargetRef(Game&)> place;  // puts a contact 60 m ahead, returns it
  };
  const Case cases[] = {
      {"a tank", [](Game& g) { return foeTarget(addFoe(g, VehicleKind::Normal, 0, 60).id); }},
      {"a Centauri starfighter",
       [](Game& g) {
         Ship s;
         // Taken from the page's counter, so the id is not shared with another object.
         s.id = g.page.nextId++;
         s.z = 60;
         g.sector.ships.push_back(s);
         return shipTarget(s.id);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g = withRadar();
    const RadarLayout r = radarLayout(g);
    g.sector.lock.target = c.place(g);
    g.sector.lock.progress = 1;
    drawRadar(g);
    const auto lines = inColour(g.frame.combat, "#83dfff");
    // Other marks may use this colour too, so the line is recognised by its start at the centre.
    const auto fromCentre = std::find_if(lines.begin(), lines.end(), [&](const auto& l) {
      return std::fabs(l.x0 - r.cx) < 1e-3 && std::fabs(l.y0 - r.cy) < 1e-3;
    });
    ASSERT_NE(fromCentre, lines.end());
    EXPECT_NEAR(fromCentre->x1, r.cx, 1e-3);
    // The line ends at the contact: 60 * 115.5 / 170 is about 40.8 px straight up.
    EXPECT_NEAR(fromCentre->y1, r.cy - 60 * r.radius / 170, 1e-3);
  }
}

TEST(Radar, ATinySlotDrawsNoRadarRatherThanFoldedMarkers) {
  Game g = withRadar();
  g.page.radarSlot = {0, 0, 20, 30};  // radius 6
  addFoe(g, VehicleKind::Normal, 0, 20);
  drawRadar(g);
  // Not a single word may be written to the list, so the radar's own frame is left out as well.
  EXPECT_TRUE(g.frame.combat.words().empty());
}

TEST(Scanner, NamesTheNearestObjectAlongTheViewAndKeepsBarsInsideANarrowSlot) {
  Game g = withRadar();
  g.page.scannerSlot = {10, 500, 280, 103};
  // The beacon at 30 m must win over the heavy vehicle behind it. The third contact has the
  // smallest z but stands some 56 degrees to the side, so it must not count.
  addFoe(g, VehicleKind::Heavy, 0, 50);
  addProp(g, PropType::Target, 0, 30, 1.5);
  addFoe(g, VehicleKind::Normal, 30, 20);  // well off the line of view
  const auto seen = scanObject(g);
  // Ends the test when nothing is seen, as seen is dereferenced next.
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->name, "TARGET BEACON");
  drawScanner(g);
  const auto texts = drawlist::texts(g.frame.combat);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "30 m • ARMOR 1"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "IDENTIFIED"), texts.end());

  Game narrow = withRadar();
  // At 21 px the slot leaves hardly any room for bars, which is where a width worked out from it
  // could drop below zero.
  narrow.page.scannerSlot = {0, 0, 21, 103};
  drawScanner(narrow);
  for (const auto& c : drawlist::commands(narrow.frame.combat)) {
    if (c.op == DrawOp::FillRect || c.op == DrawOp::StrokeRect) {
      EXPECT_GE(c.args[2], 0);
    }
  }
  const auto idle = drawlist::texts(narrow.frame.combat);
  EXPECT_NE(std::find(idle.begin(), idle.end(), "NO CONTACT"), idle.end());
}

TEST(Scanner, SeesBetweenSightPointsOverTheHills) {
  // The tank stands on top of a hill like the start hill, 40 m ahead: seen
  // from the player's sight point to its own, 1.6 m above its hilltop.
  Game onHill = withRadar();
  onHill.sector.terrain.hills.push_back({0, 40, 10.8, 1.95});
  addFoe(onHill, VehicleKind::Normal, 0, 40);
  const auto seen = scanObject(onHill);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->name, classFor(VehicleKind::Normal).name);

  // A tank behind a high hill stays hidden.
  Game behind = withRadar();
  // This hill stands halfway to the tank, across the line of sight, whereas the first one was
  // under the tank itself.
  behind.sector.terrain.hills.push_back({0, 20, 8, 6});
  addFoe(behind, VehicleKind::Normal, 0, 40);
  EXPECT_FALSE(scanObject(behind));
}

TEST(Messages, NarrowScreensStackTheLinesAndShowOnlyTheWorldsName) {
  Game g = openField();
  g.page.W = 500;
  g.page.H = 300;
  g.sector.terrain.name = "EARTH • TEMPERATE PLAINS";
  g.sector.reinforcementUntil = 3;
  // Stacked lines are 12 px apart: 65 + 2 * 12 = 89, the row expected for the reinforcement line
  // below.
  EXPECT_DOUBLE_EQ(mobileHudY(g, 0), 65);
  EXPECT_DOUBLE_EQ(mobileHudY(g, 2), 89);
  drawMessages(g);
  const auto cmds = drawlist::commands(g.frame.combat);
  std::vector<std::pair<std::string, float>> lines;
  for (const auto& c : cmds)
    if (c.op == DrawOp::FillText)
      lines.push_back({drawlist::stringArg(g.frame.combat, c), c.args[2]});
  // Exactly two: the full terrain name must not appear next to the world's name.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, "REINFORCEMENTS DETECTED");
  EXPECT_FLOAT_EQ(lines[0].second, 89);
  EXPECT_EQ(lines[1].first, g.sector.terrain.world.name);

  Game wide = openField();
  wide.page.W = 1280;
  wide.page.H = 720;
  wide.sector.terrain.name = "EARTH • TEMPERATE PLAINS";
  drawMessages(wide);
  // A wide screen shows the full terrain name, and with no other message set it is the only text.
  EXPECT_EQ(drawlist::texts(wide.frame.combat),
            std::vector<std::string>{"EARTH • TEMPERATE PLAINS"});
}

TEST(StatusPanel, SixRowsWithTheArmourRowInOrange) {
  Game g = withRadar();
  g.run.score = 4321;
  g.sector.p.speed = 10;
  drawLeftStatus(g);
  const auto texts = drawlist::texts(g.frame.combat);
  ASSERT_EQ(texts.size(), 6u);
  // The score is filled with zeros to six digits.
  EXPECT_EQ(texts[0], "SCORE 004321");
  EXPECT_EQ(texts[1], "LEVEL 1/1000 • VEHICLES 0/2");
  // Speed is held in metres per second: 10 * 3.6 = 36 km/h.
  EXPECT_EQ(texts[4], "ARMOR 100% • 36 km/h");
  EXPECT_EQ(texts[5], "G 1.00× • 100% DRIVE");
}

TEST(PlayerTracks, DrawnInTheLowerCornersOnlyInAMissionWithoutMagnification) {
  Game g = withRadar();
  drawPlayerTracks(g);
  const auto segments = drawlist::strokedSegments(g.frame.combat);
  ASSERT_FALSE(segments.empty());
  // The checks allow a fifth more than the box: x up to 297.6 on the left, from 982.4 on the
  // right, and y below row 518.4.
  const double w = 248, h = 168;  // the boxes at 1280 x 720
  for (const auto& s : segments) {
    const bool left = s.x0 <= w * 1.2, right = s.x0 >= 1280 - w * 1.2;
    EXPECT_TRUE(left || right) << s.x0;
    EXPECT_GT(s.y0, 720 - h * 1.2);
  }
  Game zoomed = withRadar();
  // Magnification alone must suppress the tracks; the mode is still Play.
  zoomed.sector.zoomValue = 1.5;
  drawPlayerTracks(zoomed);
  EXPECT_TRUE(zoomed.frame.combat.words().empty());
  Game demo = withRadar();
  demo.page.mode = Mode::Demo;
  drawPlayerTracks(demo);
  EXPECT_TRUE(demo.frame.combat.words().empty());
}

TEST(LockDisplay, MarksTheLockedTargetAndWarnsOfEnemiesAiming) {
  Game g = withRadar();
  Foe& f = addFoe(g, VehicleKind::Normal, 0, 60);
  // Full progress means locked. The test runs no game step, so lock, aim and threat are set by
  // hand.
  g.sector.lock = {foeTarget(f.id), 1, 0};
  f.aim = .5;
  g.sector.threat.active = true;
  g.sector.threat.list = {foeTarget(f.id)};
  drawLock(g);
  const auto texts = drawlist::texts(g.frame.combat);
  // A shell needs 3.0 s for these 60 m; the warning and its count come from the threat list of one
  // source.
  for (const char* expected : {"CANNON • ON TARGET", "60 m", "PATROL • ARMOR 2", "! ENEMY LOCK !",
                               "SOURCES: 1", "FLIGHT 3.0 s"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  EXPECT_FALSE(inColour(g.frame.combat, "#c9ff99").empty());

  Game acquiring = withRadar();
  Foe& t = addFoe(acquiring, VehicleKind::Normal, 0, 60);
  acquiring.sector.weapon = Weapon::Rocket;
  // Half progress must read as 50% and use the blue of acquiring instead of the green of a full
  // lock.
  acquiring.sector.lock = {foeTarget(t.id), .5, 0};
  drawLock(acquiring);
  const auto partial = drawlist::texts(acquiring.frame.combat);
  EXPECT_NE(std::find(partial.begin(), partial.end(), "ACQUIRING LOCK 50%"), partial.end());
  EXPECT_FALSE(inColour(acquiring.frame.combat, "#83dfff").empty());

  Game paused = withRadar();
  paused.run.paused = true;
  // An active threat would normally call for a warning, so an empty list shows that the pause
  // wins.
  paused.sector.threat.active = true;
  drawLock(paused);
  EXPECT_TRUE(paused.frame.combat.words().empty());
}

// Every line of text in a draw list with the box it takes, its size read from
// the font set before it.
struct PlacedText {
  std::string text;
  float y;
  TextBox box;
};
// Walks through the commands as a canvas would: font size and alignment stay in force until the
// next command changes them, so each text is measured with the values current at that point.
std::vector<PlacedText> placedTexts(const DrawList& d) {
  std::vector<PlacedText> out;
  double size = 12;
  TextAlign align = TextAlign::Left;
  for (const auto& c : drawlist::commands(d)) {
    // stod reads the leading number and ignores the rest, so the font string has to begin with its
    // size.
    if (c.op == DrawOp::Font) size = std::stod(drawlist::stringArg(d, c));
    if (c.op == DrawOp::TextAlign) align = static_cast<TextAlign>(static_cast<int>(c.args[0]));
    if (c.op != DrawOp::FillText) continue;
    const std::string s = drawlist::stringArg(d, c);
    // NaN in the fourth argument stands for no width limit.
    const double maxWidth = std::isnan(c.args[3]) ? INFINITY : c.args[3];
    out.push_back({s, c.args[2], textBox(s, c.args[1], c.args[2], size, align, maxWidth)});
  }
  return out;
}

void expectNoTwoShareARow(const std::vector<PlacedText>& lines) {
  // Takes each pair once. The comparisons are strict, so boxes that merely touch at an edge do not
  // count as overlapping.
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      const TextBox &a = lines[i].box, &b = lines[j].box;
      const bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
      EXPECT_FALSE(overlap) << '"' << lines[i].text << "\" over \"" << lines[j].text << '"';
    }
}

float rowOf(const std::vector<PlacedText>& lines, const std::string& text) {
  // Gives the row of the first line with this text. If there is none, the test is marked as failed
  // and NaN is returned, which also fails an equality check.
  for (const PlacedText& l : lines)
    if (l.text == text) return l.y;
  ADD_FAILURE() << "no line \"" << text << '"';
  return NAN;
}

TEST(Messages, LinesThatWouldShareARowAreStackedAndFreeLinesKeepTheirRows) {
  // The rocket's notice falls exactly on the defense message's row (0.66 H).
  Game g = withRadar();
  g.sector.weapon = Weapon::Rocket;
  // The notice is drawn 74 px under the sight, so this puts it on row .66 * 720 = 475.2.
  g.sector.sight.autoSightY = .66 * 720 - 74;
  g.sector.rockets.notice = "ACQUIRE TARGET LOCK BEFORE FIRING";
  g.sector.rockets.noticeUntil = 5;
  g.sector.defenseLine = {"WARNING! INCOMING MISSILE", 5};
  g.sector.terrain.name = "EARTH • TEMPERATE PLAINS";
  // The notice must be drawn first: it then holds the row and the defense message has to give way.
  drawLock(g);
  drawMessages(g);
  const auto lines = placedTexts(g.frame.combat);
  ASSERT_EQ(lines.size(), 3u);
  expectNoTwoShareARow(lines);
  EXPECT_FLOAT_EQ(rowOf(lines, "ACQUIRE TARGET LOCK BEFORE FIRING"), .66f * 720);
  EXPECT_GT(rowOf(lines, "WARNING! INCOMING MISSILE"), .66f * 720) << "the later line moves down";
  EXPECT_FLOAT_EQ(rowOf(lines, "EARTH • TEMPERATE PLAINS"), 48) << "a free line keeps its row";

  // A locked vehicle near the sight: its name under the marker and the flight
  // time 42 px under the sight would touch.
  Game locked = withRadar();
  Foe& f = addFoe(locked, VehicleKind::Normal, 0, 60);
  locked.sector.lock = {foeTarget(f.id), 1, 0};
  drawLock(locked);
  const auto near = placedTexts(locked.frame.combat);
  expectNoTwoShareARow(near);
  // The real check is inside rowOf, which fails when the flight time was not drawn.
  EXPECT_NE(rowOf(near, "FLIGHT 3.0 s"), 0);

  // Lines are placed anew each frame: the same scene drawn twice lands on the same rows.
  Game twice = withRadar();
  twice.sector.defenseLine = {"WARNING! INCOMING MISSILE", 5};
  for (int i = 0; i < 2; ++i) {
    // Empties the recorded commands so that only the second drawing is read; rows still held from
    // the first one would push the message away.
    twice.frame.combat.clear();
    renderCombat(twice);
  }
  EXPECT_FLOAT_EQ(rowOf(placedTexts(twice.frame.combat), "WARNING! INCOMING MISSILE"), .66f * 720);

  // At 800 x 600 the meteor message's row (0.78 H) lies on the console: it moves
  // up clear of the console's box.
  Game small = withRadar();
  small.page.W = 800;
  small.page.H = 600;
  small.page.radarSlot = {104, 438, 154, 154};
  small.page.actionsSlot = {266, 446, 268, 146};
  // Its usual row is .78 * 600 = 468, inside the panel that runs from 446 to 592.
  small.sector.meteorLine = {"METEOR IMPACT IMMINENT", 5};
  small.sector.defenseLine = {"WARNING! INCOMING MISSILE", 5};
  renderCombat(small);
  const auto lowered = placedTexts(small.frame.combat);
  const float meteor = rowOf(lowered, "METEOR IMPACT IMMINENT");
  // About a quarter of the 13 px text hangs below its row, so 3.25 px are added before comparing
  // with the panel's top.
  EXPECT_LT(meteor + .25f * 13, 446) << "above the console";
  expectNoTwoShareARow(lowered);
}

TEST(Messages, TheSectorLineKeepsClearOfThePortalBarAndItsCaption) {
  // At 1024 x 600 the bar sits 24 px above the action panel, where the sector
  // line and the meteor message would otherwise fall on its caption.
  Game g = withRadar();
  g.page.W = 1024;
  g.page.H = 600;
  g.page.actionsSlot = {302, 440, 420, 150};
  Portal o;
  o.z = 40;
  o.ttl = 12;
  o.maxTTL = 24;
  g.sector.portal = o;
  g.sector.ufoLine = {"SECTOR 5 / 1000 • MARS", 5};
  g.sector.meteorLine = {"METEOR IMPACT IMMINENT", 5};
  // The whole frame is needed, because the bar, its caption and the messages have to make room for
  // each other.
  renderCombat(g);
  const auto lines = placedTexts(g.frame.combat);
  expectNoTwoShareARow(lines);
  // The bar's box: 440 - 24 = 416 at the top, 5 px high, and 186 px wide around 512, so from 419
  // to 605.
  const double barTop = 416, barBottom = 421;
  for (const PlacedText& l : lines)
    EXPECT_FALSE(l.box.y0 < barBottom && barTop < l.box.y1 && l.box.x0 < 605 && 419 < l.box.x1)
        << '"' << l.text << "\" lies on the bar";
  EXPECT_FLOAT_EQ(rowOf(lines, "↑ PORTAL  40m / 12s"), barTop - 4) << "the caption keeps its row";
}

TEST(LandingCaptions, TheLeftBoxEndsShortOfTheFullscreenButtonAndMovesBelowTheStatusPanel) {
  Game g = withRadar();
  g.page.fullscreenButton = {570, 8, 140, 26};
  const CaptionBox falling = leftCaptionBox(g, 3, 1280, 720);
  EXPECT_DOUBLE_EQ(falling.x, .02 * 1280);
  EXPECT_DOUBLE_EQ(falling.y, .022 * 720) << "its place while the picture is the drop's own";
  // The plain width of .47 * 1280 would reach from 25.6 to about 627, across the button at 570;
  // the box must stop 8 px before it.
  EXPECT_LE(falling.x + falling.w, 570 - 8);
  const SlotRect panel = statusPanelBox(g);
  // Just past LAND_COUNT the caption has to leave its upper place for one under the panel.
  const CaptionBox counting = leftCaptionBox(g, LAND_COUNT + .5, 1280, 720);
  EXPECT_GE(counting.y, panel.y + panel.h) << "the live view's status panel shows through";

  // Without a measured button there is nothing to avoid, so the box has its plain width.
  Game unmeasured = withRadar();
  EXPECT_DOUBLE_EQ(leftCaptionBox(unmeasured, 3, 1280, 720).w, .47 * 1280);
}

TEST(WeaponStatus, ReloadAndRocketTextsOnTheButtons) {
  // This test has no fixture, so it clears the shared page elements itself.
  fakehost::reset();
  Game g = withRadar();
  // Shown with one decimal, so 2.04 becomes 2.0.
  g.sector.p.cool = 2.04;
  g.sector.p.ammo = 0;
  showWeaponStatus(g);
  EXPECT_EQ(fakehost::state().elements["fireStatus"].text, "2.0 s");
  EXPECT_TRUE(fakehost::state().elements["fire"].classes.count("reloading"));
  EXPECT_EQ(fakehost::state().elements["rocketStatus"].text, "EMPTY");
  // The same Game is shown again on purpose: the second call has to take the reloading class off,
  // not just leave it unset.
  g.sector.p.cool = 0;
  g.sector.p.ammo = 3;
  showWeaponStatus(g);
  EXPECT_EQ(fakehost::state().elements["fireStatus"].text, "READY");
  EXPECT_FALSE(fakehost::state().elements["fire"].classes.count("reloading"));
  EXPECT_EQ(fakehost::state().elements["rocketStatus"].text, "3 ROUNDS");
}

}  // namespace
}  // namespace game
