/*
 * Supplies the launcher with its Linux system calls: reading the environment, creating folders,
 * starting a program and waiting for it, and telling the player about an error. nativePlatform
 * hands these functions over in a Platform, so callers reach them through its members. Stop
 * signals tie two functions together: holdStopSignals blocks them and the wait loop in
 * runProgramAndWait later takes them, so the block has to come first. Failures come back as text,
 * and an empty ErrorText means success.
 */
#include "platform_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "browser_lookup.h"

extern char** environ;

namespace vorlixa {
namespace {

// An unset variable and one set to nothing both come back empty, so callers test for empty alone.
std::string envValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

// stat follows symbolic links, so a link to a folder counts as a folder; a path that can't be
// examined does not.
bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Trailing slashes are skipped first: /home/user/ gives /home, and /home gives /. A bare name, /
// itself and an empty path give an empty string, which ends the recursion in
// makePrivateDirectoriesOnLinux.
std::string parentOf(const std::string& path) {
  const size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return {};
  const size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Empty means the program exited with 0; runProgramAndWait turns that into success.
std::string describeWaitStatus(int status) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return {};
    return "exit status " + std::to_string(code);
  }
  if (WIFSIGNALED(status)) return std::string("signal: ") + strsignal(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

bool hasDesktopSession() {
  return !envValue("DISPLAY").empty() || !envValue("WAYLAND_DISPLAY").empty();
}

std::vector<std::string> dialogArguments(const std::string& tool, const std::string& text) {
  if (tool == "zenity") {
    // No markup: the text is shown as written, even with '<' or '&' in a system message.
    return {"--error", "--no-markup", std::string("--title=") + kCaption, "--text=" + text};
  }
  return {"--title", kCaption, "--error", text};
}

}  // namespace

ErrorText refuseRoot(uid_t effectiveUser) {
  if (effectiveUser != 0) return std::nullopt;
  return "Vorlixa was started as the administrator (root). The browser that shows the game "
         "refuses to run as root, so the game can't open.\n"
         "Start Vorlixa again as your normal desktop user, without sudo.";
}

// Folders are ruled out because their execute bit means permission to enter, so access alone would
// accept them.
bool isRunnableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

PathOrError linuxConfigDir() {
  const std::string xdg = envValue("XDG_CONFIG_HOME");
  if (!xdg.empty()) {
    // A relative value is an error; it does not fall back to HOME.
    if (xdg[0] != '/') return {{}, "path in $XDG_CONFIG_HOME is relative"};
    return {xdg, std::nullopt};
  }
  const std::string home = envValue("HOME");
  if (home.empty()) return {{}, "neither $XDG_CONFIG_HOME nor $HOME are defined"};
  return {home + "/.config", std::nullopt};
}

// Works from the top down by recursion: for /home/user/.config/x with /home/user present, it makes
// .config and then x, both with mode 0700. Folders that already exist keep their mode.
ErrorText makePrivateDirectoriesOnLinux(const std::string& path) {
  if (isDirectory(path)) return std::nullopt;
  const std::string parent = parentOf(path);
  if (!parent.empty() && parent != path) {
    if (ErrorText error = makePrivateDirectoriesOnLinux(parent)) return error;
  }
  if (::mkdir(path.c_str(), 0700) != 0) {
    const int code = errno;
    // Another process may have made the folder since the check at the top, which is as good as
    // making it here. errno was copied beforehand because the stat inside isDirectory can
    // overwrite it.
    if (code == EEXIST && isDirectory(path)) return std::nullopt;
    // Something that is not a folder already sits where a folder has to go.
    return "mkdir " + path + ": " + std::strerror(code == EEXIST ? ENOTDIR : code);
  }
  return std::nullopt;
}

// Used for both blocking and waiting, so the two sets stay equal: a signal blocked but not waited
// for would just stay pending.
sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

void holdStopSignals() {
  const sigset_t signals = stopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

ErrorText runProgramAndWait(const std::string& program, const std::vector<std::string>& args) {
  // argv borrows the buffers of program and args, which outlive the spawn call, and it needs the
  // closing null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The program starts with no signal held back, whatever the launcher holds.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without this flag the mask set above is ignored and the child inherits the launcher's blocked
  // SIGTERM and SIGINT.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  // posix_spawn returns the error number itself, so errno is not consulted. It takes program as a
  // path and does not search PATH.
  const int spawnError =
      posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) return "start " + program + ": " + std::strerror(spawnError);

  // Looks for the program's end every so often, and between looks takes a held stop signal,
  // which ends the wait as if the program had ended well.
  const sigset_t signals = stopSignals();
  const timespec interval{0, 100 * 1000 * 1000};
  int status = 0;
  for (;;) {
    // With WNOHANG a result of 0 means the child still runs, and the loop goes on to the signal
    // wait.
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return std::string("wait: ") + std::strerror(errno);
    // Doubles as the pause between looks: it sleeps for up to 100 ms and returns the signal's
    // number if one arrives, or -1 on timeout. The signals must already be blocked, or they would
    // act on the process in the usual way instead of being taken here.
    if (sigtimedwait(&signals, nullptr, &interval) > 0) return std::nullopt;
  }
  std::string description = describeWaitStatus(status);
  if (description.empty()) return std::nullopt;
  return description;
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<std::string>& dialogToolDirectories() {
  static const std::vector<std::string> dirs{"/usr/local/bin", "/usr/bin", "/bin"};
  return dirs;
}

// zenity is tried in all the directories before kdialog. The first runnable tool ends the search
// even if it fails to start or reports an error; the text is on standard error by then.
void notifyOnLinux(const std::string& text, const std::vector<std::string>& toolDirs) {
  std::cerr << text << std::endl;
  if (!hasDesktopSession()) return;
  for (const char* tool : {"zenity", "kdialog"}) {
    for (const std::string& dir : toolDirs) {
      const std::string path = dir + "/" + tool;
      if (!isRunnableFile(path)) continue;
      runProgramAndWait(path, dialogArguments(tool, text));
      return;
    }
  }
}

Platform nativePlatform() {
  Platform platform;
  platform.pathSeparator = '/';
  // Unlike on Windows, Chromium is a usual browser here, so it is named too.
  platform.installMessage = "Install Microsoft Edge, Google Chrome or Chromium.";
  platform.checkUser = [] { return refuseRoot(::geteuid()); };
  platform.findBrowser = [] {
    return findLinuxBrowser(usualLinuxBrowsers(), envValue, isRunnableFile);
  };
  platform.userConfigDir = linuxConfigDir;
  platform.getEnv = envValue;
  platform.makePrivateDirectories = makePrivateDirectoriesOnLinux;
  platform.runAndWait = runProgramAndWait;
  // Binds the fixed tool folders here, since notify takes the text alone.
  platform.notify = [](const std::string& text) { notifyOnLinux(text, dialogToolDirectories()); };
  return platform;
}

}  // namespace vorlixa
