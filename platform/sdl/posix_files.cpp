// The engine's base library on POSIX systems, Linux and the browser's
// (Emscripten's) alike: the monotonic clock and files with advisory holds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "core/sys_main.h"

// ---- clock -----------------------------------------------------------------

int32_t TimeMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

// ---- files -----------------------------------------------------------------

namespace {

// Takes a hold on an open file. Only another holder refuses it; a file system
// that keeps no holds at all gets the file without one. Holds are for plain
// files: a device or a pipe (such as /dev/null) is shared by everyone.
int Fd(TFileHandle h) { return static_cast<int>(h); }

bool Hold(int fd, const struct stat& st, int kind) {
  if (!S_ISREG(st.st_mode) || flock(fd, kind | LOCK_NB) == 0) return true;
  return errno != EWOULDBLOCK;
}

}  // namespace

TFileHandle FileOpen(const char* fileName, bool create) {
  if (!fileName) return INVALID_FILE;
  struct stat st;
  if (!create) {
    int fd = open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return INVALID_FILE;
    // A folder opens for reading here but is no file: every read of it would
    // fail. Readers share; a file someone holds for writing is refused.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || !Hold(fd, st, LOCK_SH)) {
      close(fd);
      return INVALID_FILE;
    }
    return fd;
  }
  // Open without truncating, take the exclusive hold, and only then truncate:
  // a file another program holds is left as it is.
  int fd = open(fileName, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return INVALID_FILE;
  if (fstat(fd, &st) != 0 || !Hold(fd, st, LOCK_EX) || (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)) {
    close(fd);
    return INVALID_FILE;
  }
  return fd;
}

void FileClose(TFileHandle& h) {
  if (FileValid(h)) close(Fd(h));
  h = INVALID_FILE;
}

void FileFlush(TFileHandle h) {
  if (FileValid(h)) fdatasync(Fd(h));
}

int32_t FileWrite(TFileHandle h, const void* buffer, int32_t count) {
  if (!FileValid(h) || count <= 0) return 0;
  ssize_t n = write(Fd(h), buffer, static_cast<size_t>(count));
  return n < 0 ? 0 : static_cast<int32_t>(n);
}

int32_t FileRead(TFileHandle h, void* buffer, int32_t count) {
  if (!FileValid(h) || count <= 0) return 0;
  ssize_t n = read(Fd(h), buffer, static_cast<size_t>(count));
  return n < 0 ? 0 : static_cast<int32_t>(n);
}

int32_t FileSeek(TFileHandle h, int32_t position) {
  if (!FileValid(h)) return -1;
  off_t r = lseek(Fd(h), position, SEEK_SET);
  return static_cast<int32_t>(r);
}

int32_t FileSize(TFileHandle h) {
  struct stat st;
  if (!FileValid(h) || fstat(Fd(h), &st) != 0) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
}

int32_t FilePos(TFileHandle h) {
  if (!FileValid(h)) return -1;
  return static_cast<int32_t>(lseek(Fd(h), 0, SEEK_CUR));
}

