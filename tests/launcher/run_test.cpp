// The whole launcher run on Linux: the real platform layer, the real server on 127.0.0.1:17646
// and a stand-in browser (a script found by the browser lookup) that loads the page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>

#include "browser_lookup.h"
#include "launcher.h"
#include "platform_linux.h"
#include "test_support.h"

namespace vorlixa {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

// The text must not hold a single quote itself, since that would end the quoting; spaces, dollar
// signs and the like stay literal to the shell.
std::string shellQuoted(const std::string& text) {
  return "'" + text + "'";
}

// Gives each test its own folder and an environment that points into it. The order of the members
// matters: root comes first because home and local are built from its path, and it is destroyed
// last, after the variables have been put back.
class LauncherRun : public ::testing::Test {
 public:  // the failure table's set-up steps reach into the fixture
  testing::TempDir root;
  // With both display variables removed there is no desktop session, so a failure message goes to
  // standard error and no dialog opens on the machine that runs the tests.
  ScopedEnv noDisplay{"DISPLAY", std::nullopt};
  ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};
  ScopedEnv home{"HOME", root.str("home")};
  ScopedEnv xdg{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv local{"LOCALAPPDATA", root.str("local")};

  // The launcher always takes port 17646; on a shared machine another program may hold it for a
  // while, so wait for it rather than report a failure that isn't the launcher's.
  void SetUp() override {
    // Up to 600 waits of 100 ms, about a minute, before the assertion below gives up.
    for (int i = 0; i < 600 && testing::somethingListensOn(kPort); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(testing::somethingListensOn(kPort)) << "port 17646 is held by another program";
  }

  // The browser script puts this file in place by a rename once the page load is over, so the
  // tests poll for its existence and may then read it whole.
  std::string reportPath() const { return root.str("report"); }
  std::string report() const { return testing::readFile(reportPath()); }

  // The real platform, except that the browser is looked for only in this test's folders.
  Platform platformWithStandIn(int exitStatus, const std::string& holdFile = "") const {
    testing::writeExecutable(root.path() / "bin" / "chromium",
                             "#!/bin/sh\nSTAND_IN_REPORT=" + shellQuoted(reportPath()) +
                                 " STAND_IN_EXIT=" + std::to_string(exitStatus) +
                                 " STAND_IN_HOLD=" + shellQuoted(holdFile) + " exec " +
                                 shellQuoted(VORLIXA_STAND_IN_BROWSER) + " \"$@\"\n");
    return platformFindingBrowserIn(root.str("bin"));
  }

  Platform platformFindingBrowserIn(const std::string& pathValue) const {
    Platform platform = nativePlatform();
    // Build machines often run these tests as root; the stand-in browser has no sandbox to mind.
    platform.checkUser = [] { return refuseRoot(1000); };
    // The fixed path does not exist, which leaves the search for the name chromium in the folders
    // of pathValue.
    const LinuxBrowserCandidates candidates{{root.str("opt/none")}, {"chromium"}};
    // The lambdas capture by value because the returned platform outlives this function's locals.
    // The variable reader ignores the name it is asked for and answers pathValue, so the machine's
    // own PATH plays no part.
    platform.findBrowser = [candidates, pathValue] {
      return findLinuxBrowser(
          candidates, [pathValue](const std::string&) { return pathValue; }, isRunnableFile);
    };
    return platform;
  }
};

// Runs the launcher inside the test process and returns what it wrote to standard error; the
// launcher's own exit status comes back through the pointer.
std::string runCapturingMessages(const Platform& platform, int* exitStatus) {
  ::testing::internal::CaptureStderr();
  *exitStatus = launcherMain(platform);
  return ::testing::internal::GetCapturedStderr();
}

TEST_F(LauncherRun, BrowserExitStatusDecidesWhetherAMessageIsShown) {
  // Status 0 must give no output at all, while 3 must give exactly one line. The launcher itself
  // still returns 0 in both cases.
  const std::pair<int, std::string> cases[] = {{0, ""}, {3, "exit status 3\n"}};
  for (const auto& [browserStatus, message] : cases) {
    SCOPED_TRACE("browser exits with " + std::to_string(browserStatus));
    // Without this the second pass could read the report left by the first.
    fs::remove(reportPath());
    int exitStatus = -1;
    EXPECT_EQ(runCapturingMessages(platformWithStandIn(browserStatus), &exitStatus), message);
    EXPECT_EQ(exitStatus, 0);

    // The fixture points LOCALAPPDATA at root/local, so the profile path starts there. The report
    // is compared as a whole, which pins the order of the arguments, the three null streams and
    // the reply status.
    const std::string profile = root.str("local/Tarnwick/Vorlixa/BrowserProfile");
    EXPECT_EQ(report(), "arg --user-data-dir=" + profile +
                            "\narg --app=http://127.0.0.1:17646/\narg --start-fullscreen\n"
                            "arg --no-first-run\narg --no-default-browser-check\n"
                            "arg --disable-background-mode\n"
                            "stdin null\nstdout null\nstderr null\nstatus 200\n");
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole pages.
    EXPECT_TRUE(testing::readFile(reportPath() + ".page") == testing::readFile(VORLIXA_GAME_HTML));
    EXPECT_FALSE(testing::somethingListensOn(kPort)) << "the listener outlived the run";
  }
}

TEST_F(LauncherRun, SecondCopyGetsThePortMessageAndTheFirstKeepsServing) {
  // This file does not exist yet; until it is written below, the first browser stays open and its
  // launcher keeps the port.
  const std::string hold = root.str("release-first");
  // Starts as an error text, so a run that never stored its result could not pass for success. The
  // thread writes it, and the test reads it only after the join.
  ErrorText firstResult = "not finished";
  std::thread first([&] { firstResult = run(platformWithStandIn(0, hold)); });
  // Waits up to 500 times 20 ms, or 10 s. Once the report is there, the first copy has bound the
  // port and served the page, so the second copy is sure to meet a busy port.
  for (int i = 0; i < 500 && !fs::exists(reportPath()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(fs::exists(reportPath())) << "the first copy's browser never loaded the page";

  // Runs on the test's own thread and must return with an error while the first copy is still
  // serving.
  const ErrorText second = run(platformWithStandIn(0));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, std::string("Local port 17646 is busy. Close the previous game instance and "
                                 "try again.\nlisten tcp4 127.0.0.1:17646: bind: ") +
                         std::strerror(EADDRINUSE));

  // Has to come before the release file is written, because the first copy stops serving once its
  // browser ends.
  EXPECT_EQ(testing::request(kPort, "GET", "/", "127.0.0.1:17646").status, 200);
  testing::writeFile(hold, "");
  first.join();
  EXPECT_EQ(firstResult, std::nullopt);
}

// The launcher runs in a forked child, so the signal reaches that process and not the test runner.
// The parent waits for the page load, opens an unfinished request, sends SIGTERM and then checks
// the exit, the messages and the port.
TEST_F(LauncherRun, AStopSignalShutsTheServerDownAndEndsTheLauncherWithoutAMessage) {
  const std::string hold = root.str("release-browser");
  const std::string messages = root.str("messages");
  const Platform platform = platformWithStandIn(0, hold);
  const pid_t launcher = ::fork();
  ASSERT_GE(launcher, 0);
  // The child leaves through _exit, which skips destructors and exit handlers; otherwise it would
  // delete the temporary folder that the parent still uses.
  if (launcher == 0) {
    // The child's standard error goes to a file, which the parent reads after the child has ended.
    const int fd = ::open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    holdStopSignals();
    ::_exit(launcherMain(platform));
  }
  for (int i = 0; i < 500 && !fs::exists(reportPath()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A plain EXPECT, because a return at this point would leave the child running and the port
  // taken.
  EXPECT_TRUE(fs::exists(reportPath())) << "the browser never loaded the page";
  // A client still sending its request when the signal comes is not waited for.
  const int slow = testing::connectTo(kPort);
  // The 16 bytes sent next are the request line alone. Without the blank line that ends a request
  // head, the server is still waiting for the rest when the signal arrives.
  EXPECT_GE(slow, 0);
  ::send(slow, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);

  ::kill(launcher, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs and its process id once it has
  // ended, so the loop polls for up to 10 s.
  for (int i = 0; i < 500 && ended == 0; ++i) {
    ended = ::waitpid(launcher, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child that is still running is killed and reaped so that it can't hold the port for later
  // tests. The variable ended stays 0, which makes the assertion below fail.
  if (ended == 0) {
    ::kill(launcher, SIGKILL);
    ::waitpid(launcher, &status, 0);
  }
  // Written before the ASSERT, which would return from the test and leave the browser waiting for
  // its own time limit.
  testing::writeFile(hold, "");  // the browser, left running, may end now
  ASSERT_EQ(ended, launcher) << "the launcher did not end within 10 s";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(testing::readFile(messages), "");
  EXPECT_FALSE(testing::somethingListensOn(kPort));
  if (slow >= 0) {
    EXPECT_TRUE(testing::closedByPeerWithin(slow, std::chrono::seconds(1)));
    ::close(slow);
  }
}

// Both members are functions because they need the fixture: setUp may change its folders or the
// environment before it builds the platform, and expected may need the temporary path for its
// message.
struct FailureCase {
  const char* name;
  std::function<Platform(const LauncherRun&)> setUp;
  std::function<std::string(const LauncherRun&)> expected;
};

TEST_F(LauncherRun, FailuresAreReportedOnceAndStopTheRun) {
  const FailureCase cases[] = {
      {"started as root, even with a browser at hand",
       [](const LauncherRun& t) {
         // A working browser is supplied on purpose, so the user check is the one thing that can
         // stop this run.
         Platform platform = t.platformWithStandIn(0);
         platform.checkUser = [] { return refuseRoot(0); };
         return platform;
       },
       [](const LauncherRun&) {
         return "Vorlixa was started as the administrator (root). The browser that shows the game "
                "refuses to run as root, so the game can't open.\n"
                "Start Vorlixa again as your normal desktop user, without sudo.";
       }},
      {"no browser anywhere",
       [](const LauncherRun& t) { return t.platformFindingBrowserIn(t.root.str("empty")); },
       [](const LauncherRun&) { return "Install Microsoft Edge, Google Chrome or Chromium."; }},
      {"no configuration directory, even with LOCALAPPDATA set",
       [](const LauncherRun& t) {
         // XDG_CONFIG_HOME is already removed by the fixture, so this takes away the last source
         // of a configuration directory. The run must fail even though LOCALAPPDATA would give the
         // profile a place.
         unsetenv("HOME");
         return t.platformWithStandIn(0);
       },
       [](const LauncherRun&) { return "neither $XDG_CONFIG_HOME nor $HOME are defined"; }},
      {"profile directory blocked by a file",
       [](const LauncherRun& t) {
         // A plain file sits where the first profile folder belongs, so the folders below it can't
         // be made.
         testing::writeFile(t.root.path() / "local" / "Tarnwick", "not a folder");
         return t.platformWithStandIn(0);
       },
       [](const LauncherRun& t) {
         return "mkdir " + t.root.str("local/Tarnwick") + ": Not a directory";
       }},
      {"browser that cannot be started",
       [](const LauncherRun& t) {
         // The file is executable, so the lookup accepts it, but its interpreter does not exist.
         // Starting it therefore reports a missing file although the script itself is there.
         testing::writeExecutable(t.root.path() / "bin" / "chromium", "#!/nonexistent/shell\n");
         return t.platformFindingBrowserIn(t.root.str("bin"));
       },
       [](const LauncherRun& t) {
         return "start " + t.root.str("bin/chromium") + ": No such file or directory";
       }},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets HOME anew for each pass and puts it back at the end, which also undoes the case that
    // removes it.
    ScopedEnv restoreHome("HOME", root.str("home"));
    // Clears away the file that one case puts in the profile's place, so the next case gets as far
    // as starting the browser.
    fs::remove_all(root.path() / "local");
    const Platform platform = c.setUp(*this);
    int exitStatus = -1;
    EXPECT_EQ(runCapturingMessages(platform, &exitStatus), c.expected(*this) + "\n");
    EXPECT_EQ(exitStatus, 0);
    // No report means that the browser never ran, whichever step failed.
    EXPECT_FALSE(fs::exists(reportPath()));
    EXPECT_FALSE(testing::somethingListensOn(kPort));
  }
}

// An unset variable (nullopt) and an empty one are separate cases; expectedBase is relative to the
// temporary folder.
struct ProfileCase {
  const char* name;
  std::optional<std::string> localAppData;  // {root} stands for the temporary folder
  std::optional<std::string> xdgConfigHome;
  std::string expectedBase;
};

TEST_F(LauncherRun, ProfileGoesUnderLocalAppDataElseTheConfigDirectoryAndIsPrivate) {
  const ProfileCase cases[] = {
      {"LOCALAPPDATA set", "{root}/local", "{root}/xdg", "local"},
      {"LOCALAPPDATA empty", "", std::nullopt, "home/.config"},
      {"LOCALAPPDATA unset", std::nullopt, "{root}/xdg", "xdg"},
  };
  // The marker {root} is six characters long, so "{root}/xdg" becomes the temporary folder
  // followed by "/xdg". Values without the marker, empty ones and nullopt pass through unchanged.
  const auto expand = [this](std::optional<std::string> value) {
    if (value && value->rfind("{root}", 0) == 0) value = root.str() + value->substr(6);
    return value;
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty folder. This also deletes the browser script, which
    // platformWithStandIn writes again before each run.
    fs::remove_all(root.path());
    fs::create_directories(root.path());
    // These two override the fixture's values for one pass only and restore them when the pass
    // ends.
    ScopedEnv localAppData("LOCALAPPDATA", expand(c.localAppData));
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", expand(c.xdgConfigHome));
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second finds the profile in place
      EXPECT_EQ(run(platformWithStandIn(0)), std::nullopt);
    }
    const fs::path base = root.path() / c.expectedBase;
    // The newline at the end of the searched text makes the path match up to its end, not just as
    // a prefix of a longer one.
    EXPECT_NE(report().find("arg --user-data-dir=" +
                            (base / "Tarnwick/Vorlixa/BrowserProfile").string() + "\n"),
              std::string::npos);
    // Each folder level is checked by itself, as a private last folder would not show that its
    // parents are private too. The mask 0777 drops the file type bits from the mode.
    for (const char* created :
         {"Tarnwick", "Tarnwick/Vorlixa", "Tarnwick/Vorlixa/BrowserProfile"}) {
      struct stat info {};
      ASSERT_EQ(::stat((base / created).c_str(), &info), 0) << created;
      EXPECT_EQ(info.st_mode & 0777, 0700u) << created;
    }
  }
}

TEST(LinuxNotify, ShowsADialogOnlyInADesktopSessionAndAlwaysWritesStandardError) {
  struct Case {
    std::optional<std::string> display, wayland;
    const char* tool;  // the dialog tool present, if any
    bool dialogShown;
  };
  // Either display variable is enough for a dialog. The third case has a tool but no session, the
  // fourth a session but no tool.
  const Case cases[] = {{":0", std::nullopt, "zenity", true},
                        {std::nullopt, "wayland-0", "kdialog", true},
                        {std::nullopt, std::nullopt, "zenity", false},
                        {":0", std::nullopt, nullptr, false}};
  // The characters <&> would be taken as markup by a dialog that parses its text, so they show
  // that the message arrives unchanged.
  const std::string text = "exit status 3 <&>";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool ? c.tool : "no tool") + (c.dialogShown ? " shown" : " hidden"));
    testing::TempDir tools;
    const std::string record = tools.str("record");
    if (c.tool) {
      // The fake tool writes each argument on a line of its own, so the record shows both that it
      // ran and how it was called.
      testing::writeExecutable(
          tools.path() / c.tool,
          "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + shellQuoted(record) + "\n");
    }
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    ::testing::internal::CaptureStderr();
    // The first folder does not exist, so the search has to go on to the second. The record is
    // read as soon as this call returns, so the tool must have finished by then.
    notifyOnLinux(text, {tools.str("missing"), tools.str()});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), text + "\n");
    if (!c.dialogShown) {
      EXPECT_FALSE(fs::exists(record));
    } else if (std::string(c.tool) == "zenity") {
      EXPECT_EQ(testing::readFile(record),
                "--error\n--no-markup\n--title=Vorlixa 4.7.35\n--text=" + text + "\n");
    } else {
      EXPECT_EQ(testing::readFile(record), "--title\nVorlixa 4.7.35\n--error\n" + text + "\n");
    }
  }
}

}  // namespace
}  // namespace vorlixa
