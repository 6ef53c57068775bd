// The engine's base library on Linux: the signal handlers behind Guard (the
// clock and the files are in posix_files.cpp).
#include <signal.h>

#include <cstring>
#include <mutex>

#include "core/sys_main.h"

// ---- guards ----------------------------------------------------------------

namespace guard_detail {
Frame*& Top() {
  thread_local Frame* top = nullptr;
  return top;
}
}  // namespace guard_detail

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGFPE, SIGBUS, SIGILL};
struct sigaction previousAction[NSIG];

void FaultHandler(int sig, siginfo_t* info, void*) {
  guard_detail::Frame* frame = guard_detail::Top();
  if (frame) siglongjmp(frame->jump, sig);
  // Outside any guard the signal does what it did before the hooks were
  // installed (by default, end the process). A fault raised by an
  // instruction strikes again when the handler returns; a sent one is sent
  // again.
  sigaction(sig, &previousAction[sig], nullptr);
  if (!info || info->si_code <= 0) raise(sig);
}

// A guarded call that overflows the stack faults with no stack left for the
// handler, so the thread that installs the hooks (the main thread) gets a
// stack of its own for them, unless the program set one up already.
// (Sanitizer runtimes need more than the usual signal stack size, hence the
// generous one.)
void InstallAltStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  size_t size = 256 * 1024;
  static char* stack = new char[size];  // lives as long as the process
  stack_t ss{};
  ss.ss_sp = stack;
  ss.ss_size = size;
  ss.ss_flags = 0;
  sigaltstack(&ss, nullptr);
}

}  // namespace

void InstallFaultHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallAltStack();
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = FaultHandler;
    // SA_NODEFER and an empty sa_mask: nothing is added to the thread's
    // signal mask while the handler runs, so Guard may jump out of it
    // without restoring one.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFaultSignals) sigaction(sig, &sa, &previousAction[sig]);
  });
}
