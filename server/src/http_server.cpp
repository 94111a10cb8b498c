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
#include <mutex>
#include <thread>
#include <unordered_set>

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

// One request, kept as the library's per-request context.
struct Exchange {
  Request request;
  bool started = false;   // headers seen
  bool tooLarge = false;  // the body ran past MAX_BODY: it is dropped, 413 follows
  bool answering = false;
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

// A declared length over the cap is refused before a byte of the body is read.
bool declaresTooMuch(const Request& req) {
  const auto it = req.headers.find("Content-Length");
  if (it == req.headers.end()) return false;
  const std::string& text = it->second;
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char ch) { return ch >= '0' && ch <= '9'; });
  // Anything but digits the library refuses itself.
  return digits && (text.size() > 9 || std::stoul(text) > MAX_BODY);
}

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
    if (req.headers.size() > s.limits.maxHeaders) {
      refused = "too many headers";
      status = 431;
    } else if (unclearLength(req)) {
      refused = "request refused";
    } else if (declaresTooMuch(req)) {
      refused = "body too large";
      status = 413;
    }
    if (refused != nullptr) {
      // Answered before the body is read, so the connection closes after it.
      restartDeadline(s, c, false);
      return send(c, refusal(s.service, req, status, refused));
    }
    return MHD_YES;  // the body, if any, comes in the next calls
  }
  if (*uploadSize > 0) {
    if (req.body.size() + *uploadSize > MAX_BODY) {
      exchange->tooLarge = true;
      req.body.clear();
    } else if (!exchange->tooLarge) {
      req.body.append(upload, *uploadSize);
    }
    *uploadSize = 0;
    return MHD_YES;
  }
  {
    ConnectionState* state = stateOf(c);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (state != nullptr && state->cut) return MHD_NO;
    if (state != nullptr) state->reading = false;
  }
  exchange->answering = true;
  s.answering.fetch_add(1);
  return send(c, exchange->tooLarge ? refusal(s.service, req, 413, "body too large")
                                    : answer(s.service, req));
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
  const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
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
