// The launcher takes no arguments: everything it needs is fixed or found on the system.
#include "launcher.h"

int main() {
  return vorlixa::launcherMain(vorlixa::nativePlatform());
}
