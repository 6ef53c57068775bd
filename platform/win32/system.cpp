// The engine's base library on Windows: the performance counter as the
// clock, files opened with share modes, and the vectored exception handler
// behind Guard.
#include <cstdint>
#include <mutex>

#include "core/sys_main.h"
#include "platform/win32/win32.h"

// ---- clock -----------------------------------------------------------------

int32_t TimeMs() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the rest apart, so the product never overflows.
  int64_t ticks = now.QuadPart;
  uint64_t ms = static_cast<uint64_t>(ticks / frequency) * 1000u +
                static_cast<uint64_t>(ticks % frequency) * 1000u / static_cast<uint64_t>(frequency);
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

// ---- files -----------------------------------------------------------------

namespace {

HANDLE Handle(TFileHandle h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

TFileHandle FileOpen(const char* fileName, bool create) {
  if (!fileName) return INVALID_FILE;
  // Reading shares with other readers only, so a file someone holds for
  // writing is refused. Writing lets others read (a log can be watched as
  // it grows) but refuses every open that does not share writing, which
  // both of ours are; the share check comes before CREATE_ALWAYS
  // truncates, so a file another program holds is left as it is.
  HANDLE h = create ? CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)
                    : CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return INVALID_FILE;
  return reinterpret_cast<TFileHandle>(h);
}

void FileClose(TFileHandle& h) {
  if (FileValid(h)) CloseHandle(Handle(h));
  h = INVALID_FILE;
}

void FileFlush(TFileHandle h) {
  if (FileValid(h)) FlushFileBuffers(Handle(h));
}

int32_t FileWrite(TFileHandle h, const void* buffer, int32_t count) {
  DWORD done = 0;
  if (!FileValid(h) || count <= 0 ||
      !WriteFile(Handle(h), buffer, static_cast<DWORD>(count), &done, nullptr))
    return 0;
  return static_cast<int32_t>(done);
}

int32_t FileRead(TFileHandle h, void* buffer, int32_t count) {
  DWORD done = 0;
  if (!FileValid(h) || count <= 0 ||
      !ReadFile(Handle(h), buffer, static_cast<DWORD>(count), &done, nullptr))
    return 0;
  return static_cast<int32_t>(done);
}

int32_t FileSeek(TFileHandle h, int32_t position) {
  if (!FileValid(h) || position < 0) return -1;
  LARGE_INTEGER to, now;
  to.QuadPart = position;
  if (!SetFilePointerEx(Handle(h), to, &now, FILE_BEGIN)) return -1;
  return static_cast<int32_t>(now.QuadPart);
}

int32_t FileSize(TFileHandle h) {
  LARGE_INTEGER size;
  if (!FileValid(h) || !GetFileSizeEx(Handle(h), &size)) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(size.QuadPart));
}

int32_t FilePos(TFileHandle h) {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  if (!FileValid(h) || !SetFilePointerEx(Handle(h), zero, &now, FILE_CURRENT)) return -1;
  return static_cast<int32_t>(now.QuadPart);
}

// ---- guards ----------------------------------------------------------------

namespace guard_detail {
Frame*& Top() {
  thread_local Frame* top = nullptr;
  return top;
}
}  // namespace guard_detail

namespace {

// Where a faulting thread inside a guard resumes: on its own stack, just
// below the faulting frame, from which it jumps back into the guard.
[[noreturn]] void LeaveGuard() { __builtin_longjmp(guard_detail::Top()->jump, 1); }

bool IsProcessorFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
      return true;
    default:
      return false;  // C++ exceptions, breakpoints, stack overflow, ...
  }
}

LONG CALLBACK FaultHandler(EXCEPTION_POINTERS* info) {
  if (!guard_detail::Top() || !IsProcessorFault(info->ExceptionRecord->ExceptionCode))
    return EXCEPTION_CONTINUE_SEARCH;
  // Resume in LeaveGuard as if it had just been called: a stack aligned as
  // at a call (16 bytes, less the return address) with the 32-byte home
  // area of the calling convention free above it, below the red zone of
  // the faulting frame.
  CONTEXT* c = info->ContextRecord;
  c->Rsp = ((c->Rsp - 128) & ~DWORD64{15}) - 32 - 8;
  c->Rip = reinterpret_cast<DWORD64>(&LeaveGuard);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void InstallFaultHooks() {
  static std::once_flag once;
  std::call_once(once, [] { AddVectoredExceptionHandler(1, FaultHandler); });
}
