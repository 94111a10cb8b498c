// The commander's identity and the score records, as the ranking keeps them for
// the page's life.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

// One finished mission, as stored and as the tables list it.
struct ScoreRow {
  std::string id;  // 32 lower-case hex digits for rows made here; server rows may have none
  std::string name;
  double score = 0, start = 0, level = 0;  // start and level are 1-based
  std::optional<double> date;              // ms since 1970; server rows may have none
  std::string country;                     // as recorded; only two capitals count as a country
  bool verified = false;                   // server rows: the server replayed the run to this score
  std::string run;  // server rows: the server's key of the kept run record ("" none)
};

enum class RankState : uint8_t { LocalOffline, Unknown, GlobalOnline, Offline };

// Whether the ranking service takes run records, as its leaderboard shows:
// a server that does marks every row verified or not.
enum class RunSupport : uint8_t { Unknown, Takes, Refuses };

// The requests the ranking service answers.
enum class RankAction : uint8_t { Register, Score, Leaderboard, Run };

// A request sent and not yet answered. An answer is matched to it by id, so a
// late or unknown answer changes nothing it should not.
struct RankRequest {
  int id = 0;
  RankAction action = RankAction::Leaderboard;
  uint32_t identityVersion = 0;  // Register: the confirmation it answers for
  std::string rowId;             // Score: the queued row it submits
  bool withRun = false;          // Score: the row's run record went with it
  std::string runKey;            // Run: the server's key of the record asked for
};

// A mission waiting for the callsign gate.
struct MissionRequest {
  int start = 0;  // 0-based sector index
  bool newCampaign = false;
};

struct Ranking {
  std::vector<ScoreRow> scores;        // the local table, best first, at most 100
  std::vector<ScoreRow> pending;       // rows waiting to be submitted, oldest first
  std::vector<ScoreRow> globalScores;  // the last global leaderboard received
  std::string callsign;                // a valid callsign or empty
  bool rankOnline = false;             // PLAY GLOBAL confirmed in this page
  std::string rankCountry = "ZZ";
  RankState rankState = RankState::LocalOffline;
  uint32_t identityVersion = 0;  // raised by each confirmation of the gate
  std::optional<MissionRequest> requestedMission;
  bool storageRefused = false;  // a write was refused since the page loaded
  // The ranking service's address, fixed when the page was built; empty when
  // none was configured (or it was not acceptable): then no request is made.
  std::string endpoint;
  bool syncBusy = false;  // a synchronisation is waiting for an answer
  int nextRequestId = 1;
  std::vector<RankRequest> inFlight;
  double timerDue = -1;  // page clock (ms) of the next periodic synchronisation; <0 unset
  // Run records (base64) of queued rows made in this page, by row id; stored
  // rows' records are also under their own keys, for a later page.
  std::map<std::string, std::string> queuedRuns;
  RunSupport serverRuns = RunSupport::Unknown;  // learnt from the last leaderboard with rows
  std::string notice;  // a short word on the last WATCH asked of the table ("" none)
};

}  // namespace game
