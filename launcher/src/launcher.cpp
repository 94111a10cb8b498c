#include "launcher.h"

#include "page.h"
#include "page_server.h"

namespace vorlixa {

std::string profileDirectory(const std::string& base, char pathSeparator) {
  std::string path = base;
  for (const char* part : {"Tarnwick", "Vorlixa", "BrowserProfile"}) {
    if (!path.empty() && path.back() != pathSeparator) path += pathSeparator;
    path += part;
  }
  return path;
}

std::vector<std::string> browserArguments(const std::string& profileDir) {
  return {"--user-data-dir=" + profileDir,
          "--app=" + std::string(kPageUrl),
          "--start-fullscreen",
          "--no-first-run",
          "--no-default-browser-check",
          "--disable-background-mode"};
}

ErrorText run(const Platform& platform) {
  // Checked first: nothing is created for a user the browser would refuse anyway.
  if (platform.checkUser) {
    if (ErrorText error = platform.checkUser()) return error;
  }
  const std::string browser = platform.findBrowser();
  if (browser.empty()) return platform.installMessage;

  // Asked even when LOCALAPPDATA makes the answer unnecessary: a broken user environment is
  // reported the same way whatever else is set.
  const PathOrError configDir = platform.userConfigDir();
  if (configDir.error) return configDir.error;

  std::string base = platform.getEnv("LOCALAPPDATA");
  if (base.empty()) base = configDir.path;
  const std::string profileDir = profileDirectory(base, platform.pathSeparator);
  if (ErrorText error = platform.makePrivateDirectories(profileDir)) return error;

  // Bound before the browser starts, so its first request always finds the server ready.
  PageServer server(pageBytes());
  if (ErrorText error = server.bind(kLoopbackAddress, kPort)) {
    return std::string(kPortBusySentence) + "\n" + *error;
  }
  server.startServing();
  ErrorText browserResult = platform.runAndWait(browser, browserArguments(profileDir));
  server.shutdown(kShutdownDeadline);
  return browserResult;
}

int launcherMain(const Platform& platform) {
  if (ErrorText error = run(platform)) platform.notify(*error);
  return 0;
}

}  // namespace vorlixa
