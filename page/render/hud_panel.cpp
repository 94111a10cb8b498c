/*
 * Fills the cockpit's status panel, the centred message lines and the texts of the weapon and
 * device buttons. statusRows gathers the panel's text and statusBox derives the box from the
 * number of rows, so the drawn panel and the box given by statusPanelBox agree. Message lines are
 * placed by clearRow around the lines already set in the frame, so startHudText must come first
 * and earlier calls keep their rows. The button functions write to the page's DOM mirror instead
 * of the draw list.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/vehicles.h"
#include "game/game.h"
#include "render/hud.h"
#include "render/special_drawing.h"
#include "render/text.h"
#include "world/worlds.h"

namespace game {

namespace {
constexpr double NARROW_BELOW = 600;      // px of width
constexpr double SMALL_TEXT_BELOW = 440;  // px of height
constexpr Color PANEL_INK = hex(0x91ffa1);
constexpr Color ARMOUR_INK = hex(0xff9363);
// Index of the ARMOR row in statusRows. Optional rows are added after the six fixed ones, so it
// holds as long as the order of the fixed ones does.
constexpr int ARMOUR_ROW = 4;

// Either side can trigger it: a view of 800 by 400 gets small text although narrowScreen is false
// there.
bool smallText(const Game& g) {
  return g.page.W < NARROW_BELOW || g.page.H < SMALL_TEXT_BELOW;
}

// Rounds to a whole number with leading zeros: 1234 at six digits gives 001234. Negative scores
// show as zero, and longer ones widen the text.
std::string padded(double score, int digits) {
  char out[32];
  std::snprintf(out, sizeof out, "%0*.0f", digits, std::max(0.0, score));
  return out;
}

std::string whole(double v) {
  return numberText(roundHalfUp(v));
}

std::vector<std::string> statusRows(const Game& g) {
  const Sector& s = g.sector;
  const auto count = [&s](PropType t) {
    return std::count_if(s.props.begin(), s.props.end(),
                         [t](const Prop& o) { return o.type == t; });
  };
  // The level counts from 0, so level 0 reads LEVEL 1/1000.
  const std::string sector =
      g.run.premium ? "PREMIUM • CENTAURI" : "LEVEL " + std::to_string(g.run.level + 1) + "/1000";
  const Physics f = phys(g);
  std::vector<std::string> rows{
      "SCORE " + padded(g.run.score, 6),
      sector + " • VEHICLES " + std::to_string(s.foes.size()) + "/" +
          std::to_string(maxVehicles(g)),
      "TARGETS " + std::to_string(count(PropType::Target)) + " • TURRETS " +
          std::to_string(count(PropType::Turret)),
      "RESERVE: " + std::to_string(s.reserve),
      "ARMOR " + numberText(s.p.hp) + "% • " + whole(3.6 * std::fabs(s.p.speed)) + " km/h",
      "G " + toFixed(f.gravity, 2) + "× • " + whole(100 * f.drive) + "% DRIVE",
  };
  // The row is left out when there are no charges, so the search for the nearest has at least one
  // to measure and INFINITY is not printed. The missile row below works the same way.
  if (const std::vector<TimedCharge>& charges = s.devices.charges; !charges.empty()) {
    double nearest = INFINITY;
    for (const TimedCharge& c : charges)
      nearest = std::min(nearest, math::hypot(c.x - s.p.x, c.z - s.p.z));
    rows.push_back("! CHARGES " + std::to_string(charges.size()) + " • " + whole(nearest) + " m");
  }
  if (g.run.premium)
    rows.push_back("SHIPS " + std::to_string(s.ships.size()) + " + " +
                   std::to_string(s.shipReserve));
  if (!s.missiles.empty()) {
    double nearest = INFINITY;
    for (const Missile& m : s.missiles)
      nearest = std::min(nearest, math::hypot(m.x - s.p.x, m.z - s.p.z));
    rows.push_back("! MISSILES " + std::to_string(s.missiles.size()) + " • " + whole(nearest) +
                   " m");
  }
  return rows;
}

}  // namespace

bool narrowScreen(const Game& g) {
  return g.page.W < NARROW_BELOW;
}

// Row 0 sits at 22% of the height but no lower than 65 px: at H = 500 rows 0, 1 and 2 ask for 65,
// 77 and 89.
double mobileHudY(const Game& g, int row) {
  return std::min(.22 * g.page.H, 65.0) + 12 * row;
}

void centerHud(Game& g, std::string_view s, double y, double size, Color color) {
  // Rows above 125 get less width: at W = 1000 it is 460 px there and 976 px further down. The
  // choice rests on the row asked for, not on the one clearRow returns.
  const double width = y < 125 ? std::max(90.0, .46 * g.page.W) : g.page.W - 24;
  const double row = clearRow(g, s, g.page.W / 2, y, size, TextAlign::Center, width);
  fittedText(g.frame.combat, s, g.page.W / 2, row, size, color, width, TextAlign::Center);
}

namespace {
double statusStep(const Game& g) {
  return smallText(g) ? 9 : 12;
}

SlotRect statusBox(const Game& g, std::size_t rows) {
  // Lower while the laser's own panel stands above it.
  const bool laser = g.sector.p.laserReady && g.sector.weapon == Weapon::Laser;
  // Six rows at step 12 make a box 78 px high, and drawLeftStatus then puts the last row's text 71
  // px below its top.
  return {8, laser ? std::min(72.0, .16 * g.page.H) : 8, std::min(244.0, .39 * g.page.W),
          static_cast<double>(rows) * statusStep(g) + 6};
}
}  // namespace

SlotRect statusPanelBox(const Game& g) {
  return statusBox(g, statusRows(g).size());
}

void drawLeftStatus(Game& g) {
  DrawList& d = g.frame.combat;
  const double size = smallText(g) ? 8 : 10, step = statusStep(g);
  const std::vector<std::string> rows = statusRows(g);
  const SlotRect box = statusBox(g, rows.size());
  d.fillStyle(hexAlpha(0x001309, 0xd9));
  d.fillRect(box.x, box.y, box.w, box.h);
  d.strokeStyle(hex(0x285e39));
  d.lineWidth(1);
  d.strokeRect(box.x, box.y, box.w, box.h);
  for (std::size_t i = 0; i < rows.size(); ++i)
    fittedText(d, rows[i], box.x + 5, box.y + 11 + i * step, size,
               static_cast<int>(i) == ARMOUR_ROW ? ARMOUR_INK : PANEL_INK, box.w - 10);
}

namespace {
// "↑" within the given angle of the heading, else the side it lies on.
const char* bearingArrow(const Game& g, double x, double z, double within) {
  const Player& p = g.sector.p;
  // Both angles run from +z towards +x. Bearing -3.1 less heading 3.1 is -6.2, yet the two
  // directions are only about .08 apart, which is why the difference is wrapped before it is
  // compared.
  const double rel = wrap(math::atan2(x - p.x, z - p.z) - p.a);
  if (std::fabs(rel) <= within) return "↑";
  return rel > 0 ? "→" : "←";
}

void drawHazardLines(Game& g, bool narrow) {
  const Sector& s = g.sector;
  const double H = g.page.H, W = g.page.W;
  const Player& p = s.p;
  if (const std::optional<Meteor>& m = s.meteor) {
    const std::string line = std::string("METEOR ") + bearingArrow(g, m->x, m->z, .08) + " " +
                             numberText(roundHalfUp(math::hypot(m->x - p.x, m->z - p.z))) +
                             "m  H:" + numberText(roundHalfUp(m->y)) + "m";
    centerHud(g, line, narrow ? mobileHudY(g, 0) : std::max(63.0, .12 * H), std::min(12.0, W / 32),
              hex(0xdfff9c));
  }
  if (const std::optional<Ufo>& o = s.ufo) {
    const std::string line = std::string("UFO ") + bearingArrow(g, o->x, o->z, .09) + " " +
                             numberText(roundHalfUp(math::hypot(o->x - p.x, o->z - p.z))) +
                             " m • ROCKET";
    centerHud(g, line, narrow ? mobileHudY(g, 1) : std::max(78.0, .17 * H), std::min(12.0, W / 34),
              hex(0xbcffdb));
  }
  // The row asked for is .72 of the height, or 149 px above the bottom edge if that is higher: at
  // H = 400 it is 251, not 288.
  if (g.run.clock < s.ufoLine.until)
    hudText(g, s.ufoLine.text, W / 2, std::min(.72 * H, H - 149), std::min(12.0, W / 42),
            TextAlign::Center, hex(0xbcffdb));
  if (g.run.clock < s.meteorLine.until)
    hudText(g, s.meteorLine.text, W / 2, std::min(.78 * H, H - 126), std::min(13.0, W / 36),
            TextAlign::Center, hex(0xe1ff9d));
}
}  // namespace

void drawMessages(Game& g) {
  const bool narrow = narrowScreen(g);
  const Sector& s = g.sector;
  const double H = g.page.H, W = g.page.W;
  if (g.run.clock < s.reinforcementUntil)
    centerHud(g, "REINFORCEMENTS DETECTED", narrow ? mobileHudY(g, 2) : std::max(87.0, .21 * H), 12,
              hex(0xcaff9d));
  if (g.run.clock < s.defenseLine.until)
    hudText(g, s.defenseLine.text, W / 2, .66 * H, std::min(14.0, W / 34), TextAlign::Center,
            hex(0xffb277));
  if (s.built) centerHud(g, narrow ? s.terrain.world.name : s.terrain.name, 48, 10, hex(0x65bb73));
  drawPortalBar(g);
  drawHazardLines(g, narrow);
  drawSpecialHud(g);
}

void showWeaponStatus(Game& g) {
  DomMirror& dom = g.page.dom;
  const Player& p = g.sector.p;
  const bool reloading = p.cool > 0;
  setText(dom, "fireStatus", reloading ? toFixed(p.cool, 1) + " s" : "READY");
  setClass(dom, "fire", "reloading", reloading);
  std::string rockets;
  if (p.ammo <= 0) {
    rockets = "EMPTY";
  } else if (p.mcool > 0) {
    rockets = toFixed(p.mcool, 1) + " s • " + std::to_string(p.ammo);
  } else {
    rockets = std::to_string(p.ammo) + " ROUNDS";
  }
  setText(dom, "rocketStatus", rockets);
  setClass(dom, "rocket", "reloading", p.mcool > 0 || p.ammo <= 0);
  // Without a ready laser its button keeps the text and class it has.
  if (!p.laserReady) return;
  // Shows what is left before full heat: a laserHeat of 30 reads 70%. The button is marked above
  // 76, so with less than 24% left, or while laserCool runs.
  setText(dom, "laserStatus", numberText(roundHalfUp(100 - p.laserHeat)) + "%");
  setClass(dom, "laser", "reloading", p.laserHeat > 76 || p.laserCool > 0);
}

void showDeviceStatus(Game& g) {
  DomMirror& dom = g.page.dom;
  const Devices& d = g.sector.devices;
  const bool live = g.page.mode == Mode::Play && !g.run.paused && !g.run.dead;
  std::string ghost = "GHOST [G]";
  // Tested before ghostUsed, so a running ghost shows its countdown even when already marked as
  // used. Rounding up makes 2.1 s read 3s.
  if (d.ghost)
    ghost = "GHOST " + numberText(std::ceil(std::max(0.0, d.ghost->end - g.run.clock))) + "s";
  else if (d.ghostUsed)
    ghost = "GHOST USED";
  setText(dom, "ghostMode", ghost);
  setDisabled(dom, "ghostMode", d.ghostUsed || !live);
  setDisabled(dom, "plasmaMode", d.plasmaUsed || !live);
  setText(dom, "plasmaStatus", d.plasmaUsed ? "DEPLETED" : "1 / 1");
}

}  // namespace game
