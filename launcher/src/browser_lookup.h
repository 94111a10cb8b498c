// Where the launcher looks for a Chromium-based browser. The lookups are pure functions over an
// environment reader and a file probe, so both platforms' tables can be checked on any system.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorlixa {

using EnvReader = std::function<std::string(const std::string& name)>;
// True when the path exists and can be run as a program (at least: it is not a directory).
using ProgramProbe = std::function<bool(const std::string& path)>;

// Edge, then Chrome, under PROGRAMFILES(X86), PROGRAMFILES and LOCALAPPDATA, then msedge.exe and
// chrome.exe on PATH. Empty when none is found.
std::string findWindowsBrowser(const EnvReader& env, const ProgramProbe& isProgram);

struct LinuxBrowserCandidates {
  std::vector<std::string> installPaths;  // absolute, tried first, in order
  std::vector<std::string> pathNames;     // then looked up on PATH, in order
};

const LinuxBrowserCandidates& usualLinuxBrowsers();

std::string findLinuxBrowser(const LinuxBrowserCandidates& candidates, const EnvReader& env,
                             const ProgramProbe& isProgram);

// Looks a program name up in the absolute directories of a PATH value. Relative entries (and
// empty ones, which mean the current directory) are skipped so that the working directory can
// never decide which program starts.
std::string searchPathList(const std::string& name, const std::string& pathList, char listSeparator,
                           char dirSeparator, const ProgramProbe& isProgram);

}  // namespace vorlixa
