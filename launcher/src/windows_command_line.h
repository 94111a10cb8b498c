// Building a Windows command line: the child splits it back into arguments with the usual
// C runtime rules, so each argument is quoted for exactly those rules.
#pragma once

#include <string>
#include <vector>

namespace vorlixa {

std::string quoteWindowsArgument(const std::string& arg);
std::string windowsCommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace vorlixa
