#include "core/sys_main.h"

#include <cstring>

// ---- text ------------------------------------------------------------------

std::string IntToStr(int32_t value) {
  char buf[12];
  char* p = buf + sizeof(buf);
  // Work on the unsigned magnitude so that INT32_MIN converts correctly.
  uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) *--p = '-';
  return std::string(p, buf + sizeof(buf));
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    if ((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF)) c = static_cast<char>(b + 0x20);
  }
  return out;
}

std::string FileExt(std::string_view fileName) {
  size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return std::string();
  return std::string(fileName.substr(dot + 1));
}

// ---- files -----------------------------------------------------------------
// (The system calls behind them are the platform backend's.)

bool FileValid(TFileHandle h) { return h != INVALID_FILE; }

bool FileExists(const std::string& fileName) {
  TFileHandle h = FileOpen(fileName.c_str(), false);
  bool valid = FileValid(h);
  FileClose(h);
  return valid;
}

// ---- streams ---------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName) : handle_(FileOpen(fileName.c_str(), false)) {}

TFileStream::~TFileStream() {
  if (Valid()) FileClose(handle_);
}

void TFileStream::SetPos(int32_t position) { FileSeek(handle_, position); }
bool TFileStream::Valid() { return FileValid(handle_); }
int32_t TFileStream::Read(void* buffer, int32_t count) { return FileRead(handle_, buffer, count); }
int32_t TFileStream::Size() { return FileSize(handle_); }
int32_t TFileStream::Pos() { return FilePos(handle_); }

TMemoryStream::TMemoryStream(const void* memory, int32_t size)
    : memory_(static_cast<const uint8_t*>(memory)), size_(size) {}

void TMemoryStream::SetPos(int32_t position) { position_ = position; }
bool TMemoryStream::Valid() { return memory_ != nullptr; }

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  if (!memory_ || count <= 0 || position_ < 0) return 0;
  // A read from past the end copies nothing and leaves the position at the
  // end; it reports 0 bytes, never a negative count a caller could add up.
  if (position_ >= size_) {
    position_ = size_ < 0 ? 0 : size_;
    return 0;
  }
  int32_t n = size_ - position_;
  if (count < n) n = count;
  // The block is the caller's: if it is shorter than it was said to be, the
  // copy faults, and that read yields 0.
  const uint8_t* from = memory_ + position_;
  if (!Guard([&] { std::memcpy(buffer, from, static_cast<size_t>(n)); })) return 0;
  position_ += n;
  return n;
}

int32_t TMemoryStream::Size() { return size_; }
int32_t TMemoryStream::Pos() { return position_; }

