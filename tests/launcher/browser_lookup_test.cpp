// Browser lookup over real temporary folders. The Windows table is checked here too: Windows
// paths such as "C:\Program Files\..." are mapped onto folders under a temporary directory.
#include "browser_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "test_support.h"

namespace vorlixa {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

// The map is captured by value, so the reader stays valid when it is built from a temporary Env,
// as the Linux test does. An unset variable reads as an empty string, the same as one set to
// nothing.
EnvReader readerOf(const Env& env) {
  return [env](const std::string& name) {
    const auto found = env.find(name);
    return found == env.end() ? std::string() : found->second;
  };
}

// "C:\Program Files\x.exe" lives at <root>/C/Program Files/x.exe.
std::string hostPathOfWindowsPath(const fs::path& root, const std::string& windowsPath) {
  // Anything without a drive, such as "Tools\msedge.exe", maps to a path that should not exist, so
  // a probe for a relative path finds nothing. The size check also keeps substr(3), which skips
  // "C:\", within the string.
  if (windowsPath.size() < 3 || windowsPath[1] != ':') return "/nonexistent";
  std::string rest = windowsPath.substr(3);
  // On the host a backslash is an ordinary character in a file name, so without this the whole
  // path would become one name instead of nested folders.
  for (char& c : rest) c = c == '\\' ? '/' : c;
  return (root / std::string(1, windowsPath[0]) / rest).string();
}

// stat follows symbolic links, so a link to a browser counts and a dangling one does not. Any
// failure of stat reads as "not there".
bool existsAndIsNotADirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

struct WindowsCase {
  const char* name;
  Env env;
  std::vector<std::string> files;        // Windows paths of browser executables
  std::vector<std::string> directories;  // Windows paths of folders named like one
  std::string expected;
};

constexpr char kEdge[] = "Microsoft\\Edge\\Application\\msedge.exe";
constexpr char kChrome[] = "Google\\Chrome\\Application\\chrome.exe";

// Adds exactly one separator, so root must not end in one; the trailing-separator case adds its
// extra backslash only to the variable's value.
std::string under(const std::string& root, const char* relative) {
  return root + "\\" + relative;
}

// Two orders are pinned down. Among the install folders the root decides first and the browser
// second, so Chrome under x86 beats Edge under Program Files. On PATH the name decides first and
// the folder second, so msedge.exe in D:\Bin beats chrome.exe in C:\Tools although C:\Tools is
// listed earlier.
TEST(WindowsBrowserLookup, FollowsTheCandidateTableInOrder) {
  const std::string x86 = "C:\\Program Files (x86)";
  const std::string pf = "C:\\Program Files";
  const std::string local = "C:\\Users\\Ann\\AppData\\Local";
  const Env allRoots{{"PROGRAMFILES(X86)", x86}, {"PROGRAMFILES", pf}, {"LOCALAPPDATA", local}};
  const Env noX86{{"PROGRAMFILES", pf}, {"LOCALAPPDATA", local}};
  const WindowsCase cases[] = {
      {"edge beats chrome under one root",
       allRoots,
       {under(x86, kChrome), under(x86, kEdge)},
       {},
       under(x86, kEdge)},
      {"chrome under x86 beats edge under program files",
       allRoots,
       {under(x86, kChrome), under(pf, kEdge)},
       {},
       under(x86, kChrome)},
      {"x86 root unset, edge only under local app data",
       noX86,
       {under(local, kEdge)},
       {},
       under(local, kEdge)},
      {"empty root is skipped",
       Env{{"PROGRAMFILES(X86)", ""}, {"LOCALAPPDATA", local}},
       {under(local, kChrome)},
       {},
       under(local, kChrome)},
      {"a directory named msedge.exe is passed over",
       allRoots,
       {under(pf, kChrome)},
       {under(x86, kEdge)},
       under(pf, kChrome)},
      {"root with a trailing separator",
       Env{{"PROGRAMFILES", pf + "\\"}},
       {under(pf, kEdge)},
       {},
       under(pf, kEdge)},
      {"PATH: msedge.exe before chrome.exe, then directory order",
       Env{{"PATH", "C:\\Tools;D:\\Bin"}},
       {"C:\\Tools\\chrome.exe", "D:\\Bin\\msedge.exe"},
       {},
       "D:\\Bin\\msedge.exe"},
      {"PATH: quoted entry",
       Env{{"PATH", "\"C:\\My Tools\""}},
       {"C:\\My Tools\\chrome.exe"},
       {},
       "C:\\My Tools\\chrome.exe"},
      {"PATH: empty and relative entries are never searched",
       Env{{"PATH", ";Tools;."}},
       {"C:\\Tools\\msedge.exe"},
       {},
       ""},
      {"PATH: directory named chrome.exe",
       Env{{"PATH", "C:\\Tools"}},
       {},
       {"C:\\Tools\\chrome.exe"},
       ""},
      {"nothing installed", allRoots, {}, {}, ""},
  };
  for (const WindowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that a browser laid out for one cannot satisfy the next.
    testing::TempDir root;
    for (const std::string& file : c.files) {
      testing::writeFile(hostPathOfWindowsPath(root.path(), file), "MZ");
    }
    for (const std::string& dir : c.directories) {
      fs::create_directories(hostPathOfWindowsPath(root.path(), dir));
    }
    // The lookup deals in Windows paths throughout; only the probe translates them, at the moment
    // it looks at the disk.
    const auto probe = [&](const std::string& path) {
      return existsAndIsNotADirectory(hostPathOfWindowsPath(root.path(), path));
    };
    // The returned string is compared exactly, so a doubled backslash after a root with a trailing
    // separator would fail here, even though the host would still find the file.
    EXPECT_EQ(findWindowsBrowser(readerOf(c.env), probe), c.expected);
  }
}

struct LinuxCase {
  const char* name;
  std::vector<std::string> installed;    // relative to the temporary root
  std::vector<std::string> notRunnable;  // files without execute permission
  std::vector<std::string> directories;
  std::string path;  // PATH, with {root} standing for the temporary root
  std::string expected;
};

// Install paths are tried in their listed order before PATH is looked at. On PATH the order of
// names outranks the order of folders: google-chrome in bin2 beats chromium in bin1, because
// google-chrome comes earlier among the names.
TEST(LinuxBrowserLookup, TriesInstallPathsThenSearchPath) {
  const LinuxCase cases[] = {
      {"first install path wins", {"opt/edge", "usr/chrome"}, {}, {}, "", "opt/edge"},
      {"later install path", {"usr/chromium"}, {}, {}, "", "usr/chromium"},
      {"directory named like the browser is passed over",
       {"usr/chrome"},
       {},
       {"opt/edge"},
       "",
       "usr/chrome"},
      {"file that cannot be run is passed over",
       {"usr/chromium"},
       {"opt/edge"},
       {},
       "",
       "usr/chromium"},
      {"install paths before PATH",
       {"usr/chromium", "bin1/google-chrome"},
       {},
       {},
       "{root}/bin1",
       "usr/chromium"},
      {"PATH: name order first, then directory order",
       {"bin1/chromium", "bin2/google-chrome"},
       {},
       {},
       "{root}/bin1:{root}/bin2",
       "bin2/google-chrome"},
      {"PATH: first directory holding the name",
       {"bin1/chromium", "bin2/chromium"},
       {},
       {},
       "{root}/bin1:{root}/bin2/",
       "bin1/chromium"},
      {"PATH: directory named like the browser",
       {"bin2/chromium"},
       {},
       {"bin1/chromium"},
       "{root}/bin1:{root}/bin2",
       "bin2/chromium"},
      {"PATH: empty and relative entries are never searched",
       {"bin1/chromium"},
       {},
       {},
       ":bin1:.",
       ""},
      {"nothing installed", {}, {}, {}, "{root}/bin1", ""},
  };
  for (const LinuxCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir root;
    for (const std::string& file : c.installed) testing::writeExecutable(root.path() / file, "");
    // Written without execute permission, which is all that sets these apart from the installed
    // files; the probe must turn them down.
    for (const std::string& file : c.notRunnable) testing::writeFile(root.path() / file, "");
    for (const std::string& dir : c.directories) fs::create_directories(root.path() / dir);
    // Built anew for each case, since the absolute paths contain that case's temporary root.
    const LinuxBrowserCandidates candidates{
        {root.str("opt/edge"), root.str("usr/chrome"), root.str("usr/chromium")},
        {"microsoft-edge", "google-chrome", "chromium"}};
    std::string pathValue = c.path;
    // Replaces one placeholder per round until none is left, so "{root}/bin1:{root}/bin2" takes
    // two rounds. The 6 is the length of "{root}", and the loop ends only because the inserted
    // path does not contain that text itself.
    for (size_t at; (at = pathValue.find("{root}")) != std::string::npos;) {
      pathValue.replace(at, 6, root.str());
    }
    const auto probe = [](const std::string& path) {
      // Both checks are needed: on a directory X_OK means permission to search it, so a folder
      // named like a browser would usually pass access alone.
      return existsAndIsNotADirectory(path) && ::access(path.c_str(), X_OK) == 0;
    };
    // An empty expectation means no browser was found and has to stay empty instead of being
    // joined to the root.
    const std::string expected = c.expected.empty() ? "" : root.str(c.expected);
    EXPECT_EQ(findLinuxBrowser(candidates, readerOf(Env{{"PATH", pathValue}}), probe), expected);
  }
}

}  // namespace
}  // namespace vorlixa
