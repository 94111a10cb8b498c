// The ranking server's HTTP side, on libmicrohttpd: an event-driven server
// whose few worker threads each watch many connections, so that slow or idle
// clients cost a little memory, never a thread. On top of what the library
// bounds (memory per connection, connections per address, idle time), a
// request must be read whole within a deadline however its bytes trickle in.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "api.h"

namespace rank {

struct HttpLimits {
  // The request line, headers and body must all be in this long after the
  // connection opened, the previous answer went out or the request line came.
  std::chrono::milliseconds requestLimit{5000};
  unsigned idleSeconds = 5;  // a silent connection is closed, a kept-alive one too
  // Everything one connection holds while its request is read: the request
  // line and headers must fit (431 past it), so it also caps the header block.
  std::size_t connectionMemory = 16 * 1024;
  std::size_t maxHeaders = 64;  // header lines in one request (431 past it)
  unsigned perAddress = 64;     // open connections from one address, 0: no cap
  unsigned maxConnections = 4096;
  unsigned workers = 8;  // threads answering; each one serves many connections
  int backlog = 4096;    // connections the kernel holds before they are accepted
  // Behind a reverse proxy on this machine: the client's address is the
  // proxy's X-Real-IP header when the connection comes from a loopback address.
  bool behindProxy = false;
};

struct HttpServer;

// A listening TCP socket (IPv4 or IPv6 address); -1 with the reason in `error`.
int listenOn(const std::string& address, int port, int backlog, std::string& error);
// The port a listening socket was given.
int boundPort(int fd);

// Serves `service` on the listening socket until stopHttpServer; null with the
// reason in `error` when the library refuses to start.
std::unique_ptr<HttpServer, void (*)(HttpServer*)> startHttpServer(int listenFd,
                                                                   const HttpLimits& limits,
                                                                   Service& service,
                                                                   std::string& error);
// Accepts no more connections, lets answers already being written finish for
// up to `grace`, then closes every connection and stops the threads.
void stopHttpServer(HttpServer& server, std::chrono::milliseconds grace);

}  // namespace rank
