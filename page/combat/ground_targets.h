// Ground targets by identity: turrets and beacons among the props, enemy
// vehicles, the player. Held as ids so a list may change under a reference
// without leaving it dangling.
#pragma once

#include <cstdint>
#include <vector>

#include "combat/collision.h"
#include "game/combat_types.h"

namespace game {

struct Foe;
struct Game;
struct Missile;
struct Prop;

// The listed object, or null once it has left its list.
const Prop* findProp(const Game& g, uint32_t id);
const Foe* findFoe(const Game& g, uint32_t id);
Prop* findProp(Game& g, uint32_t id);
Foe* findFoe(Game& g, uint32_t id);
const Missile* findMissile(const Game& g, uint32_t id);

// Its parts where it stands now; none once it is gone.
std::vector<TargetPart> targetParts(const Game& g, TargetRef o);
// Where the segment first enters it (the same distance cut as each kind's own test).
double groundHit(const Game& g, TargetRef o, const Seg& s);
// Where it stands (or flies) over the ground plane; false once it is gone.
bool targetPosition(const Game& g, TargetRef o, double& x, double& z);

}  // namespace game
