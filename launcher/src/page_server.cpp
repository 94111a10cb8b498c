#include "page_server.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#if defined(_WIN32)
#include "windows_text.h"
#else
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// HeaderLimitedServer below replaces the library's per-connection loop, which is not part of its
// stable interface and changes between releases. It was written for the 0.11 series (Debian 12's);
// another version has to be checked against it before the launcher is built with it.
#if !defined(CPPHTTPLIB_VERSION)
#error "httplib.h does not define CPPHTTPLIB_VERSION; the launcher needs cpp-httplib 0.11.x"
#endif
static_assert(std::string_view(CPPHTTPLIB_VERSION).substr(0, 5) == "0.11.",
              "the page server is written for cpp-httplib 0.11.x (see HeaderLimitedServer)");

namespace vorlixa {
namespace {

using Clock = std::chrono::steady_clock;

// Body reads and response writes give up after this long without progress, so a stalled peer
// can't hold a worker thread forever.
constexpr std::chrono::seconds kInactivityLimit{5};
// A request body is never used: the library refuses a declared length above this (413), and no
// more than this is read of a body of any other kind (chunked, or up to the end of the stream).
constexpr std::size_t kLargestAcceptedBody = 64 * 1024;
// Requests on one connection, and how long an idle connection waits for the next one.
constexpr std::size_t kKeepAliveMaxCount = 5;
constexpr std::chrono::seconds kKeepAliveTimeout{5};
// How often an idle keep-alive connection checks whether the server is shutting down.
constexpr std::chrono::milliseconds kIdlePoll{10};

// Plain socket calls for what this file does itself; the library keeps its own helpers private.
#if defined(_WIN32)
int lastSocketError() {
  return WSAGetLastError();
}

std::string socketErrorText(int code) {
  return systemMessage(static_cast<unsigned long>(code));
}

int pollSocket(socket_t sock, short events, int timeoutMs) {
  WSAPOLLFD entry{sock, events, 0};
  return WSAPoll(&entry, 1, timeoutMs);
}

ssize_t sendSome(socket_t sock, const char* data, size_t size) {
  return ::send(sock, data, static_cast<int>(std::min<size_t>(size, INT_MAX)), 0);
}

ssize_t receiveSome(socket_t sock, char* data, size_t size) {
  return ::recv(sock, data, static_cast<int>(std::min<size_t>(size, INT_MAX)), 0);
}

void closeSocket(socket_t sock) {
  ::shutdown(sock, SD_BOTH);
  ::closesocket(sock);
}
#else
int lastSocketError() {
  return errno;
}

std::string socketErrorText(int code) {
  return std::strerror(code);
}

int pollSocket(socket_t sock, short events, int timeoutMs) {
  pollfd entry{sock, events, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready;
}

ssize_t sendSome(socket_t sock, const char* data, size_t size) {
  // A peer that has gone must not end the launcher with SIGPIPE.
  return ::send(sock, data, size, MSG_NOSIGNAL);
}

ssize_t receiveSome(socket_t sock, char* data, size_t size) {
  return ::recv(sock, data, size, 0);
}

void closeSocket(socket_t sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}
#endif

std::string listenError(const std::string& address, int port, const char* step, int code) {
  return "listen tcp4 " + address + ":" + std::to_string(port) + ": " + step + ": " +
         socketErrorText(code);
}

// Waits until the socket is readable, or writable, or the deadline passes.
bool waitForSocket(socket_t sock, short events, Clock::time_point deadline) {
  const auto remaining = deadline - Clock::now();
  if (remaining <= Clock::duration::zero()) return false;
  // Rounded up, so that the last fraction of a millisecond is waited rather than spun.
  const auto millis = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
  return pollSocket(sock, events, static_cast<int>(std::min<long long>(millis, 60000))) > 0;
}

// The listener and its connections are IPv4 only.
void socketAddress(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_in addr{};
  socklen_t length = sizeof(addr);
  auto* raw = reinterpret_cast<sockaddr*>(&addr);
  const int result = peer ? getpeername(sock, raw, &length) : getsockname(sock, raw, &length);
  std::array<char, INET_ADDRSTRLEN> text{};
  if (result != 0 || addr.sin_family != AF_INET ||
      inet_ntop(AF_INET, &addr.sin_addr, text.data(), text.size()) == nullptr) {
    ip.clear();
    port = 0;
    return;
  }
  ip = text.data();
  port = ntohs(addr.sin_port);
}

// One connection's byte stream. While a request's headers are being read, reads stop at a fixed
// moment, so a client trickling its headers is cut off on time (the library's own timeout only
// bounds the wait for each single read); such a connection is then closed without a reply.
// After the headers, reads and writes only need steady progress, and at most the largest accepted
// body is read. The stream lives as long as the connection, so bytes of a following request that
// arrive early are kept.
class ConnectionStream final : public httplib::Stream {
 public:
  explicit ConnectionStream(socket_t sock) : sock_(sock) {}

  void beginRequest(Clock::time_point headerDeadline) {
    headerDeadline_ = headerDeadline;
    readingHeaders_ = true;
    bodyBytesRead_ = 0;
    bodyUnfinished_ = false;
  }
  void headersComplete() { readingHeaders_ = false; }
  bool headerDeadlineMissed() const { return readingHeaders_ && Clock::now() >= headerDeadline_; }
  // True after a request whose headers never got through (too slow, or refused as malformed).
  bool headersUnfinished() const { return readingHeaders_; }
  // True after a request whose body could not be read to its end (too long, stalled, cut).
  bool bodyUnfinished() const { return bodyUnfinished_; }
  bool hasBufferedBytes() const { return bufferStart_ < bufferEnd_; }

  bool is_readable() const override {
    const auto deadline = readingHeaders_ ? headerDeadline_ : Clock::now() + kInactivityLimit;
    return waitForSocket(sock_, POLLIN, deadline);
  }

  bool is_writable() const override {
    return !headerDeadlineMissed() &&
           waitForSocket(sock_, POLLOUT, Clock::now() + kInactivityLimit);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (!readingHeaders_) {
      if (bodyBytesRead_ >= kLargestAcceptedBody) return failBodyRead();
      size = std::min(size, kLargestAcceptedBody - bodyBytesRead_);
    }
    if (!hasBufferedBytes() && !refill()) return readingHeaders_ ? -1 : failBodyRead();
    const size_t count = std::min(size, bufferEnd_ - bufferStart_);
    std::memcpy(ptr, buffer_.data() + bufferStart_, count);
    bufferStart_ += count;
    if (!readingHeaders_) bodyBytesRead_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return sendSome(sock_, ptr, size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    socketAddress(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    socketAddress(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  ssize_t failBodyRead() {
    bodyUnfinished_ = true;
    return -1;
  }

  bool refill() {
    if (!is_readable()) return false;
    const ssize_t n = receiveSome(sock_, buffer_.data(), buffer_.size());
    if (n <= 0) return false;
    bufferStart_ = 0;
    bufferEnd_ = static_cast<size_t>(n);
    return true;
  }

  socket_t sock_;
  Clock::time_point headerDeadline_{};
  bool readingHeaders_ = false;
  size_t bodyBytesRead_ = 0;
  bool bodyUnfinished_ = false;
  std::array<char, 4096> buffer_{};
  size_t bufferStart_ = 0;
  size_t bufferEnd_ = 0;
};

// The library's server with the changes its public interface has no room for; this class is the
// launcher's only use of the library's protected members:
// - it serves on a listener bound by us (the library's bind_to_port reports a failure without the
//   system's reason) and can close that listener before the accept loop has started (stop() only
//   acts on a running loop): the protected svr_sock_;
// - each connection runs under the header-read deadline, which the library's timeouts (per single
//   read) can't express: its connection loop, process_and_close_socket, is replaced, and each
//   request still goes through its protected process_request.
class HeaderLimitedServer final : public httplib::Server {
 public:
  void adoptListener(socket_t sock) { svr_sock_ = sock; }
  bool hasListener() const { return svr_sock_ != INVALID_SOCKET; }

  void closeListener() {
    const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) closeSocket(sock);
  }

  int listenerPort() const {
    std::string ip;
    int port = -1;
    socketAddress(svr_sock_, false, ip, port);
    return ip.empty() ? -1 : port;
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    const auto connectedAt = Clock::now();
    ConnectionStream stream(sock);
    bool ok = false;
    for (size_t left = kKeepAliveMaxCount; left > 0 && hasListener(); --left) {
      const bool first = left == kKeepAliveMaxCount;
      // The first request's headers are due 5 s after the connection opened; a later one's 5 s
      // after its first byte, the idle wait before it being the keep-alive time.
      const auto idleLimit =
          first ? connectedAt + kHeaderReadLimit : Clock::now() + kKeepAliveTimeout;
      if (!stream.hasBufferedBytes() && !awaitRequest(sock, idleLimit)) break;
      stream.beginRequest(first ? connectedAt + kHeaderReadLimit : Clock::now() + kHeaderReadLimit);
      bool connectionClosed = false;
      ok = process_request(stream, left == 1, connectionClosed, [&](httplib::Request& request) {
        stream.headersComplete();
        request.ranges.clear();  // the page is always sent whole
        // Without a length or a transfer coding an HTTP/1.1 request has no body; the library would
        // read one up to the end of the stream instead.
        if (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding")) {
          request.set_header("Content-Length", "0");
        }
      });
      // After a request the library could not read, or whose body was not read to its end, the
      // rest of the bytes can't be trusted to start a new request: end the connection.
      if (!ok || connectionClosed || stream.headersUnfinished() || stream.bodyUnfinished()) break;
    }
    closeSocket(sock);
    return ok;
  }

  // Waits for the first bytes of a request; gives up at the limit or when shutdown begins.
  bool awaitRequest(socket_t sock, Clock::time_point limit) const {
    while (hasListener() && Clock::now() < limit) {
      const int ready = pollSocket(sock, POLLIN, static_cast<int>(kIdlePoll.count()));
      if (ready < 0) return false;
      if (ready > 0) return true;
    }
    return false;
  }
};

void answerNotFound(httplib::Response& response) {
  response.status = 404;
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_content("404 page not found\n", "text/plain; charset=utf-8");
}

bool hasExpectedHost(const httplib::Request& request) {
  return request.get_header_value_count("Host") == 1 &&
         request.get_header_value("Host") == kExpectedHost;
}

bool isPagePath(const std::string& path) {
  return path == "/" || path == "/game.html";
}

void answerRequest(std::string_view page, const httplib::Request& request,
                   httplib::Response& response) {
  if (!hasExpectedHost(request) || !isPagePath(request.path)) return answerNotFound(response);
  if (request.method != "GET" && request.method != "HEAD") {
    response.status = 405;
    return;
  }
  response.status = 200;
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
  // A provider hands the constant bytes to the socket without copying them per request.
  response.set_content_provider(page.size(), "text/html; charset=utf-8",
                                [page](size_t offset, size_t length, httplib::DataSink& sink) {
                                  return sink.write(page.data() + offset, length);
                                });
}

socket_t openListenerSocket() {
#if defined(_WIN32)
  socket_t sock = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (sock != INVALID_SOCKET) {
    // Keep the listener out of the browser process, and let no other program share the port.
    SetHandleInformation(reinterpret_cast<HANDLE>(sock), HANDLE_FLAG_INHERIT, 0);
    BOOL exclusive = TRUE;
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof(exclusive));
  }
#else
  socket_t sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (sock != INVALID_SOCKET) {
    // Address reuse only lets a restart bind past connections in TIME_WAIT; without port reuse
    // a second copy of the game gets a clear bind error instead of sharing the port.
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  }
#endif
  return sock;
}

}  // namespace

struct PageServer::State {
  HeaderLimitedServer http;
  std::thread servingThread;
  std::mutex mutex;
  std::condition_variable servingEnded;
  bool finished = false;
  bool started = false;
  bool stopped = false;
};

PageServer::PageServer(std::string_view page) : state_(std::make_shared<State>()) {
  auto handler = [page](const httplib::Request& request, httplib::Response& response) {
    answerRequest(page, request, response);
  };
  // Every path and every method the library understands goes to the one handler.
  const char* const anyPath = "[\\s\\S]*";
  state_->http.Get(anyPath, handler)
      .Post(anyPath, handler)
      .Put(anyPath, handler)
      .Patch(anyPath, handler)
      .Delete(anyPath, handler)
      .Options(anyPath, handler);
  state_->http.set_payload_max_length(kLargestAcceptedBody);
  state_->http.set_keep_alive_max_count(kKeepAliveMaxCount);
  state_->http.set_keep_alive_timeout(kKeepAliveTimeout.count());
  // Set on each accepted socket; the stream's own waits come first, so these only back them up.
  state_->http.set_read_timeout(kInactivityLimit);
  state_->http.set_write_timeout(kInactivityLimit);
#if defined(_WIN32)
  // The library polls the listener on Windows; without an interval that poll never sleeps.
  state_->http.set_idle_interval(0, 100000);
#endif
}

PageServer::~PageServer() {
  if (state_->started) {
    shutdown(kShutdownDeadline);
  } else {
    state_->http.closeListener();
  }
}

ErrorText PageServer::bind(const std::string& address, int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
    return "listen tcp4 " + address + ": not an IPv4 address";
  }
  const socket_t sock = openListenerSocket();
  if (sock == INVALID_SOCKET) return listenError(address, port, "socket", lastSocketError());
  const char* failedStep = nullptr;
  if (::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    failedStep = "bind";
  } else if (::listen(sock, SOMAXCONN) != 0) {
    failedStep = "listen";
  }
  if (failedStep != nullptr) {
    const int code = lastSocketError();
    closeSocket(sock);
    return listenError(address, port, failedStep, code);
  }
  state_->http.adoptListener(sock);
  return std::nullopt;
}

int PageServer::boundPort() const {
  return state_->http.listenerPort();
}

void PageServer::startServing() {
  std::shared_ptr<State> state = state_;
  state->started = true;
  // The thread shares ownership of the state so that one left behind after the shutdown
  // deadline still finds its server alive.
  state->servingThread = std::thread([state] {
    state->http.listen_after_bind();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->finished = true;
    state->servingEnded.notify_all();
  });
}

void PageServer::shutdown(std::chrono::milliseconds deadline) {
  if (state_->stopped) return;
  state_->stopped = true;
  state_->http.closeListener();
  if (!state_->servingThread.joinable()) return;
  std::unique_lock<std::mutex> lock(state_->mutex);
  const bool inTime =
      state_->servingEnded.wait_for(lock, deadline, [this] { return state_->finished; });
  lock.unlock();
  if (inTime) {
    state_->servingThread.join();
  } else {
    state_->servingThread.detach();
  }
}

}  // namespace vorlixa
