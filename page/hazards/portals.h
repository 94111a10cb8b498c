// Help that arrives during a sector: a portal that warps the tank onward (the
// rare one to the Centauri sector), and the supply carrier whose package
// repairs and rearms the tank that drives onto it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

struct Game;
struct Portal;

inline constexpr double RARE_PORTAL_RADIUS = 5.1, PORTAL_RADIUS = 4.5;
inline constexpr double RARE_PORTAL_TTL = 32, PORTAL_TTL = 24;
inline constexpr double PORTAL_MATERIALIZE = 2.4;  // s before a rare portal may be entered
inline constexpr double PORTAL_ENTRY = .72;        // of its radius, horizontally
inline constexpr int LAST_PORTAL_LEVEL = 998;      // the final sector opens no ordinary portal
inline constexpr double PACKAGE_REACH = 2.8;       // m from the tank's centre
inline constexpr double PACKAGE_LANDED = .86;      // height at or below which it is down
inline constexpr double REPAIR_GLOW = 1.1;         // s
inline constexpr double SPECIAL_NOTICE_SECONDS = 4;

// Each step in play: the repair glow, the portal schedules and the open
// portal, the carrier and the package. True when the player drove into an
// enterable portal this step (the caller starts the warp and ends the step).
bool updateSpecial(Game& g, double dt);
// Opens a portal near the player at the cheapest of its candidate spots;
// false where none may open or none was found.
bool spawnPortal(Game& g, bool rare);
// Opens a portal at (x, z) facing the player, with its notice and tones.
void openPortal(Game& g, bool rare, double x, double z);
// Starts a carrier toward a free drop point; false when there is none.
bool spawnSupport(Game& g);
// Whether the open portal may take the tank away now (a portal is open, not
// in the Centauri sector, and not an ordinary one in the final sector).
bool portalLeads(const Game& g);

struct Spot {
  double x = 0, z = 0;
};
// A free point min..max m from the player with room r, or none.
std::optional<Spot> specialSpot(Game& g, double min, double max, double r);

// The notice line of portals, supply and the Centauri sector.
void specialNotice(Game& g, std::string message, double seconds = SPECIAL_NOTICE_SECONDS);

// The first ordinary portal and carrier of a fresh sector.
void resetSpecial(Game& g);

}  // namespace game
