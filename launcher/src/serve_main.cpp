// The launcher's page server on its own, for the browser tests and load runs: serves
// the embedded page on 127.0.0.1:17646 (or on the port given as its one argument, which
// requests then name in their Host, as a browser does) until SIGTERM or SIGINT, then
// shuts down the way the launcher does when its browser exits.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "page.h"
#include "page_server.h"

int main(int argc, char** argv) {
  int port = vorlixa::kPort;
  if (argc > 1) {
    char* end = nullptr;
    const long given = std::strtol(argv[1], &end, 10);
    if (argc > 2 || *end != '\0' || given < 0 || given > 65535) {
      std::fprintf(stderr, "usage: vorlixa-serve [port]\n");
      return 2;
    }
    port = static_cast<int>(given);
  }
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Block before the server's threads start so only sigwait below sees them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  vorlixa::PageServer server(vorlixa::pageBytes(), "127.0.0.1:" + std::to_string(port));
  if (const auto error = server.bind(vorlixa::kLoopbackAddress, port)) {
    std::fprintf(stderr, "vorlixa-serve: %s\n", error->c_str());
    return 1;
  }
  server.startServing();
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.shutdown(vorlixa::kShutdownDeadline);
  return 0;
}
