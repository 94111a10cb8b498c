#include "ranking/rank_net.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/host.h"
#include "frontend/commander_gate.h"
#include "game/game.h"
#include "ranking/ranking.h"
#include "ranking/records.h"

namespace game {

using nlohmann::json;

namespace {
constexpr std::string_view API_PATH = "/vorlixa/api.php";

const char* actionName(RankAction a) {
  switch (a) {
    case RankAction::Register:
      return "register";
    case RankAction::Score:
      return "score";
    case RankAction::Run:
      return "run";
    case RankAction::Leaderboard:
      break;
  }
  return "leaderboard";
}

bool loopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 written as four decimal parts: three more after "127.".
  if (host.substr(0, 4) != "127.") return false;
  int parts = 1, digits = 0;
  for (char c : host.substr(4)) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 3) {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 3 && digits > 0;
}

// The answer as the protocol counts it: a success status and an object whose
// ok is exactly true. Anything else is nullopt.
std::optional<json> successfulAnswer(int status, const std::string& body) {
  if (status < 200 || status > 299) return std::nullopt;
  json answer = json::parse(body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return std::nullopt;
  const auto ok = answer.find("ok");
  if (ok == answer.end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;
  return answer;
}

// The server will never take this row: resending it would hold back every row
// behind it. Time-outs and rate limits are worth another try.
bool refusedForGood(int status) {
  return status >= 400 && status <= 499 && status != 408 && status != 429;
}

std::string runKeyOf(const std::string& rowId) {
  return RUN_KEY_PREFIX + rowId;
}

void removeQueued(Game& g, const std::string& rowId) {
  auto& pending = g.page.ranking.pending;
  pending.erase(std::remove_if(pending.begin(), pending.end(),
                               [&](const ScoreRow& row) { return row.id == rowId; }),
                pending.end());
  dropQueuedRun(g, rowId);
  storeQueue(g);
}

// A server's key in a query: unreserved characters as they are, the rest escaped.
std::string queryEscaped(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += HEX[u >> 4];
      out += HEX[u & 15];
    }
  }
  return out;
}

bool sendRequest(Game& g, RankRequest request, const std::optional<json>& data,
                 const std::string& query = {}, int maxBody = RANK_MAX_BODY) {
  Ranking& r = g.page.ranking;
  if (r.endpoint.empty()) return false;
  request.id = r.nextRequestId++;
  const std::string url = r.endpoint + "?action=" + actionName(request.action) + query;
  const std::string body =
      data ? data->dump(-1, ' ', false, json::error_handler_t::replace) : std::string();
  r.inFlight.push_back(request);
  host::fetchStart(request.id, data ? "POST" : "GET", url.c_str(), body.c_str(), RANK_TIMEOUT_MS,
                   maxBody);
  return true;
}

void syncEnd(Game& g);

void syncFailed(Game& g) {
  rankStatus(g, RankState::Offline);
  syncEnd(g);
}

// The next request of a running synchronisation: the queue's head while the
// queue may drain, else the leaderboard.
void syncNext(Game& g) {
  const Ranking& r = g.page.ranking;
  bool sent;
  if (!r.pending.empty() && r.rankOnline && validCall(r.callsign)) {
    const ScoreRow& head = r.pending.front();
    RankRequest request;
    request.action = RankAction::Score;
    request.rowId = head.id;
    json body = submissionJson(head);
    // An older server refuses the longer body (or drops the connection over it).
    std::string run = r.serverRuns == RunSupport::Refuses ? "" : queuedRun(g, head.id);
    if (!run.empty()) {
      body["run"] = std::move(run);
      request.withRun = true;
    }
    sent = sendRequest(g, request, body);
  } else {
    sent = rankRequest(g, RankAction::Leaderboard, std::nullopt);
  }
  if (!sent) syncFailed(g);
}

void syncEnd(Game& g) {
  Ranking& r = g.page.ranking;
  r.syncBusy = false;
  renderRanking(g);
  // Rows recorded while the exchange was under way go out now.
  if (r.rankOnline && validCall(r.callsign) && r.rankState == RankState::GlobalOnline &&
      !r.pending.empty())
    syncRanking(g);
}

void leaderboardAnswered(Game& g, const json& answer) {
  Ranking& r = g.page.ranking;
  const auto rows = answer.find("rows");
  r.globalScores = rows != answer.end() ? rowsFromJson(*rows) : std::vector<ScoreRow>{};
  if (rows != answer.end() && rows->is_array() && !rows->empty() && rows->front().is_object())
    r.serverRuns = rows->front().contains("verified") ? RunSupport::Takes : RunSupport::Refuses;
  orderTable(r.globalScores);  // sorted before the cut, whatever order the server sent
  storeLocal(REMOTE_KEY, rowsJson(r.globalScores));  // a refused write only loses the cache
  rankStatus(g, RankState::GlobalOnline);
  syncEnd(g);
}

void scoreAnswered(Game& g, const RankRequest& request, int status, bool ok) {
  // A record this server will not take (422: another core build, say) must
  // not cost the row: it goes once more without it, to be ranked unverified.
  // So does a row an older server found too big (413) only for its record.
  // With no answer at all from a server not known to take records, the
  // record may be what it dropped the connection over: the row goes bare at once.
  const bool bareAgain = status == 422 || status == 413 ||
                         (status == 0 && g.page.ranking.serverRuns != RunSupport::Takes);
  if (!ok && bareAgain && request.withRun) {
    dropQueuedRun(g, request.rowId);
    syncNext(g);
  } else if (ok || refusedForGood(status)) {
    removeQueued(g, request.rowId);
    syncNext(g);
  } else {
    syncFailed(g);
  }
}

// The record of a ranking row to watch: handed to the watch as bytes, or a
// short word in the table's status line when it did not come.
void runAnswered(Game& g, const RankRequest& request, const std::optional<json>& answer) {
  Watch& w = g.page.watch;
  if (w.fetchingRun != request.runKey) return;  // asked for another since
  w.fetchingRun.clear();
  const json* run = nullptr;
  if (answer)
    if (const auto it = answer->find("run"); it != answer->end() && it->is_string()) run = &*it;
  Bytes bytes;
  if (!run || !base64Decode(run->get_ref<const std::string&>(), &bytes) || bytes.empty()) {
    g.page.ranking.notice = "RUN NOT AVAILABLE";
    rankStatus(g, g.page.ranking.rankState);
    return;
  }
  w.arrived = std::move(bytes);
}

void registerAnswered(Game& g, const RankRequest& request, const json& answer) {
  Ranking& r = g.page.ranking;
  if (request.identityVersion != r.identityVersion || !r.rankOnline) return;  // a newer choice
  r.rankCountry = answerCountry(answer);
  std::string badge = "CALLSIGN: " + r.callsign;
  if (r.rankCountry != "ZZ") badge += " · " + r.rankCountry;
  setText(g.page.dom, "commanderBadge", badge);
}
}  // namespace

bool validRankEndpoint(std::string_view url) {
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '?' || c == '#' || c == '@' ||
        c == '\\')
      return false;
  bool secure;
  if (url.substr(0, 8) == "https://") {
    secure = true;
    url.remove_prefix(8);
  } else if (url.substr(0, 7) == "http://") {
    secure = false;
    url.remove_prefix(7);
  } else {
    return false;
  }
  const std::size_t slash = url.find('/');
  if (slash == std::string_view::npos || slash == 0) return false;
  const std::string_view authority = url.substr(0, slash), path = url.substr(slash);
  if (path.size() < API_PATH.size() || path.substr(path.size() - API_PATH.size()) != API_PATH)
    return false;
  // The host without its port; a bracketed IPv6 address keeps its brackets.
  std::string_view host = authority;
  if (host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    host = host.substr(0, close + 1);
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  if (host.empty()) return false;
  return secure || loopbackHost(host);
}

void loadRankEndpoint(Game& g) {
  std::string url;
  Ranking& r = g.page.ranking;
  r.endpoint.clear();
  if (host::pageSettingGet("rankApi", &url) && validRankEndpoint(url)) r.endpoint = url;
}

bool rankRequest(Game& g, RankAction action, const std::optional<json>& data,
                 uint32_t identityVersion, std::string rowId) {
  RankRequest request;
  request.action = action;
  request.identityVersion = identityVersion;
  request.rowId = std::move(rowId);
  return sendRequest(g, request, data);
}

bool storeQueue(Game& g) {
  Ranking& r = g.page.ranking;
  const json rows = rowsJson(r.pending);
  if (storeLocal(QUEUE_KEY, rows)) return true;
  for (const ScoreRow& row : r.pending) host::storageSet(runKeyOf(row.id).c_str(), "");
  if (storeLocal(QUEUE_KEY, rows)) return true;
  r.storageRefused = true;
  return false;
}

void keepQueuedRun(Game& g, const std::string& rowId, std::string record) {
  // A refused write keeps it for this page only.
  host::storageSet(runKeyOf(rowId).c_str(), record);
  g.page.ranking.queuedRuns[rowId] = std::move(record);
}

std::string queuedRun(const Game& g, const std::string& rowId) {
  const auto& runs = g.page.ranking.queuedRuns;
  if (const auto it = runs.find(rowId); it != runs.end()) return it->second;
  std::string stored;
  if (!host::storageGet(runKeyOf(rowId).c_str(), &stored)) return {};
  Bytes bytes;
  // Only what a page stores here: base64 of a record within the cap.
  if (stored.size() > (MAX_RUN_BYTES + 2) / 3 * 4 || !base64Decode(stored, &bytes)) return {};
  return stored;
}

void dropQueuedRun(Game& g, const std::string& rowId) {
  g.page.ranking.queuedRuns.erase(rowId);
  host::storageSet(runKeyOf(rowId).c_str(), "");
}

bool requestRun(Game& g, const std::string& key) {
  if (!validRunKey(key)) return false;
  RankRequest request;
  request.action = RankAction::Run;
  request.runKey = key;
  if (!sendRequest(g, request, std::nullopt, "&run=" + queryEscaped(key), RANK_MAX_RUN_BODY))
    return false;
  g.page.watch.fetchingRun = key;
  return true;
}

void identifyRank(Game& g, uint32_t v) {
  const Ranking& r = g.page.ranking;
  rankRequest(g, RankAction::Register, json{{"name", r.callsign}, {"version", RANK_VERSION}}, v);
}

std::string answerCountry(const json& answer) {
  const auto country = answer.find("country");
  if (country == answer.end() || !country->is_string()) return "ZZ";
  const std::string code = country->get<std::string>();
  return countryCode(code) ? code : "ZZ";
}

void syncRanking(Game& g) {
  Ranking& r = g.page.ranking;
  if (r.syncBusy) return;  // the running one covers this call
  r.syncBusy = true;
  syncNext(g);
}

void rankAnswer(Game& g, int requestId, int status, const std::string& body) {
  auto& inFlight = g.page.ranking.inFlight;
  const auto it = std::find_if(inFlight.begin(), inFlight.end(),
                               [&](const RankRequest& q) { return q.id == requestId; });
  if (it == inFlight.end()) return;
  const RankRequest request = *it;
  inFlight.erase(it);
  const std::optional<json> answer = successfulAnswer(status, body);
  switch (request.action) {
    case RankAction::Register:
      if (answer) registerAnswered(g, request, *answer);
      break;
    case RankAction::Score:
      scoreAnswered(g, request, status, answer.has_value());
      break;
    case RankAction::Leaderboard:
      if (answer)
        leaderboardAnswered(g, *answer);
      else
        syncFailed(g);
      break;
    case RankAction::Run:
      runAnswered(g, request, answer);
      break;
  }
}

void rankTimer(Game& g, double nowMs) {
  Ranking& r = g.page.ranking;
  if (!std::isfinite(nowMs)) return;
  if (r.timerDue < 0) r.timerDue = nowMs + RANK_TIMER_MS;
  if (nowMs < r.timerDue) return;
  r.timerDue = nowMs + RANK_TIMER_MS;
  if (g.page.gate.open) return;
  const bool drain = r.rankOnline && !r.pending.empty();
  const bool retry =
      g.page.mode == Mode::Demo && r.rankState != RankState::GlobalOnline && host::browserOnline();
  if (drain || retry) syncRanking(g);
}

void rankOnlineEvent(Game& g) {
  syncRanking(g);
}

void rankOfflineEvent(Game& g) {
  rankStatus(g, RankState::Offline);
  renderRanking(g);
}

}  // namespace game
