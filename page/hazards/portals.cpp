/*
 * Schedules and runs the portal, the supply carrier and its package. updateSpecial drives it all:
 * it compares due times with g.run.clock, starts what is due through a random search for a free
 * spot, then steps whatever is present. The sector has one slot for each of the three, and
 * updateSpecial starts nothing new of a kind while its slot is filled. A spawn that finds no spot
 * is tried again some seconds later. When the player enters a portal the step ends at once, before
 * the carrier and package move.
 */
#include "hazards/portals.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/drive.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "game/random.h"

namespace game {

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double SPOT_LIMIT = 187;
constexpr int PORTAL_CANDIDATES = 220, PORTAL_NEAR_CANDIDATES = 160;
constexpr double PORTAL_BEST_DISTANCE = 49;
constexpr double RARE_SIDE = .85;
constexpr double PORTAL_SPIN = 2.6;
constexpr double PORTAL_URGENT = 6;
constexpr int SPOT_CANDIDATES = 180;
constexpr double CARRIER_SPEED = 24, CARRIER_RUN_IN = 85, CARRIER_GONE = 185;
constexpr double CARRIER_HEIGHT = 18, PACKAGE_START = 17, PACKAGE_REST = .85;
constexpr double PACKAGE_SINK = 3.7;
constexpr int MIN_ROCKETS_AFTER_PICKUP = 5;

double apart(double ax, double az, double bx, double bz) {
  return math::hypot(ax - bx, az - bz);
}

// With x as the first argument, bearing 0 points along +z, matching the sine for x and cosine for
// z used wherever a bearing becomes a position.
double bearingFromPlayer(const Game& g, double x, double z) {
  return math::atan2(x - g.sector.p.x, z - g.sector.p.z);
}

// The sine of the bearing relative to the player's heading is 0 straight ahead or behind and
// reaches 1 or -1 directly to either side.
double panTo(const Game& g, double x, double z) {
  return math::sin(bearingFromPlayer(g, x, z) - g.sector.p.a);
}

bool nearFeature(const Game& g, double x, double z, double r) {
  return std::any_of(g.sector.terrain.features.begin(), g.sector.terrain.features.end(),
                     [&](const Feature& f) { return apart(x, z, f.x, f.z) < r + 2.7 * f.sz; });
}

bool nearProp(const Game& g, double x, double z, double r, double extra) {
  return std::any_of(g.sector.props.begin(), g.sector.props.end(),
                     [&](const Prop& o) { return apart(x, z, o.x, o.z) < r + o.r + extra; });
}

bool nearPackage(const Game& g, double x, double z) {
  return g.sector.supply && apart(x, z, g.sector.supply->x, g.sector.supply->z) < 10;
}

// Something solid stands on the straight way from the player to (x, z). What
// the player already touches does not count: it cannot be driven around.
bool obstructed(const Game& g, double x, double z) {
  const Player& p = g.sector.p;
  const auto inWay = [&](double ox, double oz, double r) {
    if (apart(ox, oz, p.x, p.z) <= r + PLAYER_RADIUS) return false;
    return segDist(ox, oz, p.x, p.z, x, z) < r + 2;
  };
  // Props of type Target are passed over, so they neither raise a spot's cost nor keep spawnPortal
  // from stopping early.
  for (const Prop& o : g.sector.props)
    if (o.type != PropType::Target && inWay(o.x, o.z, o.r)) return true;
  for (const RidgeRock& o : g.sector.terrain.ridges)
    if (inWay(o.x, o.z, .8 * o.sz)) return true;
  for (const Foe& f : g.sector.foes)
    if (inWay(f.x, f.z, f.r)) return true;
  return false;
}

}  // namespace

void openPortal(Game& g, bool rare, double x, double z) {
  Portal o;
  o.rare = rare;
  o.r = rare ? RARE_PORTAL_RADIUS : PORTAL_RADIUS;
  // Lifts the centre so that the lower edge hangs .3 above the ground: 4.8 for an ordinary portal,
  // 5.4 for a rare one.
  o.y = o.r + .3;
  o.x = x;
  o.z = z;
  o.a = bearingFromPlayer(g, x, z);
  o.born = g.run.clock;
  o.ttl = o.maxTTL = rare ? RARE_PORTAL_TTL : PORTAL_TTL;
  o.nextPing = g.run.clock + 2.6;
  g.sector.portal = o;
  specialNotice(g, rare ? "CENTAURI SIGNAL • PREMIUM PORTAL" : "SPACETIME ANOMALY • ENTER PORTAL!",
                6);
  specialTone(g, true, x, z,
              rare ? std::vector<double>{220, 330, 880, 440, 1320}
                   : std::vector<double>{330, 495, 660, 990});
}

namespace {
void portalPing(Game& g, Portal& o) {
  const bool urgent = o.ttl <= PORTAL_URGENT;
  const double pan = panTo(g, o.x, o.z);
  alertTone(g, o.rare ? 660 : urgent ? 880 : 520, .13, pan, Wave::Triangle, 0, .62);
  alertTone(g, o.rare ? 990 : urgent ? 1100 : 780, .14, pan, Wave::Sine, .17, .52);
  if (o.rare) alertTone(g, 1320, .12, pan, Wave::Triangle, .34, .4);
  // The last six seconds shorten the gap between pings for both kinds, but only an ordinary portal
  // also changes pitch.
  o.nextPing = g.run.clock + (urgent ? 1 : 3.2);
}

bool enterable(const Game& g, const Portal& o) {
  return !o.rare || g.run.clock - o.born > PORTAL_MATERIALIZE;
}

// The open portal's step; true when the player drives into it.
bool stepPortal(Game& g, double dt) {
  Portal& o = *g.sector.portal;
  // A rare portal does not age while it materializes, so it stays about 2.4 + 32 = 34.4 s in all,
  // and the player gets the full 32 s in which it can be entered.
  if (!o.rare || g.run.clock - o.born >= PORTAL_MATERIALIZE) o.ttl -= dt;
  o.spin += PORTAL_SPIN * dt;
  if (o.ttl <= 0) {
    // Read before the reset, which ends the object o refers to.
    const bool rare = o.rare;
    g.sector.portal.reset();
    // updateSpecial set nextPortal to infinity when this portal opened, so without a new time here
    // no ordinary one would follow in the sector. A rare portal's next date was already set at its
    // opening.
    if (!rare) g.sector.nextPortal = g.run.clock + rand(g, 120, 190);
    specialNotice(g, rare ? "CENTAURI SIGNAL LOST" : "PORTAL CLOSED", 2);
    return false;
  }
  // Its centre floats above the ground: the tank reaches it across the ground.
  const Player& p = g.sector.p;
  // Entry needs the tank's centre within .72 of the radius: 3.24 m for an ordinary portal, about
  // 3.67 m for a rare one.
  if (enterable(g, o) && apart(p.x, p.z, o.x, o.z) < PORTAL_ENTRY * o.r) return portalLeads(g);
  if (g.run.clock >= o.nextPing) portalPing(g, o);
  return false;
}

void releasePackage(Game& g, const SupportCraft& c) {
  SupplyPackage s;
  s.x = c.dropX;
  s.z = c.dropZ;
  s.y = PACKAGE_START;
  g.sector.supply = s;
  specialNotice(g, "SUPPLY DROP • FIND THE PACKAGE", 5);
  specialTone(g, true, s.x, s.z, {1040, 780, 1040, 1320});
}

void stepCarrier(Game& g, double dt) {
  SupportCraft& c = *g.sector.supportCraft;
  c.distance += CARRIER_SPEED * dt;
  // The position is derived from the distance flown, so the carrier is over the drop point at
  // exactly 85 m, about 3.5 s in at 24 m/s. The package uses the drop point itself, so a step that
  // overshoots does not shift it.
  c.x = c.dropX + c.dx * (c.distance - CARRIER_RUN_IN);
  c.z = c.dropZ + c.dz * (c.distance - CARRIER_RUN_IN);
  c.y = CARRIER_HEIGHT;
  if (!c.dropped && c.distance >= CARRIER_RUN_IN) {
    c.dropped = true;
    releasePackage(g, c);
  }
  // Comes last because c refers into the slot being emptied.
  if (c.distance > CARRIER_GONE) g.sector.supportCraft.reset();
}

// The tank drove onto the package: full armour and rockets, cool weapons.
void collectPackage(Game& g) {
  Player& p = g.sector.p;
  p.hp = 100;
  p.cool = 0;
  p.mcool = 0;
  p.laserHeat = 0;
  p.laserCool = 0;
  // Tops rockets up to five but never lowers a larger stock.
  p.ammo = std::max(p.ammo, MIN_ROCKETS_AFTER_PICKUP);
  g.sector.supply.reset();
  g.sector.repairGlow = REPAIR_GLOW;
  specialNotice(g, "POWER UP • 100% RESTORED", 5);
  specialTone(g, false, 0, 0, {440, 554, 660, 880, 1320});
}

void stepPackage(Game& g, double dt) {
  SupplyPackage& s = *g.sector.supply;
  // The fall from 17 to .85 takes about 4.4 s, and the lifetime below runs during it. The resting
  // height lies just under PACKAGE_LANDED, so a package at rest passes the pickup test.
  s.y = std::max(PACKAGE_REST, s.y - PACKAGE_SINK * dt);
  s.ttl -= dt;
  if (s.ttl <= 0) {
    g.sector.supply.reset();
    specialNotice(g, "SUPPLY PACKAGE LOST", 2);
    return;
  }
  const Player& p = g.sector.p;
  if (s.y <= PACKAGE_LANDED && apart(p.x, p.z, s.x, s.z) <= PACKAGE_REACH) collectPackage(g);
}
}  // namespace

void specialNotice(Game& g, std::string message, double seconds) {
  g.sector.specialLine.text = std::move(message);
  g.sector.specialLine.until = g.run.clock + seconds;
}

bool portalLeads(const Game& g) {
  const std::optional<Portal>& o = g.sector.portal;
  if (!o || g.run.premium) return false;
  return o->rare || g.run.level <= LAST_PORTAL_LEVEL;
}

bool spawnPortal(Game& g, bool rare) {
  if (g.run.premium || (!rare && g.run.level > LAST_PORTAL_LEVEL)) return false;
  const Player& p = g.sector.p;
  const double R = rare ? RARE_PORTAL_RADIUS : PORTAL_RADIUS;
  const Mover self = playerMover(g);
  std::optional<Spot> best;
  double bestCost = INF;
  for (int i = 0; i < PORTAL_CANDIDATES; ++i) {
    // The first 160 tries look where the player can see the portal coming: ordinary ones within
    // .48 rad of the heading, rare ones .55 to 1.4 rad off it on alternating sides. The last 60
    // accept any direction.
    double offset = 0;
    if (i >= PORTAL_NEAR_CANDIDATES)
      offset = rand(g, -PI, PI);
    else if (rare)
      offset = (i % 2 ? 1 : -1) * rand(g, .55, 1.4);
    else
      offset = rand(g, -.48, .48);
    const double d = rare ? rand(g, 50, 85) : rand(g, 35, 65);
    const double b = p.a + offset;
    const double x = p.x + math::sin(b) * d, z = p.z + math::cos(b) * d;
    if (std::fabs(x) > SPOT_LIMIT || std::fabs(z) > SPOT_LIMIT) continue;
    if (blocked(g, x, z, R + 1, self) || nearFeature(g, x, z, R) || nearProp(g, x, z, R, 2) ||
        nearPackage(g, x, z))
      continue;
    const bool inWay = obstructed(g, x, z);
    const double side = rare ? std::fabs(std::fabs(offset) - RARE_SIDE) : std::fabs(offset);
    // Lower is better: an ordinary spot .2 rad off at 59 m costs 13 + 6 = 19. An obstructed way
    // adds 180 but does not rule the spot out, so one straight ahead still beats a clear one
    // directly behind, at about 204. Rare portals are cheapest .85 rad to either side.
    const double cost = 65 * side + (inWay ? 180 : 0) + .6 * std::fabs(d - PORTAL_BEST_DISTANCE);
    if (cost < bestCost) {
      bestCost = cost;
      best = Spot{x, z};
    }
    // A clear spot nearly ahead at about the preferred distance ends the search, and the cheapest
    // found so far is used.
    if (!inWay && std::fabs(offset) < .18 && std::fabs(d - PORTAL_BEST_DISTANCE) < 8) break;
  }
  if (!best) return false;
  openPortal(g, rare, best->x, best->z);
  return true;
}

std::optional<Spot> specialSpot(Game& g, double min, double max, double r) {
  const Player& p = g.sector.p;
  const Mover self = playerMover(g);
  // Takes the first spot that fits instead of comparing costs, and also keeps 10 m from an open
  // portal.
  for (int i = 0; i < SPOT_CANDIDATES; ++i) {
    const double b = rand(g, 0, TAU), d = rand(g, min, max);
    const double x = p.x + math::sin(b) * d, z = p.z + math::cos(b) * d;
    if (std::fabs(x) > SPOT_LIMIT || std::fabs(z) > SPOT_LIMIT) continue;
    if (blocked(g, x, z, r, self) || nearFeature(g, x, z, r) || nearProp(g, x, z, r, 1) ||
        nearPackage(g, x, z))
      continue;
    if (g.sector.portal && apart(x, z, g.sector.portal->x, g.sector.portal->z) < 10) continue;
    return Spot{x, z};
  }
  return std::nullopt;
}

bool spawnSupport(Game& g) {
  const std::optional<Spot> drop = specialSpot(g, 35, 76, 3);
  if (!drop) return false;
  SupportCraft c;
  c.dropX = drop->x;
  c.dropZ = drop->z;
  c.a = rand(g, 0, TAU);
  c.dx = math::sin(c.a);
  c.dz = math::cos(c.a);
  // Starts one run-in behind the drop point, the position stepCarrier's formula gives at distance
  // 0.
  c.x = c.dropX - c.dx * CARRIER_RUN_IN;
  c.z = c.dropZ - c.dz * CARRIER_RUN_IN;
  g.sector.supportCraft = c;
  specialNotice(g, "SUPPORT CARRIER • INCOMING", 5);
  specialTone(g, true, c.x, c.z, {880, 660, 880});
  return true;
}

bool updateSpecial(Game& g, double dt) {
  if (g.page.mode != Mode::Play) return false;
  Sector& k = g.sector;
  const double now = g.run.clock;
  k.repairGlow = std::max(0.0, k.repairGlow - dt);
  // The rare portal is tried first, so when both are due it takes the slot and the ordinary one
  // waits. A failed try is repeated after 8 s, against 3 s for the ordinary portal.
  if (!g.run.premium && !k.portal && now >= g.run.premiumDue)
    g.run.premiumDue = now + (spawnPortal(g, true) ? rand(g, 260, 380) : 8);
  if (!g.run.premium && !k.portal && g.run.level <= LAST_PORTAL_LEVEL && now >= k.nextPortal)
    k.nextPortal = spawnPortal(g, false) ? INF : now + 3;
  if (k.portal && stepPortal(g, dt)) return true;
  // Both slots must be empty, so a package still lying about holds back the next carrier.
  if (!k.supportCraft && !k.supply && now >= k.nextSupport)
    k.nextSupport = now + (spawnSupport(g) ? rand(g, 65, 100) : 10);
  if (k.supportCraft) stepCarrier(g, dt);
  if (k.supply) stepPackage(g, dt);
  return false;
}

void resetSpecial(Game& g) {
  // premiumDue belongs to the run and is left alone, so the rare portal's schedule carries over
  // between sectors.
  g.sector.nextPortal = g.run.clock + rand(g, 65, 100);
  g.sector.nextSupport = g.run.clock + rand(g, 30, 50);
}

}  // namespace game
