#include "ranking/records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/host.h"
#include "frontend/commander_gate.h"

namespace game {

using nlohmann::json;

namespace {
// The browser's JSON.parse reads a number beyond the double range as
// ±Infinity, where the library refuses the whole text. To read stored text as
// the page always has, such numbers are found first (outside strings, by their
// place among all numbers), handed to the library as 0, and put back as
// ±Infinity while the tree is built; the row filters then drop just the rows
// that hold one.
struct HugeNumber {
  std::size_t place = 0;  // among the text's numbers, from 0
  bool negative = false;
};

std::string tameHugeNumbers(const std::string& text, std::vector<HugeNumber>& huge) {
  std::string out;
  out.reserve(text.size());
  std::size_t place = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out.push_back(c);
      if (c == '\\' && i + 1 < text.size()) {
        out.push_back(text[++i]);
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    if (c != '-' && (c < '0' || c > '9')) {
      out.push_back(c);
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) && text[end] != '\0')
      ++end;
    const std::string token = text.substr(i, end - i);
    if (std::isinf(std::strtod(token.c_str(), nullptr))) {
      huge.push_back({place, c == '-'});
      out.push_back('0');
    } else {
      out += token;
    }
    ++place;
    i = end - 1;
  }
  return out;
}

// Builds the tree as the library does, with the huge numbers put back.
class BrowserNumbers : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  BrowserNumbers(json& tree, const std::vector<HugeNumber>& huge)
      : json_sax_dom_parser(tree, false), huge_(huge) {}
  bool number_integer(json::number_integer_t v) {
    return putBack() || json_sax_dom_parser::number_integer(v);
  }
  bool number_unsigned(json::number_unsigned_t v) {
    return putBack() || json_sax_dom_parser::number_unsigned(v);
  }
  bool number_float(json::number_float_t v, const std::string& text) {
    return putBack() || json_sax_dom_parser::number_float(v, text);
  }

 private:
  // True when this number was a huge one, stored now as ±Infinity.
  bool putBack() {
    const std::size_t place = next_++;
    while (at_ < huge_.size() && huge_[at_].place < place) ++at_;
    if (at_ == huge_.size() || huge_[at_].place != place) return false;
    const double inf = std::numeric_limits<double>::infinity();
    return json_sax_dom_parser::number_float(huge_[at_].negative ? -inf : inf, "");
  }
  const std::vector<HugeNumber>& huge_;
  std::size_t next_ = 0, at_ = 0;
};
}  // namespace

json parseLikeBrowser(const std::string& text) {
  std::vector<HugeNumber> huge;
  const std::string tame = tameHugeNumbers(text, huge);
  json value;
  BrowserNumbers sax(value, huge);
  if (!json::sax_parse(tame, &sax) || sax.is_errored()) return json(json::value_t::discarded);
  return value;
}

json loadLocal(const char* key, json fallback) {
  std::string text;
  if (!host::storageGet(key, &text)) return fallback;
  json value = parseLikeBrowser(text);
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
  // Written only when set, so rows without them read as they always have.
  if (r.verified) j["verified"] = true;
  if (!r.run.empty()) j["run"] = r.run;
  return j;
}

double dateKey(const ScoreRow& r) {
  return r.date ? *r.date : std::numeric_limits<double>::infinity();
}

// Every field, id included: two rows that share an id but differ in anything
// else are two rows (a copied id, an edited table), and the merge keeps both.
std::string rowKey(const ScoreRow& r) {
  return rowJson(r).dump(-1, ' ', false, json::error_handler_t::replace);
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
    const auto verified = entry.find("verified");
    r.verified = verified != entry.end() && verified->is_boolean() && verified->get<bool>();
    if (std::string run = textOr(entry, "run"); validRunKey(run)) r.run = std::move(run);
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

bool validRunKey(std::string_view key) {
  return !key.empty() && key.size() <= 128 &&
         std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 0x7f; });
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

bool countryCode(std::string_view code) {
  return code.size() == 2 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string rankFlag(std::string_view code) {
  if (!countryCode(code) || code == "ZZ") return "Unknown";
  const std::string text(code);
  std::string cell = regionalIndicator(code[0]) + regionalIndicator(code[1]) + " " + text;
  std::string region;
  if (host::regionNameGet(text.c_str(), &region)) cell += " · " + region;
  return cell;
}

}  // namespace game
