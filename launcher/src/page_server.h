// The local HTTP server that hands the game page to the browser and refuses everything else.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "launcher.h"

namespace vorlixa {

inline constexpr char kExpectedHost[] = "127.0.0.1:17646";
// Time allowed to read a whole request, headers and body, from the connection's start (or from a
// kept-alive request's first byte); a client that misses it is disconnected without a reply.
inline constexpr std::chrono::seconds kRequestReadLimit{5};
inline constexpr std::chrono::seconds kShutdownDeadline{1};
// Open connections from one address; a newcomer beyond it closes the one of that address that
// has waited longest for its request.
inline constexpr std::size_t kConnectionsPerAddress = 32;

class PageServer {
 public:
  // The page must outlive the server (it is the executable's own constant bytes). Requests
  // must name expectedHost, byte for byte, in their one Host field.
  explicit PageServer(std::string_view page, std::string expectedHost = kExpectedHost);
  ~PageServer();  // shuts down with the usual deadline if still serving
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Binds an IPv4 listener; the error is the system's reason. Port 0 picks a free port.
  ErrorText bind(const std::string& address, int port);
  int boundPort() const;
  // Accepts connections on a background thread until shutdown().
  void startServing();
  // Stops accepting at once and closes every connection that is not being answered (idle, or
  // still sending its request); answers under way may finish within the deadline, after which
  // stragglers are left to end on their own (each answer has its own time limit).
  void shutdown(std::chrono::milliseconds deadline);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorlixa
