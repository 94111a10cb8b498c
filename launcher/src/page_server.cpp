#include "page_server.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(_WIN32)
#include "windows_text.h"
#endif

namespace vorlixa {
namespace {

using Clock = std::chrono::steady_clock;

// Body reads and response writes give up after this long without progress, so a stalled peer
// can't hold a worker thread forever.
constexpr std::chrono::seconds kInactivityLimit{5};
// A request body is never used; anything larger than this is refused before it is read.
constexpr std::size_t kLargestAcceptedBody = 64 * 1024;
// How often an idle keep-alive connection checks whether the server is shutting down.
constexpr long kIdlePollMicroseconds = 10000;

int lastSocketError() {
#if defined(_WIN32)
  return WSAGetLastError();
#else
  return errno;
#endif
}

std::string socketErrorText(int code) {
#if defined(_WIN32)
  return systemMessage(static_cast<unsigned long>(code));
#else
  return std::strerror(code);
#endif
}

std::string listenError(const std::string& address, int port, const char* step, int code) {
  return "listen tcp4 " + address + ":" + std::to_string(port) + ": " + step + ": " +
         socketErrorText(code);
}

bool waitUntilReadable(socket_t sock, Clock::time_point deadline) {
  const auto remaining = deadline - Clock::now();
  if (remaining <= Clock::duration::zero()) return false;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(remaining).count();
  return httplib::detail::select_read(sock, static_cast<time_t>(micros / 1000000),
                                      static_cast<time_t>(micros % 1000000)) > 0;
}

// One connection's byte stream. While a request's headers are being read, reads stop at a fixed
// moment, so a client trickling its headers is cut off on time (the library's own timeout only
// bounds the wait for each single read); such a connection is then closed without a reply.
// After the headers, reads and writes only need steady progress. The stream lives as long as
// the connection, so bytes of a following request that arrive early are kept.
class ConnectionStream final : public httplib::Stream {
 public:
  explicit ConnectionStream(socket_t sock) : sock_(sock) {}

  void beginRequest(Clock::time_point headerDeadline) {
    headerDeadline_ = headerDeadline;
    readingHeaders_ = true;
  }
  void headersComplete() { readingHeaders_ = false; }
  bool headerDeadlineMissed() const { return readingHeaders_ && Clock::now() >= headerDeadline_; }
  // True after a request whose headers never got through (too slow, or refused as malformed).
  bool headersUnfinished() const { return readingHeaders_; }
  bool hasBufferedBytes() const { return bufferStart_ < bufferEnd_; }

  bool is_readable() const override {
    const auto deadline = readingHeaders_ ? headerDeadline_ : Clock::now() + kInactivityLimit;
    return waitUntilReadable(sock_, deadline);
  }

  bool is_writable() const override {
    return !headerDeadlineMissed() &&
           httplib::detail::select_write(sock_, kInactivityLimit.count(), 0) > 0 &&
           httplib::detail::is_socket_alive(sock_);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (!hasBufferedBytes() && !refill()) return -1;
    const size_t count = std::min(size, bufferEnd_ - bufferStart_);
    std::memcpy(ptr, buffer_.data() + bufferStart_, count);
    bufferStart_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return httplib::detail::send_socket(sock_, ptr, size, CPPHTTPLIB_SEND_FLAGS);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    httplib::detail::get_remote_ip_and_port(sock_, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    httplib::detail::get_local_ip_and_port(sock_, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  bool refill() {
    if (!is_readable()) return false;
    const ssize_t n =
        httplib::detail::read_socket(sock_, buffer_.data(), buffer_.size(), CPPHTTPLIB_RECV_FLAGS);
    if (n <= 0) return false;
    bufferStart_ = 0;
    bufferEnd_ = static_cast<size_t>(n);
    return true;
  }

  socket_t sock_;
  Clock::time_point headerDeadline_{};
  bool readingHeaders_ = false;
  std::array<char, 4096> buffer_{};
  size_t bufferStart_ = 0;
  size_t bufferEnd_ = 0;
};

// The library's server with three changes: it serves on a listener bound by us (so the socket
// options and the bind error are ours), it closes that listener on request without needing the
// accept loop to have started, and each connection runs under the header-read deadline.
class HeaderLimitedServer final : public httplib::Server {
 public:
  void adoptListener(socket_t sock) { svr_sock_ = sock; }
  bool hasListener() const { return svr_sock_ != INVALID_SOCKET; }

  void closeListener() {
    const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock == INVALID_SOCKET) return;
    httplib::detail::shutdown_socket(sock);
    httplib::detail::close_socket(sock);
  }

  int listenerPort() const {
    sockaddr_in addr{};
    socklen_t length = sizeof(addr);
    if (getsockname(svr_sock_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return -1;
    return ntohs(addr.sin_port);
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    const auto connectedAt = Clock::now();
    ConnectionStream stream(sock);
    bool ok = false;
    for (size_t left = keep_alive_max_count_; left > 0 && hasListener(); --left) {
      const bool first = left == keep_alive_max_count_;
      // The first request's headers are due 5 s after the connection opened; a later one's 5 s
      // after its first byte, the idle wait before it being the keep-alive time.
      const auto idleLimit = first ? connectedAt + kHeaderReadLimit
                                   : Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
      if (!stream.hasBufferedBytes() && !awaitRequest(sock, idleLimit)) break;
      stream.beginRequest(first ? connectedAt + kHeaderReadLimit : Clock::now() + kHeaderReadLimit);
      bool connectionClosed = false;
      ok = process_request(stream, left == 1, connectionClosed, [&](httplib::Request& request) {
        stream.headersComplete();
        request.ranges.clear();  // the page is always sent whole
      });
      // After a request the library could not read, the rest of the bytes can't be trusted to
      // start a new request: end the connection.
      if (!ok || connectionClosed || stream.headersUnfinished()) break;
    }
    httplib::detail::shutdown_socket(sock);
    httplib::detail::close_socket(sock);
    return ok;
  }

  // Waits for the first bytes of a request; gives up at the limit or when shutdown begins.
  bool awaitRequest(socket_t sock, Clock::time_point limit) const {
    while (hasListener() && Clock::now() < limit) {
      const auto ready = httplib::detail::select_read(sock, 0, kIdlePollMicroseconds);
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
    httplib::detail::close_socket(sock);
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
