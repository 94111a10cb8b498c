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
