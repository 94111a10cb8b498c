// Linux pieces of the platform layer that tests reach directly.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "launcher.h"

namespace vorlixa {

// Directories where a desktop dialog tool is looked for. Fixed system folders rather than PATH:
// only the browser lookup follows the user's search path.
const std::vector<std::string>& dialogToolDirectories();

// Prints the text on standard error and, when a desktop session is present, also shows it with
// zenity or kdialog (first found in toolDirs), waiting until the player closes the dialog.
void notifyOnLinux(const std::string& text, const std::vector<std::string>& toolDirs);

// Holds SIGTERM and SIGINT back in the calling thread and in the threads it starts afterwards, so
// that only a wait in runProgramAndWait takes them: called first thing in main.
void holdStopSignals();

// Runs the program (no shell) with /dev/null as its standard input, output and error, and waits
// for it. A held SIGTERM or SIGINT ends the wait early, as if the program had ended with status
// 0, and leaves the program running: the launcher then shuts its server down and ends.
ErrorText runProgramAndWait(const std::string& program, const std::vector<std::string>& args);

// Chromium-based browsers refuse to run as root unless their sandbox is turned off, which the
// launcher never does: for the effective user root this is what to tell the player instead.
ErrorText refuseRoot(uid_t effectiveUser);

bool isRunnableFile(const std::string& path);
PathOrError linuxConfigDir();
ErrorText makePrivateDirectoriesOnLinux(const std::string& path);

}  // namespace vorlixa
