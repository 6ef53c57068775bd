/*
 * Runs a program with its standard output on a pipe, drained to its end before the exit code is
 * taken; failures come back as empty or default results.
 */
#include "win32/child_process.h"

#include "platform/win32/win32.h"

namespace child_process {

std::string ProgramFolder() {
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  const std::string path(self, n);
  // With no separator found, npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.find_last_of("\\/") + 1);
}

Output Run(const std::string& exe, const std::string& arguments, const std::string& workDir) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::string command = "\"" + exe + "\" " + arguments;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  const bool started =
      CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     workDir.empty() ? nullptr : workDir.c_str(), &si, &pi);
  // ReadFile reports the end only once no write handle is open, so with the parent's copy still
  // open the loop below would hang.
  CloseHandle(writeEnd);
  Output out;
  if (started) {
    char buffer[256];
    DWORD got = 0;
    // Reading comes before the wait, as a child blocked on a full pipe would never exit.
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
      out.text.append(buffer, got);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    out.exited = GetExitCodeProcess(pi.hProcess, &code) && code == 0;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(readEnd);
  return out;
}

}  // namespace child_process
