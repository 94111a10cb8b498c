// The HTTP server with the connection handling the library leaves open: a
// deadline for a request's headers as a whole (a client trickling them is cut
// off on time), steady progress for bodies and answers, and idle keep-alive
// connections that end as soon as the server stops. Written for cpp-httplib
// 0.11.x, whose per-connection loop it replaces.
#pragma once

#include <httplib.h>

#include <chrono>

namespace rank {

inline constexpr std::chrono::seconds HEADER_LIMIT{5};
inline constexpr std::chrono::seconds INACTIVITY_LIMIT{5};
inline constexpr std::chrono::seconds KEEP_ALIVE_LIMIT{5};
inline constexpr std::size_t KEEP_ALIVE_REQUESTS = 100;

class LimitedServer final : public httplib::Server {
 public:
  // bodyLimit: no more than this is read of any request body.
  explicit LimitedServer(std::size_t bodyLimit) : bodyLimit_(bodyLimit) {}

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool listening() const { return svr_sock_ != INVALID_SOCKET; }
  std::size_t bodyLimit_;
};

}  // namespace rank
