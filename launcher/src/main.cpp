// The launcher takes no arguments: everything it needs is fixed or found on the system.
#include "launcher.h"
#if !defined(_WIN32)
#include "platform_linux.h"
#endif

int main() {
#if !defined(_WIN32)
  // Before the server's threads start, so that they never take a stop signal themselves.
  vorlixa::holdStopSignals();
#endif
  return vorlixa::launcherMain(vorlixa::nativePlatform());
}
