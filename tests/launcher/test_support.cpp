/*
 * Gives the launcher tests private folders, reversible environment changes and a small blocking
 * HTTP client for 127.0.0.1. The folder and environment helpers do their work in the constructor
 * and undo it in the destructor, so scopes decide how long a change lasts. On the network side a
 * request is built as text, exchanged over a fresh connection until the server closes it, and then
 * split into status, headers and body. The port probe and the raw exchange share one connect
 * function, which reports failure as -1.
 */
#include "test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorlixa::testing {

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
  // holds the folder's real name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlixa-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload that takes an error code does not throw when a file can't be removed, as an
  // exception leaving a destructor would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::str(const std::string& relative) const {
  // The empty case is separate because joining a path with an empty one would add a trailing
  // slash.
  return relative.empty() ? path_.string() : (path_ / relative).string();
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // The old value is copied before the change, since setenv may invalidate the pointer from
  // getenv. A variable that was not set leaves previous_ empty, and the destructor then removes it
  // again.
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void writeExecutable(const std::filesystem::path& path, const std::string& content) {
  writeFile(path, content);
  // Replaces the whole mode, so the file ends up as 0700.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string readFile(const std::filesystem::path& path) {
  // A file that can't be opened reads as an empty string, so callers can't tell it from an empty
  // file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The name must be given in lower case, as parseReply stores it; a missing header gives an empty
// string.
std::string HttpReply::header(const std::string& lowerName) const {
  const auto found = headers.find(lowerName);
  return found == headers.end() ? std::string() : found->second;
}

int connectTo(int port) {
  // Close-on-exec keeps a browser started from the same process from inheriting the socket, which
  // would hold the connection open after the test closes its end.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Probes with a real connection, so a listening server sees a client that leaves without sending
// anything.
bool somethingListensOn(int port) {
  const int fd = connectTo(port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool closedByPeerWithin(int fd, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    // The remaining time is cut to whole milliseconds, so 0.4 ms becomes 0; adding 1 keeps poll
    // from spinning through the last fraction.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    // Both an orderly end (0) and an error such as a reset (-1) count as closed.
    if (::recv(fd, buffer, sizeof(buffer), 0) <= 0) return true;
  }
  return false;
}

std::string exchangeRaw(int port, const std::string& request, std::chrono::seconds limit) {
  const int fd = connectTo(port);
  if (fd < 0) throw std::runtime_error("cannot connect to port " + std::to_string(port));
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string received;
  char buffer[65536];
  const auto end = std::chrono::steady_clock::now() + limit;
  // Polls in slices of 200 ms so that the limit is checked even when the server is silent. At the
  // limit it returns what has arrived, without an error.
  while (std::chrono::steady_clock::now() < end) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 200) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return received;
}

HttpReply parseReply(const std::string& raw) {
  HttpReply reply;
  const size_t headEnd = raw.find("\r\n\r\n");
  // A reply without a complete head keeps status 0, so a test comparing the status fails plainly.
  if (headEnd == std::string::npos) return reply;
  reply.head = raw.substr(0, headEnd);
  reply.body = raw.substr(headEnd + 4);
  std::istringstream lines(reply.head);
  std::string line;
  std::getline(lines, line);
  if (line.rfind("HTTP/1.1 ", 0) == 0) reply.status = std::atoi(line.c_str() + 9);
  while (std::getline(lines, line)) {
    // getline splits at the line feed and leaves the carriage return, which would otherwise end up
    // in the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t valueStart = line.find_first_not_of(' ', colon + 1);
    reply.headers.emplace(name, valueStart == std::string::npos ? "" : line.substr(valueStart));
  }
  return reply;
}

HttpReply request(int port, const std::string& method, const std::string& target,
                  const std::optional<std::string>& host, const std::string& extraFields) {
  std::string raw = method + " " + target + " HTTP/1.1\r\n";
  if (host) raw += "Host: " + *host + "\r\n";
  raw += "Connection: close\r\n" + extraFields;
  // The body "hi" has the two bytes that Content-Length announces; other methods end after the
  // blank line.
  if (method == "POST" || method == "PUT")
    raw += "Content-Length: 2\r\n\r\nhi";
  else
    raw += "\r\n";
  return parseReply(exchangeRaw(port, raw));
}

}  // namespace vorlixa::testing
