// TLog: the engine's log file.
#ifndef BRIMEL_CORE_LOG_H
#define BRIMEL_CORE_LOG_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/com.h"
#include "core/sys_main.h"

// Tags put in front of each subsystem's lines.
inline constexpr std::string_view TAG_ENGINE = "Engine  : ";
inline constexpr std::string_view TAG_WINDOW = "Window  : ";
inline constexpr std::string_view TAG_INPUT = "Input   : ";
inline constexpr std::string_view TAG_OPENGL = "OpenGL  : ";
inline constexpr std::string_view TAG_TEXTURE = "Texture : ";
inline constexpr std::string_view TAG_SHADER = "Shader  : ";
inline constexpr std::string_view TAG_VBUFFER = "VBuffer : ";
inline constexpr std::string_view TAG_SOUND = "Sound   : ";

inline constexpr const char* BRIMEL_VERSION = "Brimel 0.72";

class TLog final : public TInterface<ILog> {
 public:
  TLog();
  ~TLog() override;

  bool Open(const char* fileName) override;
  void Print(const char* msg) override;
  int32_t MsgBox(const char* caption, const char* text, uint32_t flags) override;
  void TimeStamps(bool enable) override;
  void AutoFlush(bool enable) override;
  void Close() override;

  void Print(std::string_view msg);

  // A place in the log for the lines of a start-up step that runs on a
  // thread of its own while the program goes on (the joystick probe): lines
  // printed after it wait, in order, until FillPlace fills it, so the file
  // reads as if the step had run where it was started. Returns its ticket.
  uint64_t HoldPlace();
  // Writes the held place's lines (any thread), then every line that waited
  // behind it, up to the next place still held. Closing the file waits for
  // places still held (at most kHoldWaitMs), so a program that ends at once
  // loses none of its lines.
  void FillPlace(uint64_t ticket, const std::vector<std::string>& lines);
  static constexpr int kHoldWaitMs = 5000;

 private:
  // One line to the file, time stamp first; the lock is held.
  void Write(std::string_view msg);

  // Lines waiting behind a held place, and the places themselves.
  struct Waiting {
    uint64_t ticket;  // 0 for a line printed while something was held
    bool held;
    std::vector<std::string> lines;
  };

  std::mutex mutex_;
  std::condition_variable drained_;  // waiting_ became empty
  std::deque<Waiting> waiting_;
  uint64_t nextTicket_ = 1;
  TFileHandle file_ = INVALID_FILE;
  bool timeStamps_ = true;
  bool autoFlush_ = true;
  int32_t lastTime_ = 0;
  std::string line_;  // reused for every line, so printing allocates only to grow
};

// Prints tag + message through the registered log, if there is one.
void LogTagged(std::string_view tag, std::string_view msg);

#endif  // BRIMEL_CORE_LOG_H
