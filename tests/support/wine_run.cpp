// Starts a Windows program, waits for it and ends with the exit code the
// system gives for it: wine_run.exe <program> [arguments...], the rest of
// this program's command line passed on as it stands. with-wine.sh runs test
// programs through it.
//
// Why not the program's own Unix exit status under Wine: a process that
// exits leaves the Wine server first, which then counts it ended with its
// code, and only then runs the exit handlers of the Unix libraries it loaded
// (Mesa's among them). The server kills a Unix process still there half a
// second later, so on a loaded machine a program that returned 0 could end
// as SIGKILL. The code read here is the one the program returned.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Ctrl+C and Ctrl+Break reach this process too when they come from a
// terminal (the whole process group gets the signal): the program decides
// what they do, and this one waits for it.
BOOL WINAPI KeepWaiting(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// The command line after this program's own name, as the system splits it.
const wchar_t* AfterOwnName(const wchar_t* line) {
  if (*line == L'"') {
    for (++line; *line && *line != L'"'; ++line) {
    }
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

}  // namespace

int main() {
  std::wstring command = AfterOwnName(::GetCommandLineW());
  if (command.empty()) {
    std::fputs("usage: wine_run.exe <program> [arguments...]\n", stderr);
    return 2;
  }
  ::SetConsoleCtrlHandler(KeepWaiting, TRUE);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi)) {
    std::fprintf(stderr, "wine_run: cannot start %ls (error %lu)\n", command.c_str(),
                 ::GetLastError());
    return 127;
  }
  ::CloseHandle(pi.hThread);
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  // An exception that ended the program: its code, which the 8 bits of a
  // Unix exit status cannot carry.
  if (code >= 0xC0000000u) std::fprintf(stderr, "wine_run: the program ended with exception 0x%08lx\n", code);
  return static_cast<int>(code);
}
