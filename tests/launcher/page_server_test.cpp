// The page server over real loopback sockets. The server listens on a free port, while requests
// name the game's address in their Host header, as the browser's do.
#include "page_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "page.h"
#include "test_support.h"

namespace vorlixa {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;

constexpr char kGoodHost[] = "127.0.0.1:17646";

class PageServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new PageServer(pageBytes());
    ASSERT_EQ(server_->bind(kLoopbackAddress, 0), std::nullopt);
    port_ = server_->boundPort();
    server_->startServing();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static PageServer* server_;
  static int port_;
};

PageServer* PageServerTest::server_ = nullptr;
int PageServerTest::port_ = 0;

TEST(EmbeddedPage, IsTheBuiltGameHtmlByteForByte) {
  const std::string onDisk = testing::readFile(VORLIXA_GAME_HTML);
  ASSERT_FALSE(onDisk.empty());
  EXPECT_TRUE(pageBytes() == onDisk);
}

struct PageCase {
  const char* method;
  const char* target;
  bool sendsBody;
  const char* extraFields = "";
};

TEST_F(PageServerTest, PageRequestsGetTheWholePageWithItsThreeHeaders) {
  // Ranges, valid or not, are ignored: the page is always sent whole.
  const PageCase cases[] = {{"GET", "/", true},
                            {"GET", "/game.html", true},
                            {"GET", "/?seed=42", true},
                            {"GET", "/game.html?v=2&x", true},
                            {"HEAD", "/", false},
                            {"HEAD", "/game.html", false},
                            {"GET", "/", true, "Range: bytes=0-99\r\n"},
                            {"GET", "/", true, "Range: bytes=99-0\r\n"},
                            {"GET", "/", true, "range: lines=x\r\n"},
                            {"HEAD", "/", false, "Range: bytes=-\r\n"}};
  for (const PageCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.extraFields);
    const HttpReply reply = testing::request(port_, c.method, c.target, kGoodHost, c.extraFields);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.count("content-range"), 0u);
    for (const auto& [name, value] :
         {std::pair{"content-type", "text/html; charset=utf-8"},
          std::pair{"cache-control", "no-store"}, std::pair{"x-content-type-options", "nosniff"}}) {
      EXPECT_EQ(reply.count(name), 1u) << name;
      EXPECT_EQ(reply.header(name), value);
    }
    if (c.sendsBody) {
      EXPECT_TRUE(reply.body == pageBytes()) << "body of " << reply.body.size() << " bytes";
    } else {
      EXPECT_TRUE(reply.body.empty());
    }
  }
}

struct RefusedCase {
  const char* method;
  const char* target;
  std::optional<std::string> host;
  int status;
};

TEST_F(PageServerTest, EverythingElseIsRefused) {
  const RefusedCase cases[] = {
      {"GET", "/", "localhost:17646", 404},
      {"GET", "/", "127.0.0.1", 404},
      {"GET", "/", "127.0.0.1:8080", 404},
      {"GET", "/", "127.0.0.1:176460", 404},
      {"GET", "/", " 127.0.0.1:17646x", 404},
      // Byte for byte: no percent decoding, and nothing after the value (not even a NUL).
      {"GET", "/", "127.0.0.1%3A17646", 404},
      {"GET", "/", "127.0.0.1%3a17646", 404},
      {"GET", "/", std::string("127.0.0.1:17646\0", 16), 404},
      {"GET", "/", std::string("127.0.0.1:17646\0x", 17), 404},
      {"GET", "/", "127.0.0.1:17646\r\nHost: 127.0.0.1:17646", 404},  // two Host fields
      {"GET", "/", std::nullopt, 404},
      {"HEAD", "/", "LOCALHOST:17646", 404},
      {"POST", "/", "localhost:17646", 404},
      {"GET", "/game.html/", kGoodHost, 404},
      {"GET", "/index.html", kGoodHost, 404},
      {"GET", "/favicon.ico", kGoodHost, 404},
      {"GET", "//", kGoodHost, 404},
      {"POST", "/api", kGoodHost, 404},
      {"POST", "/", kGoodHost, 405},
      {"PUT", "/game.html", kGoodHost, 405},
      {"DELETE", "/", kGoodHost, 405},
      {"OPTIONS", "/?q", kGoodHost, 405},
      {"BREW", "/", kGoodHost, 400},  // unknown to the HTTP library, refused before any handler
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " Host: " + c.host.value_or("(none)"));
    const HttpReply reply = testing::request(port_, c.method, c.target, c.host);
    ASSERT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.count("cache-control"), 0u);
    if (c.status == 404) {
      EXPECT_EQ(reply.body, std::string(c.method) == "HEAD" ? "" : "404 page not found\n");
      EXPECT_EQ(reply.header("content-type"), "text/plain; charset=utf-8");
      EXPECT_EQ(reply.header("x-content-type-options"), "nosniff");
    } else {
      EXPECT_EQ(reply.body, "");
      EXPECT_EQ(reply.count("allow"), 0u);
      EXPECT_EQ(reply.count("content-type"), 0u);
      EXPECT_EQ(reply.count("x-content-type-options"), 0u);
    }
  }
}

// The page request that follows each request below on the same connection; its reply shows where
// the server took the first request to end.
constexpr char kFollowingGet[] =
    "GET / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nConnection: close\r\n\r\n";

// Splits what came back for a request followed by kFollowingGet: the first reply, and the page
// request's reply if the connection got that far.
std::pair<HttpReply, std::optional<HttpReply>> splitReplies(const std::string& raw) {
  const size_t second = raw.find("HTTP/1.1 ", 1);
  if (second == std::string::npos) return {testing::parseReply(raw), std::nullopt};
  return {testing::parseReply(raw.substr(0, second)), testing::parseReply(raw.substr(second))};
}

TEST_F(PageServerTest, RequestWithoutLengthOrTransferCodingHasAnEmptyBody) {
  // HTTP/1.1 gives such a request no body: it is answered at once, byte for byte like the same
  // request with "Content-Length: 0", and the next request starts right after its headers.
  const RefusedCase cases[] = {
      {"POST", "/", kGoodHost, 405},    {"PUT", "/game.html", kGoodHost, 405},
      {"PATCH", "/", kGoodHost, 405},   {"DELETE", "/game.html", kGoodHost, 405},
      {"POST", "/api", kGoodHost, 404}, {"POST", "/", "localhost:17646", 404},
      {"POST", "/", std::nullopt, 404},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " Host: " + c.host.value_or("(none)"));
    std::string head = std::string(c.method) + " " + c.target + " HTTP/1.1\r\n";
    if (c.host) head += "Host: " + *c.host + "\r\n";
    const auto [reply, following] =
        splitReplies(testing::exchangeRaw(port_, head + "\r\n" + kFollowingGet));
    const HttpReply zeroLengthReply =
        splitReplies(
            testing::exchangeRaw(port_, head + "Content-Length: 0\r\n\r\n" + kFollowingGet))
            .first;
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.head, zeroLengthReply.head);
    EXPECT_EQ(reply.body, zeroLengthReply.body);
    ASSERT_TRUE(following.has_value());
    EXPECT_EQ(following->status, 200);
    EXPECT_TRUE(following->body == pageBytes());
  }
}

TEST_F(PageServerTest, BodiesOverSixtyFourKibOrAmbiguouslyFramedAreRefused) {
  // No body is ever used, so none is read past 64 KiB. A refused body, or one framed so that
  // something in between could read it differently, is not trusted to end where it says: the
  // connection ends with the answer, since what follows can't be trusted to start a request.
  const std::string limit(64 * 1024, 'x');
  const std::string over(100 * 1024, 'x');
  struct BodyCase {
    const char* name;
    const char* method;
    std::string framing;  // header lines, then the body as sent
    int status;
    bool connectionGoesOn;
  };
  const BodyCase cases[] = {
      {"declared, at the limit", "POST", "Content-Length: 65536\r\n\r\n" + limit, 405, true},
      {"declared, over the limit", "POST", "Content-Length: 102400\r\n\r\n" + over, 413, false},
      {"chunked, small", "POST", "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 405,
       true},
      {"chunked, over the limit", "POST",
       "Transfer-Encoding: chunked\r\n\r\n19000\r\n" + over + "\r\n0\r\n\r\n", 400, false},
      {"the same length twice", "POST", "Content-Length: 2\r\nContent-Length: 2\r\n\r\nhi", 405,
       true},
      {"two different lengths", "POST", "Content-Length: 2\r\nContent-Length: 7\r\n\r\nhi", 400,
       false},
      {"a length that is not a number", "POST", "Content-Length: +2\r\n\r\nhi", 400, false},
      {"a length beside chunked", "POST",
       "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 405,
       false},
      {"a coding other than chunked", "POST", "Transfer-Encoding: gzip\r\n\r\nhi", 400, false},
      {"a page request with a body", "GET", "Content-Length: 2\r\n\r\nhi", 200, false},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [reply, following] = splitReplies(testing::exchangeRaw(
        port_, std::string(c.method) + " / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\n" + c.framing +
                   kFollowingGet));
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(following.has_value(), c.connectionGoesOn);
    if (following) {
      EXPECT_EQ(following->status, 200);
    }
  }
}

TEST_F(PageServerTest, ADeclaredOversizeBodyIsRefusedBeforeAnyOfItArrives) {
  // The refusal comes from the declared length alone: it arrives well before the request's
  // deadline, although the body is never sent.
  const auto start = std::chrono::steady_clock::now();
  const HttpReply reply = testing::parseReply(testing::exchangeRaw(
      port_, "POST / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nContent-Length: 1000000\r\n\r\n"));
  EXPECT_EQ(reply.status, 413);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kRequestReadLimit);
}

TEST_F(PageServerTest, HeaderBlocksOverTheirLimitsAreRefused) {
  // Up to 100 fields in at most 16 KiB are read; more is answered 431 and the connection ends.
  const auto fields = [](int count, size_t valueSize) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
      lines += "X-Field-" + std::to_string(i) + ": " + std::string(valueSize, 'v') + "\r\n";
    }
    return lines;
  };
  struct HeaderCase {
    const char* name;
    std::string extraFields;
    int status;
  };
  const HeaderCase cases[] = {
      // Host and Connection come with every request here.
      {"98 more fields (100 in all)", fields(98, 8), 200},
      {"99 more fields (101 in all)", fields(99, 8), 431},
      {"15 KiB of fields", fields(3, 5 * 1024), 200},
      {"17 KiB of fields", fields(1, 17 * 1024), 431},
      {"a megabyte of fields", fields(1024, 1024), 431},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpReply reply = testing::request(port_, "GET", "/", kGoodHost, c.extraFields);
    EXPECT_EQ(reply.status, c.status);
    if (c.status == 200) {
      EXPECT_TRUE(reply.body == pageBytes());
    }
  }
}

TEST_F(PageServerTest, AKeptAliveConnectionServesOneRequestAfterAnother) {
  const std::string get = "GET / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\n\r\n";
  const std::string raw = testing::exchangeRaw(
      port_, get + "GET /nope HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nConnection: close\r\n\r\n");
  const size_t second = raw.find("HTTP/1.1 404", 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(testing::parseReply(raw.substr(0, second)).body, pageBytes());
  EXPECT_EQ(testing::parseReply(raw.substr(second)).body, "404 page not found\n");
}

TEST_F(PageServerTest, ManyConcurrentRequestsAllGetTheSameBytes) {
  constexpr int kClients = 24;
  std::vector<std::future<std::string>> bodies;
  for (int i = 0; i < kClients; ++i) {
    const char* target = i % 2 == 0 ? "/" : "/game.html";
    bodies.push_back(std::async(std::launch::async, [target] {
      return testing::request(port_, "GET", target, kGoodHost).body;
    }));
  }
  for (auto& body : bodies) EXPECT_TRUE(body.get() == pageBytes());
}

TEST_F(PageServerTest, ClientsTricklingTheirRequestsAreCutOffAfterFiveSecondsWhileOthersAreServed) {
  // One byte every 300 ms: each single read finishes quickly, the request never does, whether
  // the bytes are headers or a body.
  struct SlowCase {
    const char* name;
    std::string start;
  };
  const SlowCase cases[] = {
      {"headers", "GET / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nX-Slow: "},
      {"body", "POST / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nContent-Length: 4000\r\n\r\n"},
  };
  struct Slow {
    int fd;
    std::chrono::steady_clock::time_point connectedAt;
  };
  std::vector<Slow> slow;
  for (const SlowCase& c : cases) {
    slow.push_back({testing::connectTo(port_), std::chrono::steady_clock::now()});
    ASSERT_GE(slow.back().fd, 0);
    ::send(slow.back().fd, c.start.data(), c.start.size(), MSG_NOSIGNAL);
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop) {
      for (const Slow& s : slow) ::send(s.fd, "a", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(300ms);
    }
  });
  // Each slow connection is watched from the start, so that its end is seen when it comes.
  std::vector<std::future<std::optional<std::chrono::steady_clock::duration>>> cutAfter;
  for (const Slow& s : slow) {
    cutAfter.push_back(std::async(std::launch::async, [s] {
      std::optional<std::chrono::steady_clock::duration> after;
      if (testing::closedByPeerWithin(s.fd, 10s)) {
        after = std::chrono::steady_clock::now() - s.connectedAt;
      }
      return after;
    }));
  }
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(testing::request(port_, "GET", "/", kGoodHost).body == pageBytes());

  for (size_t i = 0; i < slow.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto elapsed = cutAfter[i].get();
    if (!elapsed) {
      ADD_FAILURE() << "not cut off within 10 s";
      continue;
    }
    EXPECT_GE(*elapsed, 4500ms);
    EXPECT_LE(*elapsed, 8s);
  }
  stop = true;
  trickle.join();
  for (const Slow& s : slow) ::close(s.fd);
}

TEST_F(PageServerTest, AFullAddressMakesRoomByClosingItsLongestWaitingConnections) {
  // More idle connections than one address may hold: each newcomer closes the one that has
  // waited longest for its request, so a page request still gets in.
  constexpr size_t kExtra = 5;
  std::vector<int> idle;
  for (size_t i = 0; i < kConnectionsPerAddress + kExtra; ++i) {
    idle.push_back(testing::connectTo(port_));
    ASSERT_GE(idle.back(), 0);
    // Accepted in this order, so that which is oldest is known.
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(testing::request(port_, "GET", "/", kGoodHost).body == pageBytes());
  for (size_t i = 0; i < idle.size(); ++i) {
    SCOPED_TRACE("connection " + std::to_string(i));
    const bool closed = testing::closedByPeerWithin(idle[i], i <= kExtra ? 2000ms : 100ms);
    EXPECT_EQ(closed, i <= kExtra);
  }
  for (int fd : idle) ::close(fd);
}

TEST(PageServerLifecycle, ShutdownKeepsItsDeadlineAndClosesThePort) {
  PageServer server(pageBytes());
  ASSERT_EQ(server.bind(kLoopbackAddress, 0), std::nullopt);
  const int port = server.boundPort();
  server.startServing();
  ASSERT_EQ(testing::request(port, "GET", "/", kGoodHost).status, 200);
  // A connection stuck in its headers is not being answered: shutdown closes it at once.
  const int stuck = testing::connectTo(port);
  ::send(stuck, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
  std::this_thread::sleep_for(100ms);

  const auto before = std::chrono::steady_clock::now();
  server.shutdown(kShutdownDeadline);
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, 2500ms);
  EXPECT_FALSE(testing::somethingListensOn(port));
  ::close(stuck);
}

TEST(PageServerLifecycle, ShutdownClosesWaitingConnectionsAndFinishesAnswersUnderWay) {
  PageServer server(pageBytes());
  ASSERT_EQ(server.bind(kLoopbackAddress, 0), std::nullopt);
  const int port = server.boundPort();
  server.startServing();
  // A reader with a small window, so that the page's answer is still being sent at shutdown.
  const int reader = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int window = 4096;
  ::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  ASSERT_EQ(::connect(reader, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  const std::string get = "GET / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nConnection: close\r\n\r\n";
  ::send(reader, get.data(), get.size(), MSG_NOSIGNAL);
  const int idle = testing::connectTo(port);
  const int halfway = testing::connectTo(port);
  ::send(halfway, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
  std::this_thread::sleep_for(300ms);

  std::thread stopping([&] { server.shutdown(10s); });
  EXPECT_TRUE(testing::closedByPeerWithin(idle, 2s));
  EXPECT_TRUE(testing::closedByPeerWithin(halfway, 2s));
  std::string received;
  char buffer[65536];
  for (;;) {
    pollfd waiting{reader, POLLIN, 0};
    if (::poll(&waiting, 1, 5000) <= 0) break;
    const ssize_t n = ::recv(reader, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
  }
  stopping.join();
  const HttpReply reply = testing::parseReply(received);
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body == pageBytes()) << "body of " << reply.body.size() << " bytes";
  EXPECT_FALSE(testing::somethingListensOn(port));
  for (int fd : {reader, idle, halfway}) ::close(fd);
}

TEST(PageServerLifecycle, ShutdownBeforeTheAcceptLoopRunsStillEnds) {
  for (int i = 0; i < 20; ++i) {
    PageServer server(pageBytes());
    ASSERT_EQ(server.bind(kLoopbackAddress, 0), std::nullopt);
    const int port = server.boundPort();
    server.startServing();
    server.shutdown(kShutdownDeadline);
    EXPECT_FALSE(testing::somethingListensOn(port));
  }
}

TEST(PageServerLifecycle, ASecondBindOnTheSamePortFailsWithTheSystemReason) {
  PageServer first(pageBytes());
  ASSERT_EQ(first.bind(kLoopbackAddress, 0), std::nullopt);
  PageServer second(pageBytes());
  const ErrorText error = second.bind(kLoopbackAddress, first.boundPort());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "listen tcp4 127.0.0.1:" + std::to_string(first.boundPort()) +
                        ": bind: " + std::strerror(EADDRINUSE));
}

}  // namespace
}  // namespace vorlixa
