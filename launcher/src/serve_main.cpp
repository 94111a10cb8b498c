// The launcher's page server on its own, for the browser tests: serves the
// embedded page on 127.0.0.1:17646 until SIGTERM or SIGINT, then shuts down the
// way the launcher does when its browser exits.
#include <csignal>
#include <cstdio>

#include "page.h"
#include "page_server.h"

int main() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Block before the server's threads start so only sigwait below sees them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  vorlixa::PageServer server(vorlixa::pageBytes());
  if (const auto error = server.bind("127.0.0.1", 17646)) {
    std::fprintf(stderr, "vorlixa-serve: %s\n", error->c_str());
    return 1;
  }
  server.startServing();
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.shutdown(vorlixa::kShutdownDeadline);
  return 0;
}
