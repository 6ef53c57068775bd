#include "win32/unix_command.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include "platform/win32/win32.h"

namespace unix_command {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int Run(const std::string& command, std::string* output) {
  static std::atomic<int> serial{0};
  // Wine shows the machine's root as drive Z:.
  const std::string base = "/tmp/brimel-unix-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(++serial);
  const std::string windowsBase = "Z:" + base;
  std::string line = "Z:\\bin\\sh -c \"( " + command + " ) >" + base + ".out 2>&1; echo $? >" +
                     base + ".tmp; mv " + base + ".tmp " + base + ".rc\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return -1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (int i = 0; i < 4000; ++i) {
    std::string status = ReadAll(windowsBase + ".rc");
    if (!status.empty()) {
      if (output) *output = ReadAll(windowsBase + ".out");
      DeleteFileA((windowsBase + ".rc").c_str());
      DeleteFileA((windowsBase + ".out").c_str());
      return std::stoi(status);
    }
    Sleep(5);
  }
  return -1;
}

std::string OwnPid() {
  // Wine starts Unix programs detached, and resolves /proc/self elsewhere:
  // the process is the one named after this program (Wine puts the program
  // first among its arguments) with this program's display (each test has a
  // display of its own).
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n);
  std::string name = path.substr(path.find_last_of("\\/") + 1);
  std::string found;
  Run("for d in /proc/[0-9]*; do "
      "tr '\\000' '\\n' <$d/environ 2>/dev/null | grep -qx \"DISPLAY=$DISPLAY\" || continue; "
      "tr '\\000' '\\n' <$d/cmdline 2>/dev/null | head -n 1 | grep -q '" + name + "$' && echo ${d#/proc/}; "
      "done 2>/dev/null",
      &found);
  std::istringstream lines(found);
  std::string pid, more;
  // Exactly one, or none at all.
  if (!(lines >> pid) || (lines >> more) || pid == "1") return {};
  return pid;
}

}  // namespace unix_command
