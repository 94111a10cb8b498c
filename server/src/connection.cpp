/*
 * Carries one accepted socket from its first request to its close.
 * LimitedServer::process_and_close_socket waits for each request, arms a ConnectionStream for it
 * and passes that to process_request, which reads and writes through it. The stream works in two
 * phases, headers and then body, and the callback given to process_request switches it from the
 * first to the second. Its flags afterwards help decide whether the connection may carry another
 * request.
 */
#include "connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

static_assert(std::string_view(CPPHTTPLIB_VERSION).substr(0, 5) == "0.11.",
              "LimitedServer replaces the connection loop of cpp-httplib 0.11.x");

namespace rank {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int IDLE_POLL_MS = 10;  // how often an idle connection looks for a shutdown

// Rounding up turns a remainder of 0.3 ms into a 1 ms poll instead of an early failure. A hang-up
// or socket error also makes poll return a positive count, so true means only that the next recv
// or send will not block, not that it will succeed.
bool waitFor(socket_t sock, short events, Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;
  pollfd entry{sock, events, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60000)));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

void address(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t length = sizeof(addr);
  auto* raw = reinterpret_cast<sockaddr*>(&addr);
  ip.clear();
  port = 0;
  if ((peer ? getpeername(sock, raw, &length) : getsockname(sock, raw, &length)) != 0) return;
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    if (inet_ntop(AF_INET, &a->sin_addr, text.data(), text.size())) ip = text.data();
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    if (inet_ntop(AF_INET6, &a->sin6_addr, text.data(), text.size())) ip = text.data();
    port = ntohs(a->sin6_port);
  }
}

// One connection's bytes. While headers are read, reads stop at a fixed
// moment; afterwards they only need steady progress, and no more than the
// body limit is read.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, std::size_t bodyLimit) : sock_(sock), bodyLimit_(bodyLimit) {}

  // Resets the state of one request but leaves start_ and end_ alone: the buffer may already hold
  // the first bytes of this request, read together with the previous one.
  void beginRequest(Clock::time_point headerDeadline) {
    headerDeadline_ = headerDeadline;
    readingHeaders_ = true;
    bodyRead_ = 0;
    bodyUnfinished_ = false;
  }
  void headersComplete() { readingHeaders_ = false; }
  bool headersUnfinished() const { return readingHeaders_; }
  bool bodyUnfinished() const { return bodyUnfinished_; }
  bool buffered() const { return start_ < end_; }

  bool is_readable() const override {
    // Header reads all share one fixed deadline, while each wait for body bytes starts a new
    // INACTIVITY_LIMIT.
    return waitFor(sock_, POLLIN,
                   readingHeaders_ ? headerDeadline_ : Clock::now() + INACTIVITY_LIMIT);
  }
  bool is_writable() const override {
    return waitFor(sock_, POLLOUT, Clock::now() + INACTIVITY_LIMIT);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (!readingHeaders_) {
      // With a limit of 4096 and 4000 bytes already read, a call for 200 is cut to 96; the call
      // after that fails and marks the body unfinished.
      if (bodyRead_ >= bodyLimit_) return failBody();
      size = std::min(size, bodyLimit_ - bodyRead_);
    }
    if (!buffered() && !refill()) return readingHeaders_ ? -1 : failBody();
    const size_t n = std::min(size, end_ - start_);
    std::memcpy(ptr, buffer_.data() + start_, n);
    start_ += n;
    if (!readingHeaders_) bodyRead_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    // MSG_NOSIGNAL makes sending to a closed peer return an error rather than raise SIGPIPE, which
    // by default ends the process. The count returned may be less than size.
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  ssize_t failBody() {
    bodyUnfinished_ = true;
    return -1;
  }
  bool refill() {
    if (!is_readable()) return false;
    const ssize_t n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
    // Zero means the peer closed its side; it ends the read just as an error does.
    if (n <= 0) return false;
    start_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }

  socket_t sock_;
  std::size_t bodyLimit_;
  Clock::time_point headerDeadline_{};
  bool readingHeaders_ = false;
  size_t bodyRead_ = 0;
  bool bodyUnfinished_ = false;
  std::array<char, 4096> buffer_{};
  size_t start_ = 0, end_ = 0;
};

}  // namespace

bool LimitedServer::process_and_close_socket(socket_t sock) {
  const auto connected = Clock::now();
  ConnectionStream stream(sock, bodyLimit_);
  bool ok = false;
  for (size_t left = KEEP_ALIVE_REQUESTS; left > 0 && listening(); --left) {
    const bool first = left == KEEP_ALIVE_REQUESTS;
    // The first request's headers are due HEADER_LIMIT after the connection
    // opened; a later one's HEADER_LIMIT after its first byte, which may take
    // the keep-alive time to come.
    if (!stream.buffered()) {
      // Skipped when bytes are buffered, since poll cannot see what has already left the socket.
      // The wait runs in slices of IDLE_POLL_MS so that a stopped server is noticed between them.
      const auto idleUntil = first ? connected + HEADER_LIMIT : Clock::now() + KEEP_ALIVE_LIMIT;
      bool arrived = false;
      while (!arrived && listening() && Clock::now() < idleUntil)
        arrived =
            waitFor(sock, POLLIN,
                    std::min(idleUntil, Clock::now() + std::chrono::milliseconds(IDLE_POLL_MS)));
      if (!arrived) break;
    }
    stream.beginRequest(first ? connected + HEADER_LIMIT : Clock::now() + HEADER_LIMIT);
    bool closed = false;
    ok = process_request(stream, left == 1, closed, [&](httplib::Request& request) {
      stream.headersComplete();
      // The library has parsed any Range header before this callback runs; with the list emptied
      // it sends the whole answer.
      request.ranges.clear();
      // Without a length or a transfer coding an HTTP/1.1 request has no body.
      if (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding"))
        request.set_header("Content-Length", "0");
    });
    // After a request that was not read whole, the next bytes cannot be trusted.
    if (!ok || closed || stream.headersUnfinished() || stream.bodyUnfinished()) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  // The result of the last request handled, or false when none arrived.
  return ok;
}

}  // namespace rank
