/*
 * Supplies the launcher with its Windows system calls for environment, folders, child process and
 * error box, handed over by nativePlatform in a Platform. Callers pass and receive narrow strings,
 * which toUtf16 and toUtf8 convert at the edge. A program start goes from runAndWaitOnWindows,
 * which builds the command line, to startAndWait, which blocks until the child ends. Folder
 * creation climbs to the nearest existing parent and creates downwards from there.
 */
#include <windows.h>

#include "browser_lookup.h"
#include "launcher.h"
#include "windows_command_line.h"
#include "windows_text.h"

namespace vorlixa {
namespace {

constexpr UINT kErrorIconStyle = 16;  // MB_ICONERROR with the single OK button

std::string envValue(const std::string& name) {
  const std::optional<std::wstring> wideName = toUtf16(name);
  if (!wideName) return {};
  std::wstring value(256, L'\0');
  for (;;) {
    // Returns the length without the terminator if the value fits, or the size needed with the
    // terminator if it doesn't. A value of 300 characters gives 301 at first; the buffer grows to
    // 301 and the second call returns 300. The loop also copes with a value that grows between
    // calls.
    const DWORD length =
        GetEnvironmentVariableW(wideName->c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return toUtf8(value);
    }
    value.resize(length);
  }
}

DWORD attributesOf(const std::string& path) {
  const std::optional<std::wstring> widePath = toUtf16(path);
  // A path that can't be converted looks the same as one that does not exist.
  return widePath ? GetFileAttributesW(widePath->c_str()) : INVALID_FILE_ATTRIBUTES;
}

bool isExistingFile(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isDirectory(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  // INVALID_FILE_ATTRIBUTES has all its bits set, the folder bit included, so without the first
  // test a missing path would pass for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The folder above path, or empty at a drive root, a share root or a bare name.
std::string parentOf(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && isSeparator(path[end - 1])) --end;
  while (end > 0 && !isSeparator(path[end - 1])) --end;
  while (end > 0 && isSeparator(path[end - 1])) --end;
  // C:\Users shrinks to C:, whose colon marks a drive that can't be created, so the climb stops.
  if (end == 0 || path[end - 1] == ':') return {};
  return path.substr(0, end);
}

PathOrError roamingAppDataDir() {
  const std::string appData = envValue("AppData");
  if (appData.empty()) return {{}, "%AppData% is not defined"};
  return {appData, std::nullopt};
}

// Windows has no mode bits: the folder takes its permissions from the user's own
// application-data folder, which only that user can open.
ErrorText makeDirectories(const std::string& path) {
  if (isDirectory(path)) return std::nullopt;
  const std::string parent = parentOf(path);
  if (!parent.empty()) {
    // Parents come first because CreateDirectoryW makes a single level and fails if the folder
    // above is missing.
    if (ErrorText error = makeDirectories(parent)) return error;
  }
  const std::optional<std::wstring> widePath = toUtf16(path);
  if (!widePath) return "mkdir " + path + ": invalid path";
  if (!CreateDirectoryW(widePath->c_str(), nullptr)) {
    // Read before isDirectory, whose own calls can change the last error. A folder that appeared
    // since the first check counts as success, while a file of that name is reported.
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS && isDirectory(path)) return std::nullopt;
    return "mkdir " + path + ": " + systemMessage(code);
  }
  return std::nullopt;
}

// TRUE makes the handle inheritable, which the handle list in startAndWait requires of its
// entries.
HANDLE openInheritableNul(DWORD access) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the child with the NUL device as its standard handles, and lets it inherit those two
// handles only (never the listener or any other handle of the launcher).
ErrorText startAndWait(const std::wstring& program, std::wstring commandLine) {
  HANDLE input = openInheritableNul(GENERIC_READ);
  HANDLE output = openInheritableNul(GENERIC_WRITE);
  HANDLE inherited[] = {input, output};
  SIZE_T attributeSize = 0;
  // This first call is expected to fail: with no buffer it just writes the bytes needed for one
  // attribute into attributeSize.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeSize);
  std::string attributeStorage(attributeSize, '\0');
  auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStorage.data());
  InitializeProcThreadAttributeList(attributes, 1, 0, &attributeSize);
  // The list keeps a pointer to the array, not a copy, so inherited has to live until the list is
  // deleted.
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                            sizeof(inherited), nullptr, nullptr);

  STARTUPINFOEXW startup{};
  // The size of the extended structure, together with EXTENDED_STARTUPINFO_PRESENT below, makes
  // Windows read lpAttributeList.
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = output;
  startup.lpAttributeList = attributes;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the by-value parameter. Handle
  // inheritance must be TRUE for the list to take effect; the list then narrows it.
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                      nullptr, nullptr, &startup.StartupInfo, &process);
  // Saved at once, because the cleanup calls below can replace the last error.
  const DWORD startError = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  CloseHandle(input);
  CloseHandle(output);
  if (!started) return "start " + toUtf8(program) + ": " + systemMessage(startError);

  CloseHandle(process.hThread);
  // Waits without a time limit; unlike the Linux counterpart, no stop signal ends it early.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  if (exitCode == 0) return std::nullopt;
  // The code is unsigned, so a child that ends with 0xC0000005 is reported as 3221225477.
  return "exit status " + std::to_string(exitCode);
}

// The program is used twice: as the path to start and, quoted where needed, as the first word of
// the command line. If either conversion fails, nothing is started.
ErrorText runAndWaitOnWindows(const std::string& program, const std::vector<std::string>& args) {
  const std::optional<std::wstring> wideProgram = toUtf16(program);
  const std::optional<std::wstring> commandLine = toUtf16(windowsCommandLine(program, args));
  if (!wideProgram || !commandLine) return "start " + program + ": invalid argument";
  return startAndWait(*wideProgram, *commandLine);
}

using MessageBoxFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);

// Looked up by name on first use, so user32.dll is not among the executable's imports.
MessageBoxFunction messageBox() {
  // Runs once, and a failure is remembered too, so null stays null on later calls. The library is
  // not released, which keeps the pointer valid.
  static const MessageBoxFunction function = [] {
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    if (user32 == nullptr) return MessageBoxFunction{};
    return reinterpret_cast<MessageBoxFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxW")));
  }();
  return function;
}

void showMessageBox(const std::string& text) {
  const MessageBoxFunction show = messageBox();
  if (show == nullptr) return;
  // These optionals own the wide strings and must live until the call returns, which is when the
  // player closes the box.
  const std::optional<std::wstring> wideText = toUtf16(text);
  const std::optional<std::wstring> wideCaption = toUtf16(kCaption);
  show(nullptr, wideText ? wideText->c_str() : nullptr,
       wideCaption ? wideCaption->c_str() : nullptr, kErrorIconStyle);
}

}  // namespace

// checkUser is left as Platform sets it up; the Linux counterpart assigns its root check there.
Platform nativePlatform() {
  Platform platform;
  platform.pathSeparator = '\\';
  platform.installMessage = "Install Microsoft Edge or Google Chrome.";
  platform.findBrowser = [] { return findWindowsBrowser(envValue, isExistingFile); };
  platform.userConfigDir = roamingAppDataDir;
  platform.getEnv = envValue;
  platform.makePrivateDirectories = makeDirectories;
  platform.runAndWait = runAndWaitOnWindows;
  platform.notify = showMessageBox;
  return platform;
}

}  // namespace vorlixa
