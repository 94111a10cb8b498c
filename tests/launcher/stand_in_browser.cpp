// Plays the browser in the launcher tests: records how it was started, loads the page from the
// address given with --app= over a real socket, then waits if asked and exits with the status
// the test chose. Settings come from STAND_IN_REPORT, STAND_IN_EXIT and STAND_IN_HOLD.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Tells whether the launcher gave this process a closed, null or other stream. The null device is
// recognised by its device number, since an open descriptor carries no path to compare.
std::string describeStream(int fd) {
  struct stat info {};
  struct stat null {};
  if (::fstat(fd, &info) != 0) return "closed";
  if (::stat("/dev/null", &null) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == null.st_rdev) {
    return "null";
  }
  return "other";
}

// Fetches http://HOST:PORT/PATH with the Host header a browser would send.
std::string fetch(const std::string& url) {
  const std::string prefix = "http://";
  // An empty url, as when no --app= argument was given, ends here too, and the report then says
  // "status none".
  if (url.rfind(prefix, 0) != 0) return {};
  const size_t pathStart = url.find('/', prefix.size());
  const std::string hostPort = url.substr(prefix.size(), pathStart - prefix.size());
  const size_t colon = hostPort.find(':');
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(std::atoi(hostPort.c_str() + colon + 1)));
  inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &addr.sin_addr);
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return {};
  }
  // Asking the server to close the connection is what ends the read loop below, which runs until
  // recv returns 0 or an error.
  const std::string request = "GET " + url.substr(pathStart) + " HTTP/1.1\r\nHost: " + hostPort +
                              "\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[65536];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;) reply.append(buffer, n);
  ::close(fd);
  return reply;
}

// Gives up after a minute, so a browser whose test ended early does not stay behind for good.
void waitForFile(const std::string& path) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  struct stat info {};
  while (::stat(path.c_str(), &info) != 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// An unset variable reads as empty, which means no report, no waiting and exit status 0.
std::string setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string reportPath = setting("STAND_IN_REPORT");
  std::string report;
  std::string url;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    report += "arg " + arg + "\n";
    if (arg.rfind("--app=", 0) == 0) url = arg.substr(6);
  }
  report += "stdin " + describeStream(0) + "\nstdout " + describeStream(1) + "\nstderr " +
            describeStream(2) + "\n";
  const std::string reply = fetch(url);
  const size_t headEnd = reply.find("\r\n\r\n");
  // In "HTTP/1.1 200 OK" the code takes characters 9 to 11, so a reply needs at least 12
  // characters to have one.
  report += "status " + (reply.size() >= 12 ? reply.substr(9, 3) : std::string("none")) + "\n";
  if (!reportPath.empty()) {
    std::ofstream(reportPath + ".page", std::ios::binary)
        << (headEnd == std::string::npos ? "" : reply.substr(headEnd + 4));
    // The page is written first and the report is renamed into place last, so a test that sees the
    // report finds both files complete.
    std::ofstream(reportPath + ".tmp", std::ios::binary) << report;
    std::rename((reportPath + ".tmp").c_str(), reportPath.c_str());
  }
  // Waits only after the report is out, because the tests watch for the report before they create
  // the release file.
  if (!setting("STAND_IN_HOLD").empty()) waitForFile(setting("STAND_IN_HOLD"));
  return std::atoi(setting("STAND_IN_EXIT").c_str());
}
