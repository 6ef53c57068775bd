// The sound stream on WASAPI: a shared-mode stream on the default output,
// woken by the system whenever it has room, filled on a thread of its own.
//
// The stream asks for the mixer's own format (44.1 kHz signed 16-bit stereo)
// and lets the system convert it. Where the system refuses that, the stream
// runs at the system's own mix format instead (32-bit float or 16-bit, any
// channel count): the mixer then mixes at that rate, and its stereo frames
// are converted (sound_format.h).
#include "platform/sound_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/sound_format.h"
#include "platform/win32/win32.h"

// clang-format off: the interface headers need the GUID machinery first.
#include <initguid.h>
#include <mmdeviceapi.h>
#include <audioclient.h>
// clang-format on

namespace plat::snd::stream {

namespace {

// Conversion flags of IAudioClient::Initialize missing from older headers.
constexpr DWORD kAutoConvertPcm = 0x80000000;
constexpr DWORD kSrcDefaultQuality = 0x08000000;
constexpr REFERENCE_TIME kBufferTime = 400000;  // 40 ms, in 100 ns units
constexpr int kChunk = 1024;                    // frames mixed per pass

struct Output {
  IMMDeviceEnumerator* enumerator = nullptr;
  IMMDevice* device = nullptr;
  IAudioClient* client = nullptr;
  IAudioRenderClient* render = nullptr;
  HANDLE wake = nullptr;  // signalled by the system when it has room
  UINT32 frames = 0;      // the system's buffer size
  uint32_t rate = 0;
  Layout layout;  // the fallback format's; the mixer's own needs none
  bool own = true;

  ~Output() {
    ReleaseCom(render);
    ReleaseCom(client);
    ReleaseCom(device);
    ReleaseCom(enumerator);
    if (wake) ::CloseHandle(wake);
  }
};

bool Initialize(Output& out, uint32_t rate) {
  WAVEFORMATEX own = {};
  own.wFormatTag = WAVE_FORMAT_PCM;
  own.nChannels = 2;
  own.nSamplesPerSec = rate;
  own.wBitsPerSample = 16;
  own.nBlockAlign = 4;
  own.nAvgBytesPerSec = rate * 4;
  DWORD events = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;
  if (SUCCEEDED(out.client->Initialize(AUDCLNT_SHAREMODE_SHARED, events | kAutoConvertPcm | kSrcDefaultQuality,
                                       kBufferTime, 0, &own, nullptr))) {
    out.rate = rate;
    out.own = true;
    return true;
  }
  // A client whose Initialize failed cannot be initialised again.
  ReleaseCom(out.client);
  if (FAILED(out.device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                  reinterpret_cast<void**>(&out.client))))
    return false;
  WAVEFORMATEX* mix = nullptr;
  if (FAILED(out.client->GetMixFormat(&mix))) return false;
  out.own = false;
  bool ok = Understood(*mix, &out.layout) &&
            SUCCEEDED(out.client->Initialize(AUDCLNT_SHAREMODE_SHARED, events, kBufferTime, 0, mix, nullptr));
  out.rate = mix->nSamplesPerSec;
  ::CoTaskMemFree(mix);
  return ok;
}

bool OpenOutput(Output& out, uint32_t rate) {
  if (FAILED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&out.enumerator))) ||
      FAILED(out.enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &out.device)) ||
      FAILED(out.device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                  reinterpret_cast<void**>(&out.client))) ||
      !Initialize(out, rate))
    return false;
  out.wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return out.wake && SUCCEEDED(out.client->SetEventHandle(out.wake)) &&
         SUCCEEDED(out.client->GetBufferSize(&out.frames)) &&
         SUCCEEDED(out.client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&out.render)));
}

// A native thread, so a program that ends with the output open leaves
// nothing to join at exit.
struct Stream {
  HANDLE thread = nullptr;
  HANDLE quit = nullptr;
  Fill fill = nullptr;
  uint32_t asked = 0;
  uint32_t opened = 0;  // the rate the output runs at; 0 when it did not open
  HANDLE ready = nullptr;
};
Stream stream;

// Writes `frames` frames of the mix into the system's buffer: straight into
// it in the mixer's own format, else through `mix` and a conversion.
void Write(Output& out, BYTE* dst, UINT32 frames, std::vector<int16_t>& mix) {
  const size_t frameBytes = (out.layout.sample == Sample::Float32 ? 4u : 2u) * out.layout.channels;
  for (UINT32 done = 0; done < frames;) {
    int n = static_cast<int>(std::min<UINT32>(frames - done, kChunk));
    int16_t* target = out.own ? reinterpret_cast<int16_t*>(dst) + 2 * done : mix.data();
    std::fill(target, target + 2 * n, int16_t{0});
    stream.fill(target, n);
    if (!out.own) Convert(mix.data(), n, out.layout, dst + done * frameBytes);
    done += static_cast<UINT32>(n);
  }
}

// Fills all the room the system has; false when the device went away.
bool Refill(Output& out, std::vector<int16_t>& mix) {
  UINT32 padding = 0;
  if (FAILED(out.client->GetCurrentPadding(&padding))) return false;
  UINT32 room = out.frames - padding;
  if (room == 0) return true;
  BYTE* dst = nullptr;
  if (FAILED(out.render->GetBuffer(room, &dst))) return false;
  Write(out, dst, room, mix);
  return SUCCEEDED(out.render->ReleaseBuffer(room, 0));
}

// Lets the system play what was mixed already, so the stream's last frames
// are heard and its end does not click: at most twice the buffer's time.
void Drain(Output& out) {
  for (int waited = 0; waited < 2 * kBufferTime / 10000; waited += 5) {
    UINT32 padding = 0;
    if (FAILED(out.client->GetCurrentPadding(&padding)) || padding == 0) return;
    ::Sleep(5);
  }
}

// The audio thread: opens the output, reports how that went through
// `opened` (the rate, or 0), then feeds it until told to quit.
DWORD WINAPI Run(void*) {
  HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    Output out;
    std::vector<int16_t> mix(2 * kChunk);
    // The whole buffer is filled before the start, so the first frame the
    // system plays is the mixer's first.
    bool ok = OpenOutput(out, stream.asked) && Refill(out, mix) && SUCCEEDED(out.client->Start());
    stream.opened = ok ? out.rate : 0;
    ::SetEvent(stream.ready);
    if (ok) {
      HANDLE waits[2] = {stream.quit, out.wake};
      bool live = true;
      while (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        // A device that went away (unplugged, or its format changed) stays
        // silent until the output is opened again.
        if (live) live = Refill(out, mix);
      }
      if (live) Drain(out);
      out.client->Stop();
    }
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return 0;
}

void Forget() {
  for (HANDLE* h : {&stream.thread, &stream.quit, &stream.ready}) {
    if (*h) ::CloseHandle(*h);
    *h = nullptr;
  }
  stream.fill = nullptr;
}

}  // namespace

bool Available() { return true; }

bool Open(uint32_t rate, Fill fill) {
  if (stream.thread) return false;
  stream.quit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  stream.ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  stream.fill = fill;
  stream.asked = rate;
  stream.opened = 0;
  if (stream.quit && stream.ready) stream.thread = ::CreateThread(nullptr, 0, Run, nullptr, 0, nullptr);
  if (!stream.thread) {
    Forget();
    return false;
  }
  return true;
}

bool Opened(uint32_t* rate) {
  if (!stream.thread) return false;
  ::WaitForSingleObject(stream.ready, INFINITE);
  if (stream.opened == 0) {
    ::WaitForSingleObject(stream.thread, INFINITE);
    Forget();
    return false;
  }
  *rate = stream.opened;
  return true;
}

void Close() {
  if (!stream.thread) return;
  ::SetEvent(stream.quit);
  ::WaitForSingleObject(stream.thread, INFINITE);
  Forget();
}

}  // namespace plat::snd::stream
