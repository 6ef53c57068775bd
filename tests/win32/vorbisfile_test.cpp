// The vorbisfile DLL comes from the program's own folder (or the system
// folder), never from the working folder. A stand-in DLL exporting the four
// entry points (fake_vorbisfile.dll, built beside the tests) is planted in
// either folder of a copy of vorbis_load.exe, which loads the library as the
// engine does and tells which file it got.
#include <gtest/gtest.h>

#include "platform/win32/win32.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/testing.h"
#include "win32/child_process.h"

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? std::string(full, n) : path;
}

class WinVorbisfile : public testing::Test {
 protected:
  void SetUp() override {
    app_ = FullPath(work_.Path()) + "\\app\\";
    ASSERT_TRUE(CreateDirectoryA(app_.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA((built_ + "vorbis_load.exe").c_str(), (app_ + "vorbis_load.exe").c_str(),
                          FALSE));
  }
  // Puts a copy of the stand-in (with three of the four entry points when
  // `incomplete`) at `path`.
  void Plant(const std::string& path, bool incomplete = false) {
    const std::string dll = incomplete ? "fake_vorbisfile_incomplete.dll" : "fake_vorbisfile.dll";
    ASSERT_TRUE(CopyFileA((built_ + dll).c_str(), path.c_str(), FALSE)) << path;
  }
  // What the copy in the app folder loads, run in the working folder.
  std::string Load(const std::string& name = {}) {
    const child_process::Output out =
        child_process::Run(app_ + "vorbis_load.exe", name, FullPath(work_.Path()));
    EXPECT_TRUE(out.exited);
    std::string text = out.text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return Lower(text);
  }
  std::string Loaded(const std::string& file) { return Lower("loaded " + app_ + file); }

  testing_support::ScopedWorkDir work_;
  const std::string built_ = child_process::ProgramFolder();
  std::string app_;
};

TEST_F(WinVorbisfile, MissingLibraryLoadsNothing) {
  EXPECT_EQ(Load(), "none");
  EXPECT_EQ(Load("libvorbisfile-3.dll"), "none");
}

TEST_F(WinVorbisfile, ACopyInTheWorkingFolderIsNeverLoaded) {
  Plant("libvorbisfile-3.dll");
  Plant("vorbisfile.dll");
  EXPECT_EQ(Load(), "none");
  EXPECT_EQ(Load("vorbisfile.dll"), "none");
  // Nor by a name that points into it.
  EXPECT_EQ(Load(".\\libvorbisfile-3.dll"), "none");
  EXPECT_EQ(Load(FullPath("libvorbisfile-3.dll")), "none");
  // With a copy in the program's folder too, that one is taken.
  Plant(app_ + "libvorbisfile-3.dll");
  EXPECT_EQ(Load(), Loaded("libvorbisfile-3.dll"));
}

TEST_F(WinVorbisfile, TheUsualNamesInTheProgramFolderInTurn) {
  Plant(app_ + "vorbisfile.dll");
  EXPECT_EQ(Load(), Loaded("vorbisfile.dll"));
  Plant(app_ + "libvorbisfile-3.dll");
  EXPECT_EQ(Load(), Loaded("libvorbisfile-3.dll"));
  EXPECT_EQ(Load("vorbisfile.dll"), Loaded("vorbisfile.dll"));
}

TEST_F(WinVorbisfile, ALibraryWithoutAllFourEntryPointsIsRefused) {
  Plant(app_ + "libvorbisfile-3.dll", true);
  EXPECT_EQ(Load(), "none");
}

}  // namespace
