/*
 * Checks how arguments are quoted and joined into one Windows command line that splits back into
 * the same arguments.
 */
#include "windows_command_line.h"

#include <gtest/gtest.h>

namespace vorlixa {
namespace {

TEST(WindowsCommandLine, QuotesArgumentsForTheRuntimeSplitter) {
  // Backslashes double only before a quote: the four characters a\"b become a\\\"b inside quotes,
  // and a trailing backslash doubles only when a closing quote follows.
  const std::pair<std::string, std::string> cases[] = {
      {"--no-first-run", "--no-first-run"},
      {"", "\"\""},
      {"--user-data-dir=C:\\Users\\Ann Lee\\AppData",
       "\"--user-data-dir=C:\\Users\\Ann Lee\\AppData\""},
      {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},
      {"C:\\no\\space\\", "C:\\no\\space\\"},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"tab\there", "\"tab\there\""},
  };
  for (const auto& [arg, quoted] : cases) EXPECT_EQ(quoteWindowsArgument(arg), quoted) << arg;
}

TEST(WindowsCommandLine, JoinsTheProgramAndArgumentsWithSpaces) {
  EXPECT_EQ(
      windowsCommandLine("C:\\Program Files\\b.exe", {"--app=http://127.0.0.1:17646/", "x y"}),
      "\"C:\\Program Files\\b.exe\" --app=http://127.0.0.1:17646/ \"x y\"");
}

}  // namespace
}  // namespace vorlixa
