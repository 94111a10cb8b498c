// The page server over real loopback sockets. The server listens on a free port, while requests
// name the game's address in their Host header, as the browser's do.
#include "page_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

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
};

TEST_F(PageServerTest, PageRequestsGetTheWholePageWithItsThreeHeaders) {
  const PageCase cases[] = {{"GET", "/", true},         {"GET", "/game.html", true},
                            {"GET", "/?seed=42", true}, {"GET", "/game.html?v=2&x", true},
                            {"HEAD", "/", false},       {"HEAD", "/game.html", false}};
  for (const PageCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    const HttpReply reply = testing::request(port_, c.method, c.target, kGoodHost);
    EXPECT_EQ(reply.status, 200);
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

TEST_F(PageServerTest, BodiesOverSixtyFourKibAreRefusedHoweverTheirLengthIsGiven) {
  // No body is ever used, so none is read past 64 KiB. A refused body is not read to its end, so
  // the connection ends with the refusal: what follows can't be trusted to start a request.
  const std::string limit(64 * 1024, 'x');
  const std::string over(100 * 1024, 'x');
  struct BodyCase {
    const char* name;
    std::string framing;  // header lines, then the body as sent
    int status;
    bool connectionGoesOn;
  };
  const BodyCase cases[] = {
      {"declared, at the limit", "Content-Length: 65536\r\n\r\n" + limit, 405, true},
      {"declared, over the limit", "Content-Length: 102400\r\n\r\n" + over, 413, false},
      {"chunked, small", "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 405, true},
      {"chunked, over the limit",
       "Transfer-Encoding: chunked\r\n\r\n19000\r\n" + over + "\r\n0\r\n\r\n", 400, false},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [reply, following] = splitReplies(testing::exchangeRaw(
        port_, "POST / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\n" + c.framing + kFollowingGet));
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(following.has_value(), c.connectionGoesOn);
    if (following) {
      EXPECT_EQ(following->status, 200);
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

TEST_F(PageServerTest, ClientTricklingItsHeadersIsCutOffAfterFiveSecondsWhileOthersAreServed) {
  const int slow = testing::connectTo(port_);
  ASSERT_GE(slow, 0);
  const auto connectedAt = std::chrono::steady_clock::now();
  std::atomic<bool> stop{false};
  // One header byte every 300 ms: each single read finishes quickly, the headers never do.
  std::thread trickle([&] {
    const std::string start = "GET / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nX-Slow: ";
    ::send(slow, start.data(), start.size(), MSG_NOSIGNAL);
    while (!stop) {
      ::send(slow, "a", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(300ms);
    }
  });
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(testing::request(port_, "GET", "/", kGoodHost).body == pageBytes());

  const bool cutOff = testing::closedByPeerWithin(slow, 10s);
  const auto elapsed = std::chrono::steady_clock::now() - connectedAt;
  stop = true;
  trickle.join();
  ::close(slow);
  ASSERT_TRUE(cutOff);
  EXPECT_GE(elapsed, 4500ms);
  EXPECT_LE(elapsed, 8s);
}

TEST(PageServerLifecycle, ShutdownKeepsItsDeadlineAndClosesThePort) {
  PageServer server(pageBytes());
  ASSERT_EQ(server.bind(kLoopbackAddress, 0), std::nullopt);
  const int port = server.boundPort();
  server.startServing();
  ASSERT_EQ(testing::request(port, "GET", "/", kGoodHost).status, 200);
  // A connection stuck in its headers is in flight: shutdown waits for it, but not past 1 s.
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
