/*
 * Finds a browser executable by building candidate paths in order of preference and returning the
 * first one the probe accepts, or an empty string when none passes. Both platform lookups try
 * fixed install locations first and only then read PATH, which they hand to the shared list search
 * one program name at a time. Nothing here touches the system directly: environment values and
 * file checks come in through the two callbacks.
 */
#include "browser_lookup.h"

#include <cstddef>

namespace vorlixa {
namespace {

const char* const kWindowsRoots[] = {"PROGRAMFILES(X86)", "PROGRAMFILES", "LOCALAPPDATA"};
const char* const kWindowsRelativePaths[] = {"Microsoft\\Edge\\Application\\msedge.exe",
                                             "Google\\Chrome\\Application\\chrome.exe"};
const char* const kWindowsPathNames[] = {"msedge.exe", "chrome.exe"};

bool isWindowsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string joinWindowsPath(std::string root, const std::string& relative) {
  // Drops surplus trailing separators but keeps the one after a drive colon: "C:\Apps\\" becomes
  // "C:\Apps", while "C:\" stays. The size check keeps the look at the second-to-last character in
  // range.
  while (root.size() > 1 && isWindowsSeparator(root.back()) && root[root.size() - 2] != ':') {
    root.pop_back();
  }
  if (!root.empty() && !isWindowsSeparator(root.back())) root += '\\';
  return root + relative;
}

bool isAbsoluteDirectory(const std::string& dir, char dirSeparator) {
  if (dirSeparator == '/') return !dir.empty() && dir[0] == '/';
  // "C:tools" and "\tools" both fail, since they depend on a current directory or current drive.
  const bool driveRooted = dir.size() >= 3 && dir[1] == ':' && isWindowsSeparator(dir[2]);
  const bool uncPath = dir.size() >= 2 && isWindowsSeparator(dir[0]) && isWindowsSeparator(dir[1]);
  return driveRooted || uncPath;
}

std::string withoutSurroundingQuotes(const std::string& entry) {
  if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') {
    return entry.substr(1, entry.size() - 2);
  }
  return entry;
}

}  // namespace

std::string searchPathList(const std::string& name, const std::string& pathList, char listSeparator,
                           char dirSeparator, const ProgramProbe& isProgram) {
  std::size_t start = 0;
  // With "<=", an empty list or empty last entry still gets a pass, which the absolute check then
  // rejects. For "a;b" start goes 0, 2, 4 and the loop ends.
  while (start <= pathList.size()) {
    std::size_t end = pathList.find(listSeparator, start);
    if (end == std::string::npos) end = pathList.size();
    std::string dir = pathList.substr(start, end - start);
    // Must precede the absolute check, which would see the quote instead of the drive letter.
    if (dirSeparator == '\\') dir = withoutSurroundingQuotes(dir);
    if (isAbsoluteDirectory(dir, dirSeparator)) {
      const std::string candidate = dirSeparator == '\\'
                                        ? joinWindowsPath(dir, name)
                                        : (dir.back() == '/' ? dir : dir + '/') + name;
      if (isProgram(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::string findWindowsBrowser(const EnvReader& env, const ProgramProbe& isProgram) {
  for (const char* rootName : kWindowsRoots) {
    const std::string root = env(rootName);
    // An empty root would leave a relative candidate, resolved against the working directory.
    if (root.empty()) continue;
    for (const char* relative : kWindowsRelativePaths) {
      const std::string candidate = joinWindowsPath(root, relative);
      if (isProgram(candidate)) return candidate;
    }
  }
  const std::string pathList = env("PATH");
  // Names form the outer loop, so msedge.exe in the last PATH directory still beats chrome.exe in
  // the first.
  for (const char* name : kWindowsPathNames) {
    std::string found = searchPathList(name, pathList, ';', '\\', isProgram);
    if (!found.empty()) return found;
  }
  return {};
}

const LinuxBrowserCandidates& usualLinuxBrowsers() {
  // Vendor packages install under /opt and link a launcher script into /usr/bin; distributions
  // package Chromium under one of two names. Edge first, then Chrome, then Chromium.
  static const LinuxBrowserCandidates candidates{
      {"/opt/microsoft/msedge/msedge", "/usr/bin/microsoft-edge", "/usr/bin/microsoft-edge-stable",
       "/opt/google/chrome/chrome", "/usr/bin/google-chrome", "/usr/bin/google-chrome-stable",
       "/usr/bin/chromium", "/usr/bin/chromium-browser"},
      {"microsoft-edge", "microsoft-edge-stable", "google-chrome", "google-chrome-stable",
       "chromium", "chromium-browser"}};
  return candidates;
}

std::string findLinuxBrowser(const LinuxBrowserCandidates& candidates, const EnvReader& env,
                             const ProgramProbe& isProgram) {
  for (const std::string& path : candidates.installPaths) {
    if (isProgram(path)) return path;
  }
  const std::string pathList = env("PATH");
  for (const std::string& name : candidates.pathNames) {
    std::string found = searchPathList(name, pathList, ':', '/', isProgram);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace vorlixa
