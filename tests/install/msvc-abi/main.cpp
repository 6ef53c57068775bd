// A program of Microsoft's C++ ABI against the SDK alone: compiled by clang
// for x86_64-pc-windows-msvc and linked by lld-link with the SDK's import
// library, as MSVC would build it. It reaches the engine's functions by their
// C names and calls operations of each kind of slot through the header's
// declarations: counts, bool and float results, and IVec's vector results,
// which the two ABIs pass differently.
//
// It has no C runtime (there is no Microsoft one here): it starts at its own
// entry point and declares the three system calls it makes itself. Each
// failed check prints a line; the exit code is the number of failures.
#include <brimel.h>

extern "C" {
int _fltused = 0;  // the ABI's mark of floating-point use, normally the runtime's
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
}

namespace {

unsigned failures = 0;

void Print(const char* text) {
  unsigned long size = 0, written = 0;
  while (text[size]) ++size;
  WriteFile(GetStdHandle(static_cast<unsigned long>(-11)), text, size, &written, nullptr);
}

void Check(bool ok, const char* what) {
  if (ok) return;
  ++failures;
  Print("FAILED: ");
  Print(what);
  Print("\n");
}

bool Near(float a, float b) { return a - b < 1e-5f && b - a < 1e-5f; }
bool Near(const TVector3& v, float x, float y, float z) {
  return Near(v.x, x) && Near(v.y, y) && Near(v.z, z);
}
bool Same(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

void Run() {
  IEng* eng = GetEngine("log.txt");
  Check(eng != nullptr, "GetEngine");
  if (!eng) return;
  Check(Same(eng->Version(), BRIMEL_VERSION_TEXT), "IEng.Version");
  ILog* log = eng->Log();
  IVec* vec = eng->Vec();

  // Slots 0-2.
  void* same = nullptr;
  Check(vec->QueryInterface(TGUID{}, &same) == S_OK_RESULT && same == vec, "IVec.QueryInterface");
  Check(vec->Release() == 1, "IVec.Release");
  Check(vec->AddRef() == 2 && vec->Release() == 1, "IVec.AddRef");

  const TVector3 a{1, 2, 3}, b{10, 20, 30}, x{1, 0, 0}, y{0, 1, 0}, v{3, 0, 4};
  Check(Near(vec->Vec3(1, 2, 3), 1, 2, 3), "IVec.Vec3");
  TVector2 two = vec->Vec2(4, 5);
  Check(Near(two.x, 4) && Near(two.y, 5), "IVec.Vec2");
  Check(Near(vec->Add(a, b), 11, 22, 33), "IVec.Add");
  Check(Near(vec->Sub(a, b), -9, -18, -27), "IVec.Sub");
  Check(Near(vec->Mult(a, 2), 2, 4, 6), "IVec.Mult");
  Check(Near(vec->Length(v), 5), "IVec.Length");
  Check(Near(vec->LengthSq(v), 25), "IVec.LengthSq");
  Check(Near(vec->Normalize(v), 0.6f, 0, 0.8f), "IVec.Normalize");
  Check(Near(vec->Dot(a, b), 140), "IVec.Dot");
  Check(Near(vec->Cross(x, y), 0, 0, 1), "IVec.Cross");
  Check(Near(vec->Angle(x, y), 1.5707964f), "IVec.Angle");
  TVector3 r = a;
  r = vec->Add(r, r);  // the result may go to an argument's variable
  Check(Near(r, 2, 4, 6), "IVec.Add into an argument");

  // A bool result each way, around the quit flag.
  Check(ProcessMessages(), "ProcessMessages before Quit");
  eng->Quit();
  Check(!ProcessMessages(), "ProcessMessages after Quit");

  log->Print("msvc program ran");
  vec->Release();
  eng->Release();
  log->Release();  // the last: its close line ends the log
}

}  // namespace

extern "C" void start() {
  Run();
  if (failures == 0) Print("every check passed\n");
  ExitProcess(failures);
}
