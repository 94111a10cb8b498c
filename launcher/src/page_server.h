// The local HTTP server that hands the game page to the browser and refuses everything else.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "launcher.h"

namespace vorlixa {

inline constexpr char kExpectedHost[] = "127.0.0.1:17646";
inline constexpr std::chrono::seconds kHeaderReadLimit{5};
inline constexpr std::chrono::seconds kShutdownDeadline{1};

class PageServer {
 public:
  // The page must outlive the server (it is the executable's own constant bytes).
  explicit PageServer(std::string_view page);
  ~PageServer();  // shuts down with the usual deadline if still serving
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Binds an IPv4 listener; the error is the system's reason. Port 0 picks a free port.
  ErrorText bind(const std::string& address, int port);
  int boundPort() const;
  // Accepts connections on a background thread until shutdown().
  void startServing();
  // Stops accepting at once, lets requests in flight finish and waits for them at most the
  // deadline; then the listener is closed and stragglers are left to end on their own.
  void shutdown(std::chrono::milliseconds deadline);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorlixa
