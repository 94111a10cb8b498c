/*
 * Keeps at most one streak and one comet on the run clock: ended ones are dropped, then a due one
 * is drawn around the player's heading and its successor scheduled.
 */
#include "world/celestial.h"

#include "game/game.h"
#include "game/random.h"

namespace game {

namespace {
int randomDirection(Game& g) {
  return random(g) < .5 ? -1 : 1;
}

void dropEnded(std::optional<SkyTransient>& t, double now) {
  if (t && t->end <= now) t.reset();
}
}  // namespace

void resetCelestial(Game& g) {
  SkyTransients& s = g.sector.sky;
  s = SkyTransients{};
  const double streak = random(g);
  s.nextStreak = g.run.clock + 8 + 9 * streak;
  const double comet = random(g);
  s.nextComet = g.run.clock + 35 + 50 * comet;
}

void updateCelestial(Game& g, double) {
  SkyTransients& s = g.sector.sky;
  const double now = g.run.clock, heading = g.sector.p.a;
  dropEnded(s.streak, now);
  dropEnded(s.comet, now);
  if (now >= s.nextStreak) {
    SkyTransient t;
    t.dir = randomDirection(g);
    t.a = heading + (random(g) - .5) * .8;
    t.y = .30 + .13 * random(g);
    t.born = now;
    t.end = now + .85 + .65 * random(g);
    s.streak = t;
    // A streak lasts at most 1.5 s and the next comes 11 s later at the earliest, so none is cut
    // short.
    s.nextStreak = now + 11 + 15 * random(g);
  }
  if (now >= s.nextComet) {
    SkyTransient t;
    t.dir = randomDirection(g);
    // Starts to the side opposite its dir: with dir 1, between .55 and .25 rad below the heading.
    t.a = heading - .40 * t.dir + (random(g) - .5) * .30;
    t.y = .24 + .13 * random(g);
    t.born = now;
    t.end = now + 10 + 5 * random(g);
    s.comet = t;
    s.nextComet = now + 75 + 85 * random(g);
  }
}

}  // namespace game
