// The exchange with the online ranking service: the requests, the answers as
// they come back, the registration of the callsign, the synchronisation of the
// queue and the leaderboard, and what starts one.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "game/ranking_types.h"

namespace game {

struct Game;

inline constexpr char RANK_VERSION[] = "4.7.35";        // the game version the server is told
inline constexpr double RANK_TIMEOUT_MS = 40000;        // one limit for the answer and its body
inline constexpr int RANK_MAX_BODY = 256 * 1024;        // a longer answer is a failure
inline constexpr double RANK_TIMER_MS = 60000;          // the periodic synchronisation
inline constexpr std::size_t MAX_RUN_BYTES = 1u << 20;  // a bigger run record is not sent
// A run record's answer: the record as base64 inside JSON, with room to spare.
inline constexpr int RANK_MAX_RUN_BODY = 2 * 1024 * 1024;
// + a queued row's id: the run record it is submitted with (base64 text, not
// JSON), kept apart from the queue so a big record never costs the queue its write.
inline constexpr char RUN_KEY_PREFIX[] = "vorlixa.run.v1.";

// An address the page may send to: an https: URL, or http: to a loopback
// host, whose path ends in "/vorlixa/api.php", with no user part, query or
// fragment.
bool validRankEndpoint(std::string_view url);
// Reads the page's "rankApi" setting; an unacceptable one counts as none.
void loadRankEndpoint(Game& g);

// Sends one request (POST with data, GET without) and remembers it until its
// answer comes back. False, and nothing sent, when no service is configured.
bool rankRequest(Game& g, RankAction action, const std::optional<nlohmann::json>& data,
                 uint32_t identityVersion = 0, std::string rowId = {});
// Stores the submission queue; when storage refuses, the queued rows' stored
// records make way (they stay in the page) and the queue is written again.
bool storeQueue(Game& g);
// Keeps the run record (base64) a queued row is to be sent with.
void keepQueuedRun(Game& g, const std::string& rowId, std::string record);
// The record a queued row goes with, "" when it has none.
std::string queuedRun(const Game& g, const std::string& rowId);
void dropQueuedRun(Game& g, const std::string& rowId);
// Asks the ranking service for the run record kept under this key (WATCH of a
// ranking row); the answer arrives in g.page.watch. False when none is configured.
bool requestRun(Game& g, const std::string& key);
// Registers the current callsign for the confirmation numbered v.
void identifyRank(Game& g, uint32_t v);
// An answer (status 0 for a failure) to the request with this id.
void rankAnswer(Game& g, int requestId, int status, const std::string& body);

// The country of a register answer: two capital letters, else "ZZ".
std::string answerCountry(const nlohmann::json& answer);

// Once per frame with the page clock: the periodic synchronisation when due.
void rankTimer(Game& g, double nowMs);
// The browser's online and offline events.
void rankOnlineEvent(Game& g);
void rankOfflineEvent(Game& g);

}  // namespace game
