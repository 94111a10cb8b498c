#include "page_server.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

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

// A request body is never used: a declared length above this is refused at once (413), and no
// more than this is read of a chunked body.
constexpr std::size_t kLargestAcceptedBody = 64 * 1024;
// A request's line and header fields together, and how many fields; a browser sends about a
// dozen in well under 2 KiB. A larger block is refused (431) without being kept.
constexpr std::size_t kHeaderBlockLimit = 16 * 1024;
constexpr std::size_t kHeaderFieldLimit = 100;
// Time allowed to send one answer; the page takes milliseconds on loopback, so only a peer that
// stops reading reaches it.
constexpr std::chrono::seconds kAnswerLimit{15};
// Requests on one connection, and how long an idle connection waits for the next one.
constexpr std::size_t kKeepAliveMaxCount = 5;
constexpr std::chrono::seconds kKeepAliveTimeout{5};
// Open connections from all addresses (kConnectionsPerAddress for one). Every client of this
// server sits on the loopback network, the browser included, so a full address (or server) makes
// room by closing the connection that has waited longest for a request rather than turning the
// newcomer away: a request still arriving after the others is the likeliest to be hostile.
constexpr std::size_t kConnectionLimit = 256;
// Longest single wait on a socket, so a connection closed from outside notices even where
// shutting its socket down does not wake the wait.
constexpr std::chrono::milliseconds kWaitSlice{200};
// After a refusal that leaves request bytes unread, how long (and how much) is read and dropped
// before closing, so the client gets the refusal rather than a reset.
constexpr std::chrono::seconds kLingerLimit{1};
constexpr std::size_t kLingerBytes = 256 * 1024;
// Connections the system may queue before they are accepted; accepting is quick, but a crowd
// arrives at once.
constexpr int kListenBacklog = 1024;
// Largest single send, so a send never blocks long after the socket reported room.
constexpr std::size_t kSendChunk = 64 * 1024;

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
  return ::send(sock, data, static_cast<int>(std::min(size, kSendChunk)), 0);
}

bool wouldBlock() {
  return WSAGetLastError() == WSAEWOULDBLOCK;
}

ssize_t receiveSome(socket_t sock, char* data, size_t size) {
  return ::recv(sock, data, static_cast<int>(std::min<size_t>(size, INT_MAX)), 0);
}

void shutdownSocket(socket_t sock) {
  ::shutdown(sock, SD_BOTH);
}

void halfCloseSocket(socket_t sock) {
  ::shutdown(sock, SD_SEND);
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
  // A peer that has gone must not end the launcher with SIGPIPE; the socket is blocking (the
  // library sets it up so), and a send must not block past the answer's time limit.
  return ::send(sock, data, std::min(size, kSendChunk), MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool wouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

ssize_t receiveSome(socket_t sock, char* data, size_t size) {
  return ::recv(sock, data, size, MSG_DONTWAIT);
}

void shutdownSocket(socket_t sock) {
  ::shutdown(sock, SHUT_RDWR);
}

void halfCloseSocket(socket_t sock) {
  ::shutdown(sock, SHUT_WR);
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

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimSpaceAndTab(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Calls fn(line, name, value) for each header field of a received header block (request line
// first, empty line last), in order; lines end at LF, a CR before it is not part of the line.
template <typename Fn>
void forEachField(std::string_view block, Fn fn) {
  size_t start = block.find('\n');
  while (start != std::string_view::npos && start + 1 < block.size()) {
    const size_t lineStart = start + 1;
    const size_t end = block.find('\n', lineStart);
    const size_t next = end == std::string_view::npos ? block.size() : end + 1;
    std::string_view text = block.substr(lineStart, next - lineStart);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text.empty()) return;
    const size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos
                                       ? std::string_view()
                                       : trimSpaceAndTab(text.substr(colon + 1));
    fn(block.substr(lineStart, next - lineStart), name, value);
    start = end;
  }
}

size_t countFields(std::string_view block) {
  size_t count = 0;
  forEachField(block, [&](std::string_view, std::string_view, std::string_view) { ++count; });
  return count;
}

// The header block without its Range fields: the page is always sent whole, and a Range the
// library can't parse would otherwise be answered 416 before any rule of ours runs.
std::string withoutRangeFields(std::string_view block) {
  std::string kept(block.substr(0, block.find('\n') + 1));
  size_t fieldsEnd = kept.size();
  forEachField(block, [&](std::string_view line, std::string_view name, std::string_view) {
    fieldsEnd = static_cast<size_t>(line.data() + line.size() - block.data());
    if (!equalsIgnoringCase(name, "Range")) kept.append(line);
  });
  kept.append(block.substr(fieldsEnd));
  return kept;
}

// The library decodes percent escapes in header values, and its value accessor stops at a NUL;
// the host check needs the Host values exactly as they were received.
void useReceivedHostValues(httplib::Request& request, std::string_view block) {
  request.headers.erase("Host");
  forEachField(block, [&](std::string_view, std::string_view name, std::string_view value) {
    if (equalsIgnoringCase(name, "Host")) request.headers.emplace("Host", std::string(value));
  });
}

// What a request's body framing allows, decided from its header fields before any body is read.
struct Framing {
  int refusal = 0;              // the status answered instead of the request, or 0
  bool endsConnection = false;  // the connection ends after the answer: its bytes can't be trusted
};

bool isDecimal(const std::string& text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The library reads a body for these methods only; any other's body would be left unread.
bool bodyIsRead(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

Framing judgeFraming(const httplib::Request& request) {
  const auto codings = request.headers.equal_range("Transfer-Encoding");
  const auto lengths = request.headers.equal_range("Content-Length");
  const bool hasLength = lengths.first != lengths.second;
  if (codings.first != codings.second) {
    // Only a lone "chunked" is understood. It overrides a length sent beside it, but such a
    // request may be read differently by something in between: the connection ends after it.
    const bool chunked = std::next(codings.first) == codings.second &&
                         equalsIgnoringCase(codings.first->second, "chunked");
    if (!chunked) return {400, true};
    return {0, hasLength || !bodyIsRead(request.method)};
  }
  if (!hasLength) return {};
  const std::string& first = lengths.first->second;
  for (auto it = lengths.first; it != lengths.second; ++it) {
    if (!isDecimal(it->second) || it->second != first) return {400, true};
  }
  const unsigned long long declared = std::stoull(first);
  if (declared > kLargestAcceptedBody) return {413, true};
  return {0, declared > 0 && !bodyIsRead(request.method)};
}

// One open connection as the table of connections sees it.
struct Connection {
  socket_t sock = INVALID_SOCKET;
  std::string address;
  // Set when the connection is closed from outside (its socket is shut down); its waits end.
  std::atomic<bool> cut{false};
  // Guarded by the table's lock: whether an answer is being sent (such a connection is never
  // closed from outside), and since when it has waited for a request otherwise.
  bool answering = false;
  Clock::time_point waitingSince;
};

// Every open connection, so that limits can be kept and connections closed from outside.
class ConnectionTable {
 public:
  // Admits a new connection. A full address (or a full server) makes room by closing the
  // connection that has waited longest for its request; nothing when every one is answering or
  // the server is stopping.
  std::shared_ptr<Connection> admit(socket_t sock, const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return nullptr;
    const auto sameAddress = [&](const Connection& c) { return c.address == address; };
    const auto any = [](const Connection&) { return true; };
    if (countOpen(sameAddress) >= kConnectionsPerAddress && !cutLongestWaiting(sameAddress)) {
      return nullptr;
    }
    if (countOpen(any) >= kConnectionLimit && !cutLongestWaiting(any)) return nullptr;
    auto connection = std::make_shared<Connection>();
    connection->sock = sock;
    connection->address = address;
    connection->waitingSince = Clock::now();
    open_.push_back(connection);
    return connection;
  }

  void remove(const Connection& connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(std::remove_if(open_.begin(), open_.end(),
                               [&](const auto& c) { return c.get() == &connection; }),
                open_.end());
  }

  // Marks the connection as sending an answer, or as waiting for a request again; false when
  // the server is stopping and a waiting connection should end.
  bool setAnswering(Connection& connection, bool answering) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!answering && !connection.answering) return !stopping_;
    connection.answering = answering;
    if (!answering) connection.waitingSince = Clock::now();
    return answering || !stopping_;
  }

  // Refuses new connections from now on and closes those not being answered.
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (const auto& connection : open_) {
      if (!connection->answering) cut(*connection);
    }
  }

 private:
  template <typename Pred>
  size_t countOpen(Pred pred) const {
    return static_cast<size_t>(std::count_if(open_.begin(), open_.end(),
                                             [&](const auto& c) { return !c->cut && pred(*c); }));
  }

  template <typename Pred>
  bool cutLongestWaiting(Pred pred) {
    Connection* longest = nullptr;
    for (const auto& c : open_) {
      if (c->cut || c->answering || !pred(*c)) continue;
      if (longest == nullptr || c->waitingSince < longest->waitingSince) longest = c.get();
    }
    if (longest == nullptr) return false;
    cut(*longest);
    return true;
  }

  static void cut(Connection& connection) {
    if (!connection.cut.exchange(true)) shutdownSocket(connection.sock);
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<Connection>> open_;
  bool stopping_ = false;
};

// One thread per connection, so that no connection waits for another to end; how many there are
// is bounded by the table's limits. The count outlives the object, so a thread ending late never
// touches freed memory.
class ConnectionThreads {
 public:
  // False when no thread could be started; the work has not run then.
  bool start(std::function<void()> work) {
    {
      std::lock_guard<std::mutex> lock(count_->mutex);
      ++count_->running;
    }
    try {
      std::thread([count = count_, work = std::move(work)] {
        work();
        std::lock_guard<std::mutex> lock(count->mutex);
        if (--count->running == 0) count->allEnded.notify_all();
      }).detach();
      return true;
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(count_->mutex);
      if (--count_->running == 0) count_->allEnded.notify_all();
      return false;
    }
  }

  void waitForAll() {
    std::unique_lock<std::mutex> lock(count_->mutex);
    count_->allEnded.wait(lock, [&] { return count_->running == 0; });
  }

 private:
  struct Count {
    std::mutex mutex;
    std::condition_variable allEnded;
    size_t running = 0;
  };
  std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

// The library's accept loop hands each accepted socket to its task queue. This one runs the task
// at once, on the accept loop's thread: process_and_close_socket below only admits the
// connection and starts its thread. (The library's own queue is a fixed pool of workers, each
// held by one connection for as long as it lasts, so a few slow clients kept everyone waiting.)
class RunAtOnce final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

enum class HeaderBlock { Complete, TooLarge, Missed };

// One connection's byte stream. All of a request, its header block and its body, has to arrive
// by the request's deadline (not just make progress), so a client trickling bytes is cut off on
// time; such a connection is closed without a reply. The header block is gathered here before
// the library sees it, within the block limits; the library then parses that block. An answer
// has its own time limit. Bytes that arrive early for a following request are kept.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(ConnectionTable& table, Connection& connection)
      : table_(table), connection_(connection), sock_(connection.sock) {}

  void beginRequest(Clock::time_point deadline) {
    requestDeadline_ = deadline;
    answerDeadline_.reset();
    headerBlock_.clear();
    served_.clear();
    servedStart_ = 0;
    bodyBytesRead_ = 0;
    bodyUnfinished_ = false;
    missed_ = false;
  }

  // Waits for the first byte of a following request; gives up at the limit or when closed.
  bool awaitRequestStart(Clock::time_point limit) const {
    return hasPendingBytes() || waitFor(POLLIN, limit);
  }

  HeaderBlock gatherHeaderBlock() {
    for (;;) {
      const std::string_view pending = pendingBytes();
      const size_t end = pending.find("\r\n\r\n");
      if (end != std::string_view::npos) {
        headerBlock_.assign(pending.substr(0, end + 4));
        pendingStart_ += end + 4;
        if (headerBlock_.size() > kHeaderBlockLimit ||
            countFields(headerBlock_) > kHeaderFieldLimit) {
          return HeaderBlock::TooLarge;
        }
        served_ = withoutRangeFields(headerBlock_);
        return HeaderBlock::Complete;
      }
      if (pending.size() >= kHeaderBlockLimit) return HeaderBlock::TooLarge;
      if (!receiveMore()) return HeaderBlock::Missed;
    }
  }

  // The header block as received (the library's parse decodes and trims some of it).
  const std::string& headerBlock() const { return headerBlock_; }
  // True after the request missed its deadline, or the connection was closed from outside.
  bool missed() const { return missed_; }
  // True after a request whose body could not be read to its end (too long, or cut short).
  bool bodyUnfinished() const { return bodyUnfinished_; }

  bool is_readable() const override {
    return servedStart_ < served_.size() || hasPendingBytes() || waitFor(POLLIN, requestDeadline_);
  }

  bool is_writable() const override {
    if (missed_) return false;
    if (!answerDeadline_) {
      answerDeadline_ = Clock::now() + kAnswerLimit;
      table_.setAnswering(connection_, true);
    }
    return waitFor(POLLOUT, *answerDeadline_);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (servedStart_ < served_.size()) {
      const size_t count = std::min(size, served_.size() - servedStart_);
      std::memcpy(ptr, served_.data() + servedStart_, count);
      servedStart_ += count;
      return static_cast<ssize_t>(count);
    }
    if (bodyBytesRead_ >= kLargestAcceptedBody) return failBodyRead();
    size = std::min(size, kLargestAcceptedBody - bodyBytesRead_);
    if (!hasPendingBytes() && !receiveMore()) return failBodyRead();
    const std::string_view pending = pendingBytes();
    const size_t count = std::min(size, pending.size());
    std::memcpy(ptr, pending.data(), count);
    pendingStart_ += count;
    bodyBytesRead_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      if (!is_writable()) return -1;
      const ssize_t sent = sendSome(sock_, ptr, size);
      if (sent < 0 && wouldBlock()) continue;
      return sent;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    socketAddress(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    socketAddress(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  bool hasPendingBytes() const { return pendingStart_ < pending_.size(); }
  std::string_view pendingBytes() const { return std::string_view(pending_).substr(pendingStart_); }

  ssize_t failBodyRead() {
    bodyUnfinished_ = true;
    return -1;
  }

  // Waits until the socket is readable, or writable, or the deadline passes, or the connection
  // is closed from outside.
  bool waitFor(short events, Clock::time_point deadline) const {
    for (;;) {
      if (connection_.cut) return false;
      const auto remaining = deadline - Clock::now();
      if (remaining <= Clock::duration::zero()) return false;
      // Rounded up, so that the last fraction of a millisecond is waited rather than spun.
      const auto slice = std::min(std::chrono::ceil<std::chrono::milliseconds>(remaining),
                                  std::chrono::milliseconds(kWaitSlice));
      const int ready = pollSocket(sock_, events, static_cast<int>(slice.count()));
      if (ready < 0) return false;
      if (ready > 0) return !connection_.cut;
    }
  }

  // Appends what the socket has to the pending bytes, waiting for it until the request's
  // deadline; false when the deadline passed, the connection was cut or the peer closed.
  bool receiveMore() {
    if (pendingStart_ == pending_.size()) {
      pending_.clear();
      pendingStart_ = 0;
    }
    if (!waitFor(POLLIN, requestDeadline_)) {
      missed_ = true;
      return false;
    }
    std::array<char, 4096> buffer;
    ssize_t n = receiveSome(sock_, buffer.data(), buffer.size());
    // A readiness report can be stale by the time of the read: wait again then.
    while (n < 0 && wouldBlock()) {
      if (!waitFor(POLLIN, requestDeadline_)) {
        missed_ = true;
        return false;
      }
      n = receiveSome(sock_, buffer.data(), buffer.size());
    }
    if (n <= 0) return false;
    pending_.append(buffer.data(), static_cast<size_t>(n));
    return true;
  }

  ConnectionTable& table_;
  Connection& connection_;
  socket_t sock_;
  Clock::time_point requestDeadline_{};
  mutable std::optional<Clock::time_point> answerDeadline_;
  std::string headerBlock_;
  std::string served_;  // the header block as handed to the library
  size_t servedStart_ = 0;
  std::string pending_;  // received and not yet handed to the library
  size_t pendingStart_ = 0;
  size_t bodyBytesRead_ = 0;
  bool bodyUnfinished_ = false;
  bool missed_ = false;
};

constexpr char kHeaderBlockTooLarge[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: "
    "close\r\n\r\n";

// The library's server with the changes its public interface has no room for; this class is the
// launcher's only use of the library's protected members:
// - it serves on a listener bound by us (the library's bind_to_port reports a failure without the
//   system's reason) and can close that listener before the accept loop has started (stop() only
//   acts on a running loop): the protected svr_sock_;
// - each connection runs on its own thread, under the limits of the table of connections and a
//   whole-request deadline, which the library's timeouts (per single read) can't express: its
//   connection loop, process_and_close_socket, is replaced, and each request still goes through
//   its protected process_request.
class HeaderLimitedServer final : public httplib::Server {
 public:
  HeaderLimitedServer() {
    new_task_queue = [] { return new RunAtOnce; };
  }

  void adoptListener(socket_t sock) { svr_sock_ = sock; }

  // Stops accepting, and closes every connection that is not sending an answer.
  void closeListener() {
    connections_.stop();
    const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) closeSocket(sock);
  }

  void waitForConnections() { threads_.waitForAll(); }

  int listenerPort() const {
    std::string ip;
    int port = -1;
    socketAddress(svr_sock_, false, ip, port);
    return ip.empty() ? -1 : port;
  }

 private:
  // Runs on the accept loop's thread (see RunAtOnce): admits and hands over at once.
  bool process_and_close_socket(socket_t sock) override {
    std::string ip;
    int port = 0;
    socketAddress(sock, true, ip, port);
    std::shared_ptr<Connection> connection = connections_.admit(sock, ip);
    if (connection == nullptr) {
      closeSocket(sock);
      return false;
    }
    const bool started = threads_.start([this, connection] {
      serveConnection(*connection);
      connections_.remove(*connection);
      closeSocket(connection->sock);
    });
    if (!started) {
      connections_.remove(*connection);
      closeSocket(sock);
    }
    return started;
  }

  void serveConnection(Connection& connection) {
    const auto connectedAt = Clock::now();
    ConnectionStream stream(connections_, connection);
    bool unreadBytesLeft = false;
    for (size_t left = kKeepAliveMaxCount; left > 0; --left) {
      const bool first = left == kKeepAliveMaxCount;
      // The first request is due 5 s after the connection opened; a later one 5 s after its
      // first byte, the idle wait before it being the keep-alive time.
      if (!first && (!connections_.setAnswering(connection, false) ||
                     !stream.awaitRequestStart(Clock::now() + kKeepAliveTimeout))) {
        break;
      }
      stream.beginRequest((first ? connectedAt : Clock::now()) + kRequestReadLimit);
      const HeaderBlock block = stream.gatherHeaderBlock();
      if (block == HeaderBlock::TooLarge) {
        stream.write(kHeaderBlockTooLarge, sizeof(kHeaderBlockTooLarge) - 1);
        unreadBytesLeft = true;
        break;
      }
      if (block != HeaderBlock::Complete) break;

      bool understood = false;
      bool endsConnection = false;
      bool connectionClosed = false;
      const bool ok =
          process_request(stream, left == 1, connectionClosed, [&](httplib::Request& request) {
            understood = true;
            useReceivedHostValues(request, stream.headerBlock());
            if (judgeFraming(request).endsConnection) {
              endsConnection = true;
              request.headers.erase("Connection");
              request.headers.emplace("Connection", "close");
            }
            // Without a length or a transfer coding an HTTP/1.1 request has no body; the library
            // would read one up to the end of the stream instead.
            if (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding")) {
              request.set_header("Content-Length", "0");
            }
          });
      if (stream.missed()) break;
      // After a request the library refused while reading it, or whose body was not read to its
      // end, the rest of the bytes can't be trusted to start a new request: end the connection.
      if (!understood || endsConnection || stream.bodyUnfinished()) {
        unreadBytesLeft = true;
        break;
      }
      if (!ok || connectionClosed) break;
    }
    if (unreadBytesLeft && !stream.missed()) lingerBeforeClose(connection);
  }

  // Closing a socket with unread bytes resets the connection, and the peer may then lose the
  // answer it was sent: say that nothing more comes, and drop what still arrives for a moment.
  void lingerBeforeClose(Connection& connection) {
    if (!connections_.setAnswering(connection, false)) return;
    halfCloseSocket(connection.sock);
    const auto end = Clock::now() + kLingerLimit;
    std::array<char, 4096> buffer;
    for (size_t dropped = 0; dropped < kLingerBytes && !connection.cut;) {
      const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
      if (remaining.count() <= 0) return;
      const int ready = pollSocket(connection.sock, POLLIN,
                                   static_cast<int>(std::min(remaining, kWaitSlice).count()));
      if (ready < 0) return;
      if (ready == 0) continue;
      const ssize_t n = receiveSome(connection.sock, buffer.data(), buffer.size());
      if (n <= 0) return;
      dropped += static_cast<size_t>(n);
    }
  }

  ConnectionTable connections_;
  ConnectionThreads threads_;
};

void answerNotFound(httplib::Response& response) {
  response.status = 404;
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_content("404 page not found\n", "text/plain; charset=utf-8");
}

// Compared as whole strings: the value may hold a NUL, which the library's accessor stops at.
bool hasExpectedHost(const httplib::Request& request, const std::string& expectedHost) {
  const auto hosts = request.headers.equal_range("Host");
  return hosts.first != hosts.second && std::next(hosts.first) == hosts.second &&
         hosts.first->second == expectedHost;
}

bool isPagePath(const std::string& path) {
  return path == "/" || path == "/game.html";
}

void answerRequest(std::string_view page, const std::string& expectedHost,
                   const httplib::Request& request, httplib::Response& response) {
  if (!hasExpectedHost(request, expectedHost) || !isPagePath(request.path))
    return answerNotFound(response);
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

PageServer::PageServer(std::string_view page, std::string expectedHost)
    : state_(std::make_shared<State>()) {
  auto handler = [page, expectedHost = std::move(expectedHost)](const httplib::Request& request,
                                                                httplib::Response& response) {
    answerRequest(page, expectedHost, request, response);
  };
  // Every path and every method the library understands goes to the one handler.
  const char* const anyPath = "[\\s\\S]*";
  state_->http.Get(anyPath, handler)
      .Post(anyPath, handler)
      .Put(anyPath, handler)
      .Patch(anyPath, handler)
      .Delete(anyPath, handler)
      .Options(anyPath, handler);
  // A body that must be refused is refused before any of it is read; this runs after the
  // header block and before the library reads a body.
  state_->http.set_pre_routing_handler(
      [](const httplib::Request& request, httplib::Response& response) {
        const int refusal = judgeFraming(request).refusal;
        if (refusal == 0) return httplib::Server::HandlerResponse::Unhandled;
        response.status = refusal;
        return httplib::Server::HandlerResponse::Handled;
      });
  state_->http.set_payload_max_length(kLargestAcceptedBody);
  state_->http.set_keep_alive_max_count(kKeepAliveMaxCount);
  state_->http.set_keep_alive_timeout(kKeepAliveTimeout.count());
  // Set on each accepted socket; the stream's own waits come first, so these only back them up.
  state_->http.set_read_timeout(kRequestReadLimit);
  state_->http.set_write_timeout(kRequestReadLimit);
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
  } else if (::listen(sock, kListenBacklog) != 0) {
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
    state->http.waitForConnections();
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
