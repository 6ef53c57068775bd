// The base library on every system: text helpers, the clock, streams.
// (tests/core/sys_main_posix_test.cpp has the POSIX system part.)
#include "core/sys_main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/testing.h"

using testing_support::ScopedWorkDir;
using testing_support::WriteFile;

// ---- text ------------------------------------------------------------------

TEST(CoreText, IntToStr) {
  // INT32_MIN has no positive int32_t counterpart, so a conversion that negates the value before
  // taking digits would overflow on exactly that case.
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},           {5, "5"},
      {-5, "-5"},         {10, "10"},
      {-100, "-100"},     {123456789, "123456789"},
      {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(IntToStr(c.value), c.text) << c.value;
}

TEST(CoreText, LowerCaseMapsOnlyLatinAndCyrillicCapitals) {
  std::string all;
  // Every byte value appears once and at its own index, so lower[b] below is the mapping of byte
  // b.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string lower = LowerCase(all);
  ASSERT_EQ(lower.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    // 0x41 to 0x5A are the Latin capitals, 0xC0 to 0xDF the Cyrillic ones as Windows-1251 places
    // them. Both move up by 0x20, so 0xC0 becomes 0xE0, while a byte outside the ranges, such as
    // 0xA8, has to stay as it is.
    bool capital = (b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF);
    int expected = capital ? b + 0x20 : b;
    // Without the cast, a platform with signed char would compare 0xE0 as -32.
    EXPECT_EQ(static_cast<unsigned char>(lower[b]), expected) << "byte " << b;
  }
  // Embedded zero bytes keep the length.
  EXPECT_EQ(LowerCase(std::string("A\0B", 3)), std::string("a\0b", 3));
  EXPECT_EQ(LowerCase(""), "");
}

TEST(CoreText, FileExt) {
  // The extension is what follows the last dot, without the dot. A name with no dot and one ending
  // in a dot both give an empty string, so a caller can't tell them apart.
  const struct {
    const char* name;
    const char* ext;
  } cases[] = {
      {"pattern.bmp", "bmp"},
      {"archive.tar.gz", "gz"},
      {"ends.with.dot.", ""},
      {"nodot", ""},
      {"", ""},
      {".hidden", "hidden"},
      {"Music.OGG", "OGG"},              // case is the caller's business
      {"data.dir/readme", "dir/readme"},  // separators are not special
  };
  for (const auto& c : cases) EXPECT_EQ(FileExt(c.name), c.ext) << c.name;
}

TEST(CoreClock, NeverGoesBackAndCountsMilliseconds) {
  int32_t first = TimeMs();
  int32_t previous = first;
  for (int i = 0; i < 1000; ++i) {
    int32_t now = TimeMs();
    // The difference is taken unsigned so that a wrap of the 32-bit counter stays defined: from
    // 0x7FFFFFFF to 0x80000000 it is 1, where a signed subtraction would overflow.
    EXPECT_GE(static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(previous)), 0);
    previous = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(TimeMs()) - static_cast<uint32_t>(first));
  // Only a lower bound holds: the sleep may run long, and the loop above also counts, since the
  // time is measured from the first reading.
  EXPECT_GE(elapsed, 30);
}

// ---- memory streams ----------------------------------------------------------

TEST(CoreMemoryStream, ReadsInChunksUpToTheEnd) {
  const char block[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  TMemoryStream s(block, 10);
  EXPECT_TRUE(s.Valid());
  EXPECT_EQ(s.Size(), 10);
  EXPECT_EQ(s.Pos(), 0);
  std::vector<int32_t> got;
  std::string bytes;
  char buf[4];
  // Four reads of 4 from 10 bytes cover a full read, the short one of 2 and the 0 that marks the
  // end.
  for (int i = 0; i < 4; ++i) {
    int32_t n = s.Read(buf, 4);
    got.push_back(n);
    // Only n bytes are taken, because a short read leaves older bytes in the tail of buf, here the
    // "67" of the second read.
    bytes.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, (std::vector<int32_t>{4, 4, 2, 0}));
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(s.Pos(), 10);

  s.SetPos(3);
  ASSERT_EQ(s.Read(buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "34");
  EXPECT_EQ(s.Pos(), 5);
}

TEST(CoreMemoryStream, PositionsOutsideTheBlockAndOddCountsReadNothing) {
  // The block is all zeros and buf below all 'x', so even one copied byte would show.
  const char block[10] = {};
  // With INT32_MAX, adding the count to the position in 32 bits would overflow, so the end has to
  // be recognised without that sum.
  const struct {
    int32_t setPos;
    int32_t count;
    int32_t posAfter;
  } cases[] = {
      {15, 4, 10},           // past the end: no clamp on SetPos, the read moves to the end
      {INT32_MAX, 4, 10},
      {10, 4, 10},           // at the end
      {-3, 4, -3},           // before the start
      {2, -1, 2},            // negative count
      {2, 0, 2},
  };
  for (const auto& c : cases) {
    TMemoryStream s(block, 10);
    s.SetPos(c.setPos);
    EXPECT_EQ(s.Pos(), c.setPos);
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(s.Read(buf, c.count), 0) << c.setPos << "/" << c.count;
    EXPECT_EQ(s.Pos(), c.posAfter) << c.setPos << "/" << c.count;
    EXPECT_EQ(std::string(buf, 4), "xxxx");
  }
}

TEST(CoreMemoryStream, NullBlockIsInvalid) {
  // The size is a plausible 10, so only the null pointer can make the stream invalid.
  TMemoryStream s(nullptr, 10);
  EXPECT_FALSE(s.Valid());
  char buf[4];
  EXPECT_EQ(s.Read(buf, 4), 0);
  EXPECT_EQ(s.Pos(), 0);
}

// ---- files and file streams ---------------------------------------------------

TEST(CoreFileStream, ReadsAFile) {
  ScopedWorkDir dir;
  WriteFile("ten.bin", "0123456789");
  TFileStream s("ten.bin");
  ASSERT_TRUE(s.Valid());
  EXPECT_EQ(s.Size(), 10);
  std::vector<int32_t> got;
  std::string bytes;
  char buf[4];
  for (int i = 0; i < 4; ++i) {
    int32_t n = s.Read(buf, 4);
    got.push_back(n);
    // A negative count cast to size_t would become a huge length, so it is clamped to 0 here and
    // left for the comparison of got to report.
    bytes.append(buf, static_cast<size_t>(n > 0 ? n : 0));
  }
  EXPECT_EQ(got, (std::vector<int32_t>{4, 4, 2, 0}));
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(s.Pos(), 10);

  s.SetPos(7);
  EXPECT_EQ(s.Pos(), 7);
  // Three bytes remain from position 7 of 10, so a request for 4 comes back short.
  ASSERT_EQ(s.Read(buf, 4), 3);
  EXPECT_EQ(std::string(buf, 3), "789");

  s.SetPos(20);  // past the end: nothing to read
  EXPECT_EQ(s.Read(buf, 4), 0);
  EXPECT_EQ(s.Read(buf, -1), 0);
}

TEST(CoreFileStream, MissingFileAndFolderAreInvalid) {
  ScopedWorkDir dir;
  std::filesystem::create_directory("folder.d");
  // The folder does exist on disk, yet both the stream and FileExists have to refuse it: being
  // present under that name is not enough.
  for (const char* name : {"missing.bin", "folder.d", ""}) {
    TFileStream s(name);
    EXPECT_FALSE(s.Valid()) << name;
    char buf[4];
    EXPECT_EQ(s.Read(buf, 4), 0) << name;
    EXPECT_FALSE(FileExists(name)) << name;
  }
}
