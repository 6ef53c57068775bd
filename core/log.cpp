/*
 * Writes lines to one log file under a mutex, each ending in CR LF and, with time stamps on, led
 * by the milliseconds since the previous stamp. While a place is held, printed lines queue in
 * waiting_ instead, and FillPlace releases them in order. Close waits for that queue, writes what
 * remains and closes the file; Open and the destructor both go through it.
 */
#include "core/log.h"

#include <chrono>

#include "platform/msgbox.h"
#include "window/wnd.h"

namespace {
constexpr std::string_view kStartLine = "\"Brimel 0.72\" log start";
constexpr std::string_view kCloseLine = "\"Brimel 0.72\" log close";
}  // namespace

TLog::TLog() = default;

TLog::~TLog() {
  Print(kCloseLine);
  Close();
  if (Registry.Log == this) Registry.Log = nullptr;
}

bool TLog::Open(const char* fileName) {
  // Close locks the same non-recursive mutex, so it has to finish before the lock below is taken.
  Close();
  std::lock_guard<std::mutex> lock(mutex_);
  file_ = FileOpen(fileName ? fileName : "", true);
  if (!FileValid(file_)) return false;
  lastTime_ = TimeMs();
  Write(kStartLine);
  return true;
}

void TLog::Print(const char* msg) { Print(std::string_view(msg ? msg : "")); }

void TLog::Print(std::string_view msg) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!FileValid(file_)) return;
  if (!waiting_.empty()) {
    // The text is copied because the caller's buffer may be gone by the time it is written. Its
    // time stamp is then that of the writing, not of this call.
    waiting_.push_back({0, false, {std::string(msg)}});
    return;
  }
  Write(msg);
}

uint64_t TLog::HoldPlace() {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_.push_back({nextTicket_, true, {}});
  return nextTicket_++;
}

void TLog::FillPlace(uint64_t ticket, const std::vector<std::string>& lines) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Waiting& w : waiting_)
    if (w.held && w.ticket == ticket) {
      w.held = false;
      w.lines = lines;
    }
  // With places A and B held and a line behind each, filling B first writes nothing; filling A
  // then writes all four entries in order.
  while (!waiting_.empty() && !waiting_.front().held) {
    for (const std::string& line : waiting_.front().lines) Write(line);
    waiting_.pop_front();
  }
  if (waiting_.empty()) drained_.notify_all();
}

void TLog::Write(std::string_view msg) {
  if (!FileValid(file_)) return;
  line_.clear();
  if (timeStamps_) {
    int32_t now = TimeMs();
    // Unsigned subtraction stays right when the clock wraps: from 0x7FFFFFFF to 0x80000001 gives
    // 2.
    std::string d = IntToStr(static_cast<int32_t>(static_cast<uint32_t>(now) -
                                                  static_cast<uint32_t>(lastTime_)));
    lastTime_ = now;
    line_ += '[';
    // Pads to seven characters, so 42 becomes "[-----42] "; longer numbers are left whole.
    if (d.size() < 7) line_.append(7 - d.size(), '-');
    line_ += d;
    line_ += "] ";
  }
  line_ += msg;
  line_ += "\r\n";
  FileWrite(file_, line_.data(), static_cast<int32_t>(line_.size()));
  if (autoFlush_) FileFlush(file_);
}

int32_t TLog::MsgBox(const char* caption, const char* text, uint32_t flags) {
  TWindowHandle owner = Registry.Wnd ? Registry.Wnd->Handle() : nullptr;
  return plat::MessageBox(owner, caption ? caption : "", text ? text : "", flags);
}

void TLog::TimeStamps(bool enable) {
  std::lock_guard<std::mutex> lock(mutex_);
  timeStamps_ = enable;
}

void TLog::AutoFlush(bool enable) {
  std::lock_guard<std::mutex> lock(mutex_);
  autoFlush_ = enable;
}

void TLog::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  // What waits behind a place still held goes to this file, not the next.
  drained_.wait_for(lock, std::chrono::milliseconds(kHoldWaitMs), [this] { return waiting_.empty(); });
  // A step that never ended loses its place; what waited behind it stays.
  for (const Waiting& w : waiting_)
    for (const std::string& line : w.lines) Write(line);
  // A FillPlace that arrives after this finds no entry with its ticket, so its lines are dropped.
  waiting_.clear();
  FileClose(file_);
}

void LogTagged(std::string_view tag, std::string_view msg) {
  if (!Registry.Log) return;
  std::string line;
  line.reserve(tag.size() + msg.size());
  line += tag;
  line += msg;
  Registry.Log->Print(std::string_view(line));
}
