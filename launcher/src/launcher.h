// The launcher: finds a browser, prepares its profile, serves the page and runs the browser
// for as long as the game is open.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorlixa {

// Nothing when an operation succeeded, otherwise the text to show the player.
using ErrorText = std::optional<std::string>;

struct PathOrError {
  std::string path;
  ErrorText error;
};

inline constexpr char kCaption[] = "Vorlixa 4.7.35";
inline constexpr char kLoopbackAddress[] = "127.0.0.1";
inline constexpr int kPort = 17646;
inline constexpr char kPageUrl[] = "http://127.0.0.1:17646/";
inline constexpr char kPortBusySentence[] =
    "Local port 17646 is busy. Close the previous game instance and try again.";

// Everything run() needs from the operating system. nativePlatform() fills it for the system the
// launcher was built for; tests replace single members (e.g. where the browser is looked for).
struct Platform {
  char pathSeparator = '/';
  // What to tell a player who has none of the browsers the launcher looks for.
  std::string installMessage;
  // Why the browser can't run for the user the launcher runs as, if so. Unset: it always can.
  std::function<ErrorText()> checkUser;
  std::function<std::string()> findBrowser;
  std::function<PathOrError()> userConfigDir;
  std::function<std::string(const std::string& name)> getEnv;
  // Creates the directory and its missing parents, readable by the user only.
  std::function<ErrorText(const std::string& path)> makePrivateDirectories;
  // Starts the program with no standard input or output and waits for it to end.
  std::function<ErrorText(const std::string& program, const std::vector<std::string>& args)>
      runAndWait;
  std::function<void(const std::string& text)> notify;
};

Platform nativePlatform();

std::string profileDirectory(const std::string& base, char pathSeparator);
std::vector<std::string> browserArguments(const std::string& profileDir);

// The whole life of the launcher; returns the error to report, if any.
ErrorText run(const Platform& platform);

// What main() does: run, report a failure once, and always end with status 0.
int launcherMain(const Platform& platform);

}  // namespace vorlixa
