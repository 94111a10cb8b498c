/*
 * Writes a built sector out as text, one line per item, and hashes that text with 64-bit FNV-1a.
 * Doubles pass through Canon::num, which rounds them to thousandths before they reach the hash.
 * Tags, field order and the order of the add calls are all part of the result, so digests compare
 * only between builds that share them.
 */
#include "shell/layout_digest.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/numeric.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "shell/sector.h"

namespace game {

namespace {

// Millimetres as an integer: the same text natively and in the page even when
// the last bits of a sine differ between the two maths libraries.
int64_t mm(double v) {
  // Casting a NaN or an infinity to an integer is undefined, so they all share this one marker.
  if (!std::isfinite(v)) return INT64_MIN;
  // For example, 1.2344 becomes 1234, and -0.0004 becomes plain 0 with no sign left to differ.
  return static_cast<int64_t>(roundHalfUp(v * 1000));
}

// The canonical text of a layout, built up field by field.
struct Canon {
  // Calls chain until end() closes the line: tag("hill").num(1.5).num(-2).end() appends
  // "hill:1500,-2000," and a newline.
  std::string text;
  Canon& tag(const char* t) {
    text += t;
    text += ':';
    return *this;
  }
  Canon& num(double v) {
    text += std::to_string(mm(v));
    text += ',';
    return *this;
  }
  Canon& whole(int64_t v) {
    text += std::to_string(v);
    text += ',';
    return *this;
  }
  Canon& str(const std::string& s) {
    text += s;
    text += ',';
    return *this;
  }
  void end() { text += '\n'; }
};

void addMesh(Canon& c, const MeshPtr& m) {
  if (!m) {
    // No mesh is -1, which keeps it apart from a mesh with zero vertices.
    c.whole(-1);
    return;
  }
  c.whole(static_cast<int64_t>(m->v.size()));
  // The vertex positions count too, not just their number, so a reshaped model changes the digest.
  for (const Vec3& p : m->v) c.num(p.x).num(p.y).num(p.z);
}

void addProps(Canon& c, const Game& g) {
  for (const Prop& o : g.sector.props) {
    c.tag("prop").str(propTypeName(o.type)).num(o.x).num(o.z).num(o.r).num(o.a).num(o.sz);
    c.num(o.hp).num(o.ta).num(o.cool).num(o.y);
    c.num(o.h).num(o.phase).num(o.onTime).num(o.offTime).whole(o.coverKind);
    addMesh(c, o.model);
    c.end();
  }
}

void addFoes(Canon& c, const Game& g) {
  for (const Foe& f : g.sector.foes) {
    c.tag("foe").str(classFor(f.cls).key).num(f.x).num(f.z).num(f.a).num(f.hp).num(f.r).num(f.cool);
    // The part count comes first, so a foe without parts still leaves a 0 in the text.
    c.whole(static_cast<int64_t>(f.parts.size()));
    for (const MeshPtr& part : f.parts) addMesh(c, part);
    c.end();
  }
  // The reinforcement time is taken relative to the clock, like the timers in addBackdrop.
  c.tag("reserve")
      .whole(g.sector.sectorTotal)
      .whole(g.sector.reserve)
      .num(g.sector.nextReinforcement - g.run.clock)
      .end();
}

void addGround(Canon& c, const Terrain& t) {
  c.tag("sector").str(t.name).str(t.world.name).whole(t.world.rocks).whole(t.world.craters);
  c.whole(t.world.ridges).num(t.world.relief).whole(t.world.features).whole(t.world.turrets);
  c.whole(t.world.vehicles).whole(t.world.covers).end();
  for (const Hill& q : t.hills) c.tag("hill").num(q.x).num(q.z).num(q.r).num(q.h).end();
  for (const Crater& q : t.craters)
    c.tag("crater").num(q.x).num(q.z).num(q.r).num(q.phase).whole(q.n).end();
  for (const RidgeRock& q : t.ridges) {
    c.tag("ridge").num(q.x).num(q.z).num(q.a).num(q.sz);
    addMesh(c, q.model);
    c.end();
  }
  for (const Feature& q : t.features)
    c.tag("feature")
        .str(featureKindName(q.type))
        .num(q.x)
        .num(q.z)
        .num(q.sz)
        .num(q.a)
        .str(cssColor(q.col))
        .end();
  for (const Special& q : t.specials) {
    c.tag("special")
        .str(specialKindName(q.type))
        .num(q.x)
        .num(q.z)
        .num(q.a)
        .num(q.r)
        .num(q.sz)
        .num(q.phase);
    c.str(cssColor(q.col)).end();
  }
}

void addBackdrop(Canon& c, const Game& g) {
  for (const Star& s : g.sector.stars)
    c.tag("star").num(s.azimuth).num(s.height).num(s.brightness).end();
  for (const std::vector<double>& layer : g.sector.ridges) {
    // Each skyline layer gets a line of its own, so moving a height from one layer to the next
    // alters the text.
    c.tag("skyline");
    for (double h : layer) c.num(h);
    c.end();
  }
  for (const SkyBody& b : g.sector.planets) {
    c.tag("body").num(b.a).num(b.y).num(b.r).num(b.tilt).whole(b.rings).num(b.distance);
    c.str(cssColor(b.color)).whole(b.moon).whole(b.parent).end();
  }
  // Timers relative to the build time, so a sector built later digests the same.
  c.tag("due")
      .num(g.sector.meteorDue - g.run.clock)
      .num(g.sector.ufoDue - g.run.clock)
      .num(g.sector.landerDue - g.run.clock)
      .end();
}

uint64_t fnv1a64(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ull;
  // The bytes must be unsigned: where char is signed, one above 127 would sign-extend and flip the
  // upper bits of the hash, and platforms differ on that.
  for (unsigned char ch : text) {
    // FNV-1a mixes the byte in before multiplying; swapping the two lines gives plain FNV-1 and
    // other digests.
    h ^= ch;
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace

std::string layoutDigest(const Game& g) {
  Canon c;
  addGround(c, g.sector.terrain);
  addProps(c, g);
  addFoes(c, g);
  addBackdrop(c, g);
  char hex[17];
  // PRIx64 supplies the right length modifier for uint64_t on each platform, and the padding keeps
  // leading zeros, so the text always has 16 digits.
  std::snprintf(hex, sizeof hex, "%016" PRIx64, fnv1a64(c.text));
  return hex;
}

std::string layoutDigestFor(uint32_t seed, int level, bool centauri) {
  Game scratch;
  // The seed, level and premium flag are set before makeWorld so that the sector is built from
  // them.
  scratch.page.campaignSeed = seed;
  scratch.run.level = level;
  scratch.run.premium = centauri;
  makeWorld(scratch);
  return layoutDigest(scratch);
}

}  // namespace game
