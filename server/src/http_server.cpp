#include "http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

namespace rank {

using Clock = std::chrono::steady_clock;

namespace {

// One TCP connection, kept as the library's socket context.
struct ConnectionState {
  int fd = -1;
  bool reading = true;  // its request is not read whole yet
  bool cut = false;     // shut down at its deadline
  Clock::time_point deadline;
};

// An answer that a verifier gives later. The connection is suspended
// meanwhile; whoever sets the answer first resumes it: the verifier, the wait
// passing (the "queued" answer) or the server stopping.
struct Waiter {
  std::mutex mutex;
  MHD_Connection* connection = nullptr;
  bool suspended = false;
  std::optional<Response> answer;
  Response ifLate;
  Clock::time_point until;
};

// Sets the answer unless one is set, and resumes the connection if it waits.
void settle(Waiter& w, Response answer) {
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.answer) return;
  w.answer = std::move(answer);
  if (w.suspended) {
    w.suspended = false;
    MHD_resume_connection(w.connection);
  }
}

// A waiting score's answer when the server stops. Not "queued": the replays
// are about to be killed, and the page sends the row again after a failure.
Response stoppingAnswer(const Waiter& w) {
  Response r = w.ifLate;  // its headers (CORS among them)
  r.status = 503;
  r.body = R"({"error":"server stopping","ok":false})";
  return r;
}

// One request, kept as the library's per-request context.
struct Exchange {
  Request request;
  bool started = false;   // headers seen
  bool tooLarge = false;  // the body ran past its limit: it is dropped, 413 follows
  bool answering = false;
  std::size_t limit = MAX_BODY;  // of the body
  std::size_t reserved = 0;      // of the server's budget for large bodies
  std::shared_ptr<Waiter> waiter;
};

}  // namespace

struct HttpServer {
  HttpServer(const HttpLimits& l, Service& s) : limits(l), service(s) {}
  HttpLimits limits;
  Service& service;
  MHD_Daemon* daemon = nullptr;
  // The connections the watchdog looks at; entries leave before their socket
  // is closed, so it never shuts a socket down that has been reused.
  std::mutex mutex;
  std::condition_variable wake;
  std::unordered_set<ConnectionState*> connections;
  bool stopping = false;
  std::atomic<int> answering{0};
  std::thread watchdog;
  // Answers a verifier gives later, watched for their wait to pass.
  std::vector<std::shared_ptr<Waiter>> waiters;
  bool closing = false;  // stopping: no more waiters are kept
  // Bytes of large bodies (score records) declared by requests being read.
  std::size_t largeBodies = 0;
};

namespace {

std::string addressText(const sockaddr* addr) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (addr == nullptr) return {};
  if (addr->sa_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(addr);
    if (inet_ntop(AF_INET, &a->sin_addr, text.data(), text.size())) return text.data();
  } else if (addr->sa_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(addr);
    if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) {
      in_addr v4;
      std::memcpy(&v4, &a->sin6_addr.s6_addr[12], sizeof(v4));
      if (inet_ntop(AF_INET, &v4, text.data(), text.size())) return text.data();
    } else if (inet_ntop(AF_INET6, &a->sin6_addr, text.data(), text.size())) {
      return text.data();
    }
  }
  return {};
}

bool loopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1";
}

ConnectionState* stateOf(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<ConnectionState*>(info->socket_context) : nullptr;
}

// From now on the next request has the whole limit to arrive.
void restartDeadline(HttpServer& s, MHD_Connection* c, bool reading) {
  ConnectionState* state = stateOf(c);
  if (state == nullptr) return;
  std::lock_guard<std::mutex> lock(s.mutex);
  state->reading = reading;
  state->deadline = Clock::now() + s.limits.requestLimit;
}

void onConnection(void* cls, MHD_Connection* c, void** context,
                  MHD_ConnectionNotificationCode code) {
  auto& s = *static_cast<HttpServer*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* state = new ConnectionState;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    state->fd = info ? info->connect_fd : -1;
    state->deadline = Clock::now() + s.limits.requestLimit;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.connections.insert(state);
    *context = state;
  } else if (*context != nullptr) {
    auto* state = static_cast<ConnectionState*>(*context);
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.connections.erase(state);
    }
    delete state;
    *context = nullptr;
  }
}

// Called once the request line is in: the request gets its own full limit.
// The request's record is made in its first handler call, not here: the
// library reports a request complete only once the handler has seen it, so
// one made here for a request cut off in its headers would never be freed.
void* onRequestLine(void* cls, const char*, MHD_Connection* c) {
  restartDeadline(*static_cast<HttpServer*>(cls), c, true);
  return nullptr;
}

void onCompleted(void* cls, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
  auto& s = *static_cast<HttpServer*>(cls);
  auto* exchange = static_cast<Exchange*>(*context);
  if (exchange != nullptr && exchange->answering) s.answering.fetch_sub(1);
  if (exchange != nullptr && exchange->reserved > 0) {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.largeBodies -= exchange->reserved;
  }
  delete exchange;
  *context = nullptr;
  restartDeadline(s, c, true);
}

// Shuts down the sockets of requests still unread at their deadline; the
// library sees the connection end and cleans it up on its own thread.
void watch(HttpServer& s) {
  std::unique_lock<std::mutex> lock(s.mutex);
  while (!s.stopping) {
    s.wake.wait_for(lock, std::chrono::milliseconds(100));
    const auto now = Clock::now();
    for (ConnectionState* state : s.connections) {
      if (state->reading && !state->cut && state->deadline <= now && state->fd >= 0) {
        ::shutdown(state->fd, SHUT_RDWR);
        state->cut = true;
      }
    }
    // A verdict that takes longer than the wait: the answer says it is queued.
    // Settled without the server's lock: resuming takes the library's own.
    std::vector<std::shared_ptr<Waiter>> due;
    for (auto it = s.waiters.begin(); it != s.waiters.end();) {
      bool answered;
      {
        std::lock_guard<std::mutex> wait((*it)->mutex);
        answered = (*it)->answer.has_value();
      }
      if (!answered && (*it)->until > now) {
        ++it;
        continue;
      }
      if (!answered) due.push_back(*it);
      it = s.waiters.erase(it);
    }
    lock.unlock();
    for (const auto& w : due) settle(*w, w->ifLate);
    lock.lock();
  }
}

MHD_Result addValue(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* into = static_cast<std::multimap<std::string, std::string, NameLess>*>(cls);
  into->emplace(key ? key : "", value ? value : "");
  return MHD_YES;
}

MHD_Result addParam(void* cls, MHD_ValueKind, const char* key, const char* value) {
  static_cast<std::multimap<std::string, std::string>*>(cls)->emplace(key ? key : "",
                                                                      value ? value : "");
  return MHD_YES;
}

MHD_Result send(MHD_Connection* c, const Response& answer) {
  MHD_Response* r = MHD_create_response_from_buffer(
      answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  if (r == nullptr) return MHD_NO;
  for (const auto& [name, value] : answer.headers)
    MHD_add_response_header(r, name.c_str(), value.c_str());
  const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(answer.status), r);
  MHD_destroy_response(r);
  return queued;
}

void readHead(HttpServer& s, MHD_Connection* c, const char* url, const char* method, Request& req) {
  req.method = method;
  req.path = url;
  MHD_get_connection_values(c, MHD_HEADER_KIND, addValue, &req.headers);
  MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, addParam, &req.params);
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  req.remoteAddr = addressText(info ? info->client_addr : nullptr);
  if (s.limits.behindProxy && loopback(req.remoteAddr) && req.headers.count("X-Real-IP") == 1)
    req.remoteAddr = req.headers.find("X-Real-IP")->second;
}

// The declared body length; nothing when there is none (anything but digits
// the library refuses itself), SIZE_MAX when it is beyond reason.
std::optional<std::size_t> declaredLength(const Request& req) {
  const auto it = req.headers.find("Content-Length");
  if (it == req.headers.end()) return std::nullopt;
  const std::string& text = it->second;
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char ch) { return ch >= '0' && ch <= '9'; });
  if (!digits) return std::nullopt;
  return text.size() > 9 ? SIZE_MAX : std::stoul(text);
}

// Large bodies (a score's record) may be read by so many requests at once.
constexpr std::size_t LARGE_BODY_BUDGET = 64u << 20;
// A large body gets this much more time to arrive per byte: a slow line
// still delivers a long run's record.
constexpr std::size_t LARGE_BODY_BYTES_PER_SECOND = 64 * 1024;

// Two lengths, or a length beside a transfer coding: where such a request
// ends depends on who reads it, so it is refused rather than guessed.
bool unclearLength(const Request& req) {
  const std::size_t lengths = req.headers.count("Content-Length");
  return lengths > 1 || (lengths == 1 && req.headers.count("Transfer-Encoding") > 0);
}

MHD_Result onRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                     const char* upload, size_t* uploadSize, void** context) {
  auto& s = *static_cast<HttpServer*>(cls);
  auto* exchange = static_cast<Exchange*>(*context);
  if (exchange == nullptr) *context = exchange = new Exchange;
  Request& req = exchange->request;
  if (!exchange->started) {
    exchange->started = true;
    readHead(s, c, url, method, req);
    const char* refused = nullptr;
    int status = 400;
    const std::optional<std::size_t> length = declaredLength(req);
    // Only a declared length may pass the small cap: what a chunked body
    // would hold cannot be budgeted before it comes.
    if (length) exchange->limit = bodyLimit(req);
    if (req.headers.size() > s.limits.maxHeaders) {
      refused = "too many headers";
      status = 431;
    } else if (unclearLength(req)) {
      refused = "request refused";
    } else if (length && *length > exchange->limit) {
      refused = "body too large";
      status = 413;
    } else if (length && *length > MAX_BODY) {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.largeBodies + *length > LARGE_BODY_BUDGET) {
        refused = "server busy";
        status = 503;
      } else {
        s.largeBodies += exchange->reserved = *length;
        if (ConnectionState* state = stateOf(c))
          state->deadline += std::chrono::seconds(*length / LARGE_BODY_BYTES_PER_SECOND);
      }
    }
    if (refused != nullptr) {
      // Answered before the body is read, so the connection closes after it.
      restartDeadline(s, c, false);
      return send(c, refusal(s.service, req, status, refused));
    }
    return MHD_YES;  // the body, if any, comes in the next calls
  }
  if (*uploadSize > 0) {
    if (req.body.size() + *uploadSize > exchange->limit) {
      exchange->tooLarge = true;
      req.body.clear();
    } else if (!exchange->tooLarge) {
      req.body.append(upload, *uploadSize);
    }
    *uploadSize = 0;
    return MHD_YES;
  }
  if (exchange->waiter) {
    // Resumed: the verdict, or the word that it is queued, is in.
    std::optional<Response> ready;
    {
      std::lock_guard<std::mutex> lock(exchange->waiter->mutex);
      ready = exchange->waiter->answer;
    }
    return ready ? send(c, *ready) : MHD_YES;
  }
  {
    ConnectionState* state = stateOf(c);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (state != nullptr && state->cut) return MHD_NO;
    if (state != nullptr) state->reading = false;
  }
  exchange->answering = true;
  s.answering.fetch_add(1);
  if (exchange->tooLarge) return send(c, refusal(s.service, req, 413, "body too large"));
  auto waiter = std::make_shared<Waiter>();
  waiter->connection = c;
  Reply reply =
      answer(s.service, req, [waiter](Response later) { settle(*waiter, std::move(later)); });
  if (!reply.deferred) return send(c, reply.response);
  exchange->waiter = waiter;
  std::optional<Response> ready;
  {
    std::lock_guard<std::mutex> lock(waiter->mutex);
    ready = waiter->answer;  // the verdict came at once
    if (!ready) {
      waiter->ifLate = std::move(reply.response);
      waiter->until = Clock::now() + s.service.verification.wait;
      waiter->suspended = true;
      MHD_suspend_connection(c);
    }
  }
  if (ready) return send(c, *ready);
  std::unique_lock<std::mutex> lock(s.mutex);
  if (!s.closing) {
    s.waiters.push_back(waiter);
    return MHD_YES;
  }
  lock.unlock();
  settle(*waiter, stoppingAnswer(*waiter));
  return MHD_YES;
}

void destroy(HttpServer* s) {
  if (s->daemon != nullptr) stopHttpServer(*s, std::chrono::milliseconds(0));
  delete s;
}

}  // namespace

int listenOn(const std::string& address, int port, int backlog, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int e = getaddrinfo(address.c_str(), service.c_str(), &hints, &found); e != 0) {
    error = gai_strerror(e);
    return -1;
  }
  int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  int yes = 1;
  // SO_REUSEADDR only: SO_REUSEPORT would let a second server bind the same
  // port silently and share its connections.
  if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) != 0 ||
      ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
    error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  return fd;
}

int boundPort(int fd) {
  sockaddr_storage addr{};
  socklen_t length = sizeof(addr);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return -1;
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
}

std::unique_ptr<HttpServer, void (*)(HttpServer*)> startHttpServer(int listenFd,
                                                                   const HttpLimits& limits,
                                                                   Service& service,
                                                                   std::string& error) {
  std::unique_ptr<HttpServer, void (*)(HttpServer*)> s(new HttpServer(limits, service), destroy);
  const unsigned flags =
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME;
  s->daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, onRequest, s.get(),               //
                               MHD_OPTION_LISTEN_SOCKET, listenFd,                           //
                               MHD_OPTION_THREAD_POOL_SIZE, limits.workers,                  //
                               MHD_OPTION_CONNECTION_LIMIT, limits.maxConnections,           //
                               MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.perAddress,        //
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connectionMemory,  //
                               MHD_OPTION_CONNECTION_TIMEOUT, limits.idleSeconds,            //
                               MHD_OPTION_NOTIFY_CONNECTION, onConnection, s.get(),          //
                               MHD_OPTION_URI_LOG_CALLBACK, onRequestLine, s.get(),          //
                               MHD_OPTION_NOTIFY_COMPLETED, onCompleted, s.get(),            //
                               MHD_OPTION_END);
  if (s->daemon == nullptr) {
    error = "the HTTP library did not start";
    return {nullptr, destroy};
  }
  s->watchdog = std::thread(watch, std::ref(*s));
  return s;
}

void stopHttpServer(HttpServer& s, std::chrono::milliseconds grace) {
  if (s.daemon == nullptr) return;
  const MHD_socket listening = MHD_quiesce_daemon(s.daemon);
  if (listening != MHD_INVALID_SOCKET) ::close(listening);
  // Scores still waiting for a verdict are answered now: the library cannot
  // stop with connections suspended.
  std::vector<std::shared_ptr<Waiter>> waiting;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.closing = true;
    waiting.swap(s.waiters);
  }
  for (const auto& w : waiting) settle(*w, stoppingAnswer(*w));
  const auto until = Clock::now() + grace;
  while (s.answering.load() > 0 && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  MHD_stop_daemon(s.daemon);
  s.daemon = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stopping = true;
  }
  s.wake.notify_all();
  if (s.watchdog.joinable()) s.watchdog.join();
}

}  // namespace rank
