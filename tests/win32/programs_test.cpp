// Whole Windows programs on the entry unit (tests/win32/program.cpp, and the
// demo for its export table): the handles before main and the shutdown after
// it, the marker as the one export, the log held against a second program,
// and the guards around the user procedures under processor faults.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/log_lines.h"
#include "support/testing.h"

using testing_support::Count;
using testing_support::ExpectInOrder;
using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::ReadLogMessages;
using testing_support::ScopedWorkDir;

namespace {

const std::string kClose = "\"Brimel 0.72\" log close";
const std::string kMarker = "\r\n\r\n<<< Based on Brimel >>>\r\n\r\n";

// A run of the program in the current folder, its standard output in
// "out.txt".
class Program {
 public:
  explicit Program(const std::string& args) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    out_ = CreateFileA("out.txt", GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out_;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string command = "\"" + std::string(PROGRAM) + "\" " + args;
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi_);
  }
  ~Program() {
    if (started_ && !ended_) {
      TerminateProcess(pi_.hProcess, 99);
      WaitForSingleObject(pi_.hProcess, INFINITE);
    }
    if (started_) {
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return started_; }
  // The exit code; -1 when the program has not ended within a minute.
  int Wait() {
    if (!started_ || WaitForSingleObject(pi_.hProcess, 60000) != WAIT_OBJECT_0) return -1;
    ended_ = true;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<int>(code);
  }
  std::string Out() const { return ReadFile("out.txt"); }

 private:
  HANDLE out_ = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
  bool ended_ = false;
};

bool WaitForFile(const char* name) {
  for (int i = 0; i < 600; ++i) {
    if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(50);
  }
  return false;
}

void ExpectStartedAndClosed(const std::vector<std::string>& lines) {
  static const std::regex start(R"(^\[(-{6}[0-9]|-{5}[0-9]{2})\] "Brimel 0\.72" log start$)");
  static const std::regex body(R"(^\[-*[0-9]+\] program body$)");
  static const std::regex close(R"(^\[-*[0-9]+\] "Brimel 0\.72" log close$)");
  // Start line first, close line last; the subsystems' start-up lines and
  // the program's own line lie between.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(std::regex_match(lines.front(), start)) << lines.front();
  EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], body)) << lines[lines.size() - 2];
  EXPECT_TRUE(std::regex_match(lines.back(), close)) << lines.back();
}

// The names in a PE file's export table, and for each the first byte of the
// routine it names.
struct Exports {
  bool parsed = false;
  uint32_t functions = 0;
  std::vector<std::string> names;
  std::vector<int> firstBytes;
};

Exports ReadExports(const std::string& path) {
  Exports e;
  std::string f = ReadFile(path);
  auto at = [&](size_t offset, size_t size) { return offset + size <= f.size() ? f.data() + offset : nullptr; };
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return e;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(at(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS64)));
  if (!nt || nt->Signature != IMAGE_NT_SIGNATURE ||
      nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
    return e;
  const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
  if (!at(reinterpret_cast<const char*>(sections) - f.data(),
          nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER)))
    return e;
  // The file offset of an address relative to the image, or 0.
  auto offset = [&](uint32_t rva) -> size_t {
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
        return s.PointerToRawData + (rva - s.VirtualAddress);
    }
    return 0;
  };
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  e.parsed = true;
  if (dir.VirtualAddress == 0) return e;
  const auto* ed = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
      at(offset(dir.VirtualAddress), sizeof(IMAGE_EXPORT_DIRECTORY)));
  if (!ed) return e;
  e.functions = ed->NumberOfFunctions;
  const auto* names = reinterpret_cast<const uint32_t*>(at(offset(ed->AddressOfNames), 4 * ed->NumberOfNames));
  const auto* ordinals =
      reinterpret_cast<const uint16_t*>(at(offset(ed->AddressOfNameOrdinals), 2 * ed->NumberOfNames));
  const auto* functions =
      reinterpret_cast<const uint32_t*>(at(offset(ed->AddressOfFunctions), 4 * ed->NumberOfFunctions));
  for (uint32_t i = 0; names && ordinals && functions && i < ed->NumberOfNames; ++i) {
    const char* name = at(offset(names[i]), 1);
    e.names.push_back(name ? std::string(name, strnlen(name, f.size() - (name - f.data()))) : "");
    const char* code = ordinals[i] < ed->NumberOfFunctions ? at(offset(functions[ordinals[i]]), 1) : nullptr;
    e.firstBytes.push_back(code ? static_cast<uint8_t>(*code) : -1);
  }
  return e;
}

class Win32Program : public ::testing::Test {
 protected:
  ScopedWorkDir dir_;
};

}  // namespace

// ---- the entry unit ---------------------------------------------------------------

TEST_F(Win32Program, HandlesAreThereInMainAndTheLogRunsFromStartLineToCloseLine) {
  testing_support::WriteFile("log.txt", "stale\r\nlines\r\nfrom before\r\n");
  Program run("");
  ASSERT_TRUE(run.Started());
  ASSERT_EQ(run.Wait(), 0);  // 10: a handle was missing in main
  ExpectStartedAndClosed(ReadLines("log.txt"));
  std::string text = ReadFile("log.txt");
  EXPECT_EQ(text.find("stale"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(Win32Program, LeavingThroughExitStillEndsWithTheCloseLine) {
  Program run("exit");
  ASSERT_EQ(run.Wait(), 3);
  ExpectStartedAndClosed(ReadLines("log.txt"));
}

// The handles go in their documented order (sound, vectors, shaders,
// textures, vertex buffers, input, OpenGL, window, engine, log): the
// textures are unloaded before the vertex buffers are freed, while the window
// and its context still exist, and the log's close line comes last.
TEST_F(Win32Program, ShutdownReleasesTheHandlesInOrderAndTheCloseLineIsLast) {
  Program run("full");
  ASSERT_EQ(run.Wait(), 0);
  std::vector<std::string> log = ReadLogMessages("log.txt");
  ExpectInOrder(log, {"Window  : Create main window", "window", "loaded", "Texture : Unload #*",
                      "VBuffer : Free #0", "Window  : Destroy main window", kClose});
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), kClose);
  EXPECT_EQ(Count(log, kClose), 1u);
}

TEST_F(Win32Program, MarkerNamesAnEmptyRoutine) {
  Program run("marker");
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.Out(), "marker returned\r\n");
}

// The export table of a program on the entry unit: one routine, one name,
// the marker's 31 bytes with their line breaks, naming a routine that
// returns at once.
TEST(Win32ExportTable, TheMarkerIsTheOnlyExport) {
  for (const std::string& exe : {std::string(PROGRAM), std::string(BRIMEL_BINARY_DIR) + "/demo/test.exe"}) {
    Exports e = ReadExports(exe);
    ASSERT_TRUE(e.parsed) << exe;
    EXPECT_EQ(e.functions, 1u) << exe;
    ASSERT_EQ(e.names.size(), 1u) << exe;
    EXPECT_EQ(e.names[0], kMarker) << exe;
    EXPECT_EQ(e.firstBytes[0], 0xC3) << exe;  // ret
  }
  EXPECT_EQ(kMarker.size(), 31u);
}

// ---- the log held against a second program ----------------------------------------

// A running program's log is held for writing by it alone: neither another
// program on the engine nor anyone else can truncate or rewrite it, and the
// second program runs on without a log.
TEST_F(Win32Program, ASecondProgramCannotTruncateARunningProgramsLog) {
  Program first("hold");
  ASSERT_TRUE(WaitForFile("ready"));
  HANDLE h = CreateFileA("log.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  {
    Program second("");
    EXPECT_EQ(second.Wait(), 0);
  }
  testing_support::WriteFile("release", "");
  ASSERT_EQ(first.Wait(), 0);
  std::vector<std::string> lines = ReadLines("log.txt");
  ExpectStartedAndClosed(lines);
  std::vector<std::string> log = ReadLogMessages("log.txt");
  EXPECT_EQ(Count(log, "\"Brimel 0.72\" log start"), 1u);
  EXPECT_EQ(Count(log, "program body"), 1u);
  EXPECT_EQ(Count(log, kClose), 1u);
}

// ---- user procedures that fail on every call ------------------------------------

// For each kind of failure (an exception, a write through a null pointer, an
// integer division by zero) in the procedure: each failure is caught by the
// guard around the procedure and logged once per call, the loop goes on to
// its end and the program ends normally.
void ExpectEveryFailureLoggedAndTheProgramGoesOn(const std::string& proc, const std::string& line) {
  for (const char* kind : {"access", "divide", "throw"}) {
    SCOPED_TRACE(proc + " " + kind);
    Program run("fail " + proc + " " + kind);
    ASSERT_EQ(run.Wait(), 0) << run.Out();
    int frames = -1, updates = -1;
    std::sscanf(run.Out().c_str(), "frames %d updates %d", &frames, &updates);
    std::vector<std::string> log = ReadLogMessages("log.txt");
    std::string error = "Engine  : " + line;
    ExpectInOrder(log, {"Window  : Create main window", "window", "Engine  : Main Loop start", error,
                        "Engine  : Main Loop stop", "loop returned"});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), kClose);
    // One line per call: the program counted its calls of these two.
    if (proc == "update") {
      EXPECT_EQ(Count(log, error), static_cast<size_t>(updates));
    } else if (proc == "render") {
      EXPECT_EQ(Count(log, error), static_cast<size_t>(frames));
    }
    EXPECT_GE(frames, 5);
  }
}

TEST_F(Win32Program, FailingUpdateProcedure) {
  ExpectEveryFailureLoggedAndTheProgramGoesOn("update", "Error in ProcUpdate");
}
TEST_F(Win32Program, FailingRenderProcedure) {
  ExpectEveryFailureLoggedAndTheProgramGoesOn("render", "Error in ProcRender");
}
TEST_F(Win32Program, FailingMessageProcedure) {
  ExpectEveryFailureLoggedAndTheProgramGoesOn("message", "Error in ProcMessage");
}
TEST_F(Win32Program, FailingActiveProcedure) {
  ExpectEveryFailureLoggedAndTheProgramGoesOn("active", "Error in ProcActive");
}
