// The engine's base library: clock, text helpers, files, read-only streams and
// the guards that turn failures inside a call into a false result. The clock,
// the files and the fault hooks are system calls: each platform backend has
// them in its system.cpp.
#ifndef BRIMEL_CORE_SYS_MAIN_H
#define BRIMEL_CORE_SYS_MAIN_H

#include <cstdint>
#include <string>
#include <string_view>

#include "guard_jump.h"  // the backend's: how a guard saves the point a fault returns to

// ---- clock -----------------------------------------------------------------

// Milliseconds of the monotonic clock, truncated, low 32 bits. Only
// differences between two readings (wrapping subtraction) mean anything.
int32_t TimeMs();

// ---- text ------------------------------------------------------------------

std::string IntToStr(int32_t value);
// A-Z and the Windows-1251 capitals 0xC0-0xDF get 0x20 added; nothing else.
std::string LowerCase(std::string_view s);
// Everything after the last '.', or "" when there is none.
std::string FileExt(std::string_view fileName);

// ---- files -----------------------------------------------------------------

// A descriptor or a system handle, whichever the system uses.
using TFileHandle = intptr_t;
constexpr TFileHandle INVALID_FILE = -1;

// create == false: open an existing file for reading; others may read it too,
// but no one may hold it for writing.
// create == true: create or truncate for writing, held exclusively. The hold
// is taken before the file is truncated, so a file another process holds is
// never clobbered; such a call fails.
TFileHandle FileOpen(const char* fileName, bool create);
bool FileValid(TFileHandle h);
void FileClose(TFileHandle& h);  // closes a valid handle, then sets it to INVALID_FILE
void FileFlush(TFileHandle h);   // writes the file's data to the disk
int32_t FileWrite(TFileHandle h, const void* buffer, int32_t count);
int32_t FileRead(TFileHandle h, void* buffer, int32_t count);
int32_t FileSeek(TFileHandle h, int32_t position);  // from the start; returns the new position
int32_t FileSize(TFileHandle h);
int32_t FilePos(TFileHandle h);
bool FileExists(const std::string& fileName);  // can be opened for reading

// ---- streams ---------------------------------------------------------------

// A read-only byte source over a file or a caller's memory block. Plain
// objects: whoever creates one destroys it.
class TStream {
 public:
  virtual ~TStream() = default;
  virtual void SetPos(int32_t position) = 0;
  virtual bool Valid() = 0;
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Size() = 0;
  virtual int32_t Pos() = 0;
};

class TFileStream final : public TStream {
 public:
  explicit TFileStream(const std::string& fileName);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  void SetPos(int32_t position) override;
  bool Valid() override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Size() override;
  int32_t Pos() override;

 private:
  TFileHandle handle_ = INVALID_FILE;
};

// Does not own the block; the block must outlive the stream.
class TMemoryStream final : public TStream {
 public:
  TMemoryStream(const void* memory, int32_t size);
  void SetPos(int32_t position) override;  // no clamping
  bool Valid() override;
  // Copies min(count, size - position) bytes; a read at or past the end
  // returns 0.
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Size() override;
  int32_t Pos() override;

 private:
  const uint8_t* memory_;
  int32_t size_;
  int32_t position_ = 0;
};

// ---- guards ----------------------------------------------------------------

// Installs the handlers that turn processor faults raised inside a guarded
// call into a failure of the innermost guard: on POSIX systems SIGSEGV,
// SIGFPE, SIGBUS and SIGILL, on Windows access violations, divide faults,
// illegal instructions and the other hardware exceptions. Outside every guard
// a fault does what it did before (by default, the end of the process). On
// POSIX systems the calling thread also gets an alternate signal stack, so a
// guarded call on it that overflows its stack is caught too. Safe to call
// more than once.
void InstallFaultHooks();

namespace guard_detail {
struct Frame {
  plat::GuardJumpBuffer jump;
  Frame* previous;
};
Frame*& Top();  // innermost guard of this thread, null when none
}  // namespace guard_detail

// Runs f(). Returns true when it completed; false when it threw anything or
// raised a processor fault, which is then swallowed. Objects of f's frames
// are not destroyed when a fault unwinds them, so keep guarded calls to code
// that owns nothing across a fault (user procedures, decoders over blocks).
//
// On POSIX systems the signal mask is not saved on entry (that would cost a
// system call per guard, and decoders guard every read of a caller's block):
// the handlers run with nothing added to the mask, so leaving one by the jump
// leaves the mask as it was when the fault struck.
template <class F>
bool Guard(F&& f) {
  guard_detail::Frame frame;
  frame.previous = guard_detail::Top();
  if (BRIMEL_GUARD_SAVE(frame.jump) != 0) {
    guard_detail::Top() = frame.previous;
    return false;
  }
  guard_detail::Top() = &frame;
  try {
    f();
  } catch (...) {
    guard_detail::Top() = frame.previous;
    return false;
  }
  guard_detail::Top() = frame.previous;
  return true;
}

#endif  // BRIMEL_CORE_SYS_MAIN_H
