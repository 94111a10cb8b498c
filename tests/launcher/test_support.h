// Helpers shared by the launcher tests: temporary folders, environment changes that undo
// themselves, and a plain HTTP client over real loopback sockets.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vorlixa::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str(const std::string& relative = "") const;

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, removes) an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

void writeFile(const std::filesystem::path& path, const std::string& content);
void writeExecutable(const std::filesystem::path& path, const std::string& content);
std::string readFile(const std::filesystem::path& path);

struct HttpReply {
  int status = 0;
  std::string head;                                 // status line and header lines as received
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::size_t count(const std::string& lowerName) const { return headers.count(lowerName); }
  std::string header(const std::string& lowerName) const;
};

// Sends the raw bytes to 127.0.0.1:port and reads until the server closes the connection.
std::string exchangeRaw(int port, const std::string& request,
                        std::chrono::seconds limit = std::chrono::seconds(20));
HttpReply parseReply(const std::string& raw);
// A request that closes its connection; extraFields are header lines, each ending in CRLF.
HttpReply request(int port, const std::string& method, const std::string& target,
                  const std::optional<std::string>& host, const std::string& extraFields = "");

// Connects to 127.0.0.1:port; -1 when nothing listens there.
int connectTo(int port);
bool somethingListensOn(int port);
// Whether the peer closed the connection within the limit (reads and drops what arrives).
bool closedByPeerWithin(int fd, std::chrono::milliseconds limit);

}  // namespace vorlixa::testing
