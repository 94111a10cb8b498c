// Plays the browser for the Windows launcher under wine: writes the command line it was given to
// command-line.txt beside itself, then waits until a file named "release" appears there (at most
// a minute) and exits with status 0.
#include <windows.h>

#include <string>

namespace {

std::wstring ownFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring folder = ownFolder();
  const std::wstring commandLine = GetCommandLineW();
  HANDLE record = CreateFileW((folder + L"command-line.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(record, commandLine.data(), static_cast<DWORD>(commandLine.size() * sizeof(wchar_t)),
            &written, nullptr);
  CloseHandle(record);
  const std::wstring release = folder + L"release";
  for (int i = 0; i < 600 && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
    Sleep(100);
  }
  return 0;
}
