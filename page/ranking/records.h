// The stored records of the ranking: four JSON texts in the browser's local
// storage, their validation where they enter, the table's order, row ids and
// the country cell.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/ranking_types.h"

namespace game {

inline constexpr char SCORE_KEY[] = "vorlixa.scores.v2";    // the local table
inline constexpr char CALL_KEY[] = "vorlixa.commander.v1";  // the commander record
inline constexpr char QUEUE_KEY[] = "vorlixa.pending.v1";   // rows waiting for submission
inline constexpr char REMOTE_KEY[] = "vorlixa.global.v1";   // the last global leaderboard
inline constexpr std::size_t TABLE_ROWS = 100;
inline constexpr std::size_t QUEUE_ROWS = 100;  // the submission queue's limit

// JSON text read as the browser's JSON.parse reads it: a number beyond the
// double range is ±Infinity rather than a failure of the whole text. A
// discarded value when the text is not JSON.
nlohmann::json parseLikeBrowser(const std::string& text);
// The parsed JSON under key; fallback when it is missing, holds null, cannot
// be parsed or storage is unavailable.
nlohmann::json loadLocal(const char* key, nlohmann::json fallback);
// Stores value as JSON text; false when storage refuses it (full, disabled).
bool storeLocal(const char* key, const nlohmann::json& value);

// The score rows of a parsed list: only objects with a valid callsign as name
// and numbers for score, start and level; none when it is not a list.
std::vector<ScoreRow> rowsFromJson(const nlohmann::json& list);
// rowsFromJson of what is stored under key.
std::vector<ScoreRow> rowsLocal(const char* key);
nlohmann::json rowsJson(const std::vector<ScoreRow>& rows);

// The table's order: higher score first, then higher level, then the earlier
// date (a row without a date after any dated one). A strict weak order.
bool scoreOrder(const ScoreRow& a, const ScoreRow& b);
// Sorts rows in table order (equal rows keep their order) and keeps the first 100.
void orderTable(std::vector<ScoreRow>& rows);

// Rows of both lists, each once: the stored ones in their order, then those of
// mine not among them. Rows are the same only when every field is, the id
// included.
std::vector<ScoreRow> mergeRows(const std::vector<ScoreRow>& stored,
                                const std::vector<ScoreRow>& mine);

// The submission queue as stored: rows without a proper id get one (so a
// submitted row leaves the queue alone) and only the newest 100 are kept.
// True when it changed anything.
bool tidyQueue(std::vector<ScoreRow>& queue);
// The five fields a row is submitted with: id, name, score, start, level.
nlohmann::json submissionJson(const ScoreRow& row);
// A server's key of a kept run record as a leaderboard row may carry it: 1 to
// 128 visible ASCII characters (it goes into a request's query, escaped).
bool validRunKey(std::string_view key);
// 32 lower-case hexadecimal digits, as rankId makes them.
bool validRowId(std::string_view id);

// A new row id: 16 random bytes from the browser's crypto as 32 lower-case hex digits.
std::string rankId();

// A country code as the ranking service sends it: two capital letters A–Z.
bool countryCode(std::string_view code);
// The country cell: the flag, the code and the English region name ("🇩🇪 DE ·
// Germany"); flag and code without the browser's region names; "Unknown"
// unless the code is two capital letters other than "ZZ".
std::string rankFlag(std::string_view code);

}  // namespace game
