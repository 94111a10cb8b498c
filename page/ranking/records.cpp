#include "ranking/records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "base/host.h"
#include "frontend/commander_gate.h"

namespace game {

using nlohmann::json;

json loadLocal(const char* key, json fallback) {
  std::string text;
  if (!host::storageGet(key, &text)) return fallback;
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded() || value.is_null()) return fallback;
  return value;
}

bool storeLocal(const char* key, const json& value) {
  // Invalid UTF-8 in a text is replaced rather than failing the whole record.
  return host::storageSet(key, value.dump(-1, ' ', false, json::error_handler_t::replace));
}

namespace {
bool finiteNumber(const json& v) {
  return v.is_number() && std::isfinite(v.get<double>());
}

std::string textOr(const json& entry, const char* field) {
  const auto it = entry.find(field);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Whole numbers are written as integers, so the stored text reads as the page
// has always written it ("1200", not "1200.0").
json numberJson(double v) {
  constexpr double EXACT = 9007199254740992.0;  // 2^53
  if (v == std::trunc(v) && std::fabs(v) <= EXACT) return static_cast<int64_t>(v);
  return v;
}

json rowJson(const ScoreRow& r) {
  json j = json::object();
  if (!r.id.empty()) j["id"] = r.id;
  j["name"] = r.name;
  j["score"] = numberJson(r.score);
  j["start"] = numberJson(r.start);
  j["level"] = numberJson(r.level);
  if (r.date) j["date"] = numberJson(*r.date);
  if (!r.country.empty()) j["country"] = r.country;
  return j;
}

double dateKey(const ScoreRow& r) {
  return r.date ? *r.date : std::numeric_limits<double>::infinity();
}

std::string rowKey(const ScoreRow& r) {
  return r.id.empty() ? rowJson(r).dump(-1, ' ', false, json::error_handler_t::replace)
                      : "id:" + r.id;
}

// U+1F1E6 REGIONAL INDICATOR SYMBOL LETTER A onwards, as UTF-8.
std::string regionalIndicator(char letter) {
  const uint32_t cp = 0x1F1E6u + static_cast<uint32_t>(letter - 'A');
  std::string out;
  out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
  out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  return out;
}
}  // namespace

std::vector<ScoreRow> rowsFromJson(const json& list) {
  std::vector<ScoreRow> rows;
  if (!list.is_array()) return rows;
  for (const json& entry : list) {
    if (!entry.is_object()) continue;
    const auto name = entry.find("name");
    if (name == entry.end() || !name->is_string() || !validCall(name->get<std::string>())) continue;
    const auto score = entry.find("score"), start = entry.find("start"),
               level = entry.find("level");
    if (score == entry.end() || start == entry.end() || level == entry.end()) continue;
    if (!finiteNumber(*score) || !finiteNumber(*start) || !finiteNumber(*level)) continue;
    ScoreRow r;
    r.id = textOr(entry, "id");
    r.name = name->get<std::string>();
    r.score = score->get<double>();
    r.start = start->get<double>();
    r.level = level->get<double>();
    if (const auto date = entry.find("date"); date != entry.end() && finiteNumber(*date))
      r.date = date->get<double>();
    r.country = textOr(entry, "country");
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<ScoreRow> rowsLocal(const char* key) {
  return rowsFromJson(loadLocal(key, json::array()));
}

json rowsJson(const std::vector<ScoreRow>& rows) {
  json list = json::array();
  for (const ScoreRow& r : rows) list.push_back(rowJson(r));
  return list;
}

bool scoreOrder(const ScoreRow& a, const ScoreRow& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.level != b.level) return a.level > b.level;
  return dateKey(a) < dateKey(b);
}

void orderTable(std::vector<ScoreRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), scoreOrder);
  if (rows.size() > TABLE_ROWS) rows.resize(TABLE_ROWS);
}

std::vector<ScoreRow> mergeRows(const std::vector<ScoreRow>& stored,
                                const std::vector<ScoreRow>& mine) {
  std::vector<ScoreRow> merged;
  std::unordered_set<std::string> seen;
  for (const auto* list : {&stored, &mine})
    for (const ScoreRow& r : *list)
      if (seen.insert(rowKey(r)).second) merged.push_back(r);
  return merged;
}

bool validRowId(std::string_view id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool tidyQueue(std::vector<ScoreRow>& queue) {
  bool changed = false;
  for (ScoreRow& r : queue) {
    if (validRowId(r.id)) continue;
    r.id = rankId();
    changed = true;
  }
  if (queue.size() > QUEUE_ROWS) {
    queue.erase(queue.begin(), queue.end() - QUEUE_ROWS);
    changed = true;
  }
  return changed;
}

json submissionJson(const ScoreRow& row) {
  return {{"id", row.id},
          {"name", row.name},
          {"score", numberJson(row.score)},
          {"start", numberJson(row.start)},
          {"level", numberJson(row.level)}};
}

std::string rankId() {
  uint8_t bytes[16] = {};
  host::cryptoRandom(bytes, sizeof bytes);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string id;
  for (uint8_t b : bytes) {
    id.push_back(HEX[b >> 4]);
    id.push_back(HEX[b & 15]);
  }
  return id;
}

std::string rankFlag(std::string_view code) {
  const bool twoCapitals = code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
                             return c >= 'A' && c <= 'Z';
                           });
  if (!twoCapitals || code == "ZZ") return "Unknown";
  const std::string text(code);
  std::string cell = regionalIndicator(code[0]) + regionalIndicator(code[1]) + " " + text;
  std::string region;
  if (host::regionNameGet(text.c_str(), &region)) cell += " · " + region;
  return cell;
}

}  // namespace game
