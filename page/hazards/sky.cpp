/*
 * Steps the meteor, UFO and lander with its raider, and settles what a shot or the plasma pulse
 * does to them and to the starfighters. A shot is tested in a fixed order and the first target hit
 * takes it, so the order of the checks decides overlaps.
 */
#include "hazards/sky.h"

#include <algorithm>

#include "combat/collision.h"
#include "game/game.h"
#include "hazards/craft.h"
#include "hazards/meteors.h"
#include "hazards/ships.h"

namespace game {

namespace {
// The Centauri sector once nothing is left to fight: no new hazard comes.
bool windingDown(const Game& g) {
  // Outside the premium sector this is false, so hazards there never wind down.
  if (!g.run.premium || g.sector.reserve > 0 || !g.sector.foes.empty() || airCount(g) > 0)
    return false;
  return std::none_of(g.sector.props.begin(), g.sector.props.end(), [](const Prop& o) {
    return o.type == PropType::Turret || o.type == PropType::Target;
  });
}
}  // namespace

void updateHazards(Game& g, double dt) {
  const bool quiet = windingDown(g);
  if (!quiet || g.sector.meteor) updateMeteor(g, dt);
  if (!quiet || g.sector.ufo) updateUfo(g, dt);
  // The raider shares the lander's step, so either one present keeps it running.
  if (!quiet || g.sector.lander || g.sector.raider) updateLander(g, dt);
}

bool hitSkyHazards(Game& g, const Shot& s, const Seg& seg) {
  const Sector& k = g.sector;
  if (s.owner)
    for (const Ship& o : k.ships)
      if (hitAir({o.x, o.y, o.z, o.r}, seg)) {
        // Leave the loop at once: the hit may take this ship out of the list being walked.
        damageShip(g, o.id, s.rocket ? 2 : 1);
        return true;
      }
  // No owner check here: an enemy rocket also finishes the UFO or lander, while a plain shell
  // passes both and may still hit the raider or meteor.
  if (s.rocket && k.ufo && hitAir({k.ufo->x, k.ufo->y, k.ufo->z, k.ufo->r}, seg)) {
    finishUfo(g);
    return true;
  }
  if (s.rocket && k.lander && hitAir({k.lander->x, k.lander->y, k.lander->z, k.lander->r}, seg)) {
    finishLander(g);
    return true;
  }
  if (!s.owner) return false;  // enemy fire passes the raider and the meteor
  if (k.raider && hitAir({k.raider->x, k.raider->y, k.raider->z, k.raider->r}, seg)) {
    hitRaider(g, s.rocket);
    return true;
  }
  if (k.meteor && hitAir({k.meteor->x, k.meteor->y, k.meteor->z, k.meteor->r}, seg)) {
    finishMeteor(g, true);
    return true;
  }
  return false;
}

void finishSkyTarget(Game& g, TargetRef o) {
  switch (o.kind) {
    case TargetRef::Kind::Meteor:
      finishMeteor(g, true);
      break;
    case TargetRef::Kind::Ufo:
      finishUfo(g);
      break;
    case TargetRef::Kind::Lander:
      finishLander(g);
      break;
    case TargetRef::Kind::Raider:
      destroyRaider(g);
      break;
    case TargetRef::Kind::Ship:
      // Several ships can fly at once, so only this case needs the id.
      destroyShip(g, o.id);
      break;
    case TargetRef::Kind::None:
    case TargetRef::Kind::Prop:
    case TargetRef::Kind::Foe:
    case TargetRef::Kind::Player:
    case TargetRef::Kind::Ghost:
    case TargetRef::Kind::Missile:
      break;  // on the ground or shot down by the pulse itself
  }
}

}  // namespace game
