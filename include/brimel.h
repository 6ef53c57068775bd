// Brimel: a small real-time graphics engine.
//
// The whole public contract of the engine: ten subsystem interfaces, the
// constants and records they use, and the process-wide handles that the entry
// unit (target Brimel::entry) fills before main() runs and releases after it.
//
// Every interface is a reference-counted object. Slots 0-2 are query,
// add-reference and release; the operations follow in a fixed slot order, so
// the order of the virtual functions below is part of the binary contract.
// Interfaces are obtained from the IEng getters (each returns a new reference
// the caller releases), never by query. Texts are zero-terminated 8-bit
// strings; a null text counts as empty. No C++ exception crosses an interface
// except where an operation says so.
#ifndef BRIMEL_H
#define BRIMEL_H

#include <cstdint>

// ---------------------------------------------------------------------------
// Basic records
// ---------------------------------------------------------------------------

// Interface identifier (all engine interfaces carry the all-zero identifier).
struct TGUID {
  uint32_t D1;
  uint16_t D2, D3;
  uint8_t D4[8];
};

struct TVector3 {
  float x, y, z;
};

struct TVector2 {
  float x, y;
};

// Joystick axes scaled to -100 .. +100, as IInp.JAxis fills them.
struct TJoyAxes {
  float X, Y, Z, R, U, V;
};

// A platform window. On Linux this is the SDL_Window* of the window; a host
// program that owns an SDL window created with SDL_WINDOW_OPENGL passes it to
// IWnd.Attach. The engine's message pump then reads that window's events and
// hands them to the message procedure (a close request arrives as WM_CLOSE);
// the engine never destroys the window: the host does, after the engine's
// handles are released.
using TWindowHandle = void*;

// Results of QueryInterface.
constexpr int32_t S_OK_RESULT = 0;
constexpr int32_t E_NOINTERFACE_RESULT = static_cast<int32_t>(0x80004002u);

// ---------------------------------------------------------------------------
// User procedures (IEng.SetProc)
// ---------------------------------------------------------------------------

constexpr int32_t PROC_UPDATE = 0;   // void()
constexpr int32_t PROC_RENDER = 1;   // void()
constexpr int32_t PROC_MESSAGE = 2;  // void(uint32_t msg, uint32_t wParam, int32_t lParam)
constexpr int32_t PROC_ACTIVE = 3;   // void(bool active)

using TProcUpdate = void (*)();
using TProcRender = void (*)();
using TProcMessage = void (*)(uint32_t msg, uint32_t wParam, int32_t lParam);
using TProcActive = void (*)(bool active);

// ---------------------------------------------------------------------------
// Blending modes (IOGL.Blend)
// ---------------------------------------------------------------------------

constexpr int32_t BLEND_NONE = 0;
constexpr int32_t BLEND_ALPHA = 1;
constexpr int32_t BLEND_ADD = 2;
constexpr int32_t BLEND_MULT = 3;

// ---------------------------------------------------------------------------
// Vertex buffer data kinds (IVBO.Add, IVBO.Offset)
// ---------------------------------------------------------------------------

constexpr uint32_t VBO_INDEX = 0;      // uint32_t per index
constexpr uint32_t VBO_VERTEX = 1;     // 3 floats
constexpr uint32_t VBO_NORMAL = 2;     // 3 floats
constexpr uint32_t VBO_COLOR = 3;      // 4 bytes: r, g, b, a
constexpr uint32_t VBO_TEXCOORD0 = 4;  // 2 floats
constexpr uint32_t VBO_TEXCOORD1 = 5;  // 2 floats

// ---------------------------------------------------------------------------
// Window messages, as the message procedure receives them
// ---------------------------------------------------------------------------

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr uint32_t WM_XBUTTONUP = 0x020C;
constexpr uint32_t WM_USER = 0x0400;

// Music end notice, posted to the main window by the music player.
constexpr uint32_t MM_MCINOTIFY = 0x03B9;
constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;

// Wheel delta of one notch (high word of wParam of WM_MOUSEWHEEL).
constexpr int32_t WHEEL_DELTA = 120;
// High word of wParam of WM_XBUTTONDOWN / WM_XBUTTONUP.
constexpr uint32_t XBUTTON1 = 0x0001;
constexpr uint32_t XBUTTON2 = 0x0002;

// ---------------------------------------------------------------------------
// Virtual-key codes (US layout), wParam of WM_KEYDOWN / WM_KEYUP.
// Letters and digits are their upper-case ASCII codes ('A' .. 'Z', '0' .. '9').
// ---------------------------------------------------------------------------

constexpr uint32_t VK_LBUTTON = 0x01;
constexpr uint32_t VK_RBUTTON = 0x02;
constexpr uint32_t VK_CANCEL = 0x03;
constexpr uint32_t VK_MBUTTON = 0x04;
constexpr uint32_t VK_XBUTTON1 = 0x05;
constexpr uint32_t VK_XBUTTON2 = 0x06;
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_CLEAR = 0x0C;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;
constexpr uint32_t VK_PAUSE = 0x13;
constexpr uint32_t VK_CAPITAL = 0x14;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_SELECT = 0x29;
constexpr uint32_t VK_PRINT = 0x2A;
constexpr uint32_t VK_EXECUTE = 0x2B;
constexpr uint32_t VK_SNAPSHOT = 0x2C;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_HELP = 0x2F;
constexpr uint32_t VK_LWIN = 0x5B;
constexpr uint32_t VK_RWIN = 0x5C;
constexpr uint32_t VK_APPS = 0x5D;
constexpr uint32_t VK_SLEEP = 0x5F;
constexpr uint32_t VK_NUMPAD0 = 0x60;
constexpr uint32_t VK_NUMPAD1 = 0x61;
constexpr uint32_t VK_NUMPAD2 = 0x62;
constexpr uint32_t VK_NUMPAD3 = 0x63;
constexpr uint32_t VK_NUMPAD4 = 0x64;
constexpr uint32_t VK_NUMPAD5 = 0x65;
constexpr uint32_t VK_NUMPAD6 = 0x66;
constexpr uint32_t VK_NUMPAD7 = 0x67;
constexpr uint32_t VK_NUMPAD8 = 0x68;
constexpr uint32_t VK_NUMPAD9 = 0x69;
constexpr uint32_t VK_MULTIPLY = 0x6A;
constexpr uint32_t VK_ADD = 0x6B;
constexpr uint32_t VK_SEPARATOR = 0x6C;
constexpr uint32_t VK_SUBTRACT = 0x6D;
constexpr uint32_t VK_DECIMAL = 0x6E;
constexpr uint32_t VK_DIVIDE = 0x6F;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F2 = 0x71;
constexpr uint32_t VK_F3 = 0x72;
constexpr uint32_t VK_F4 = 0x73;
constexpr uint32_t VK_F5 = 0x74;
constexpr uint32_t VK_F6 = 0x75;
constexpr uint32_t VK_F7 = 0x76;
constexpr uint32_t VK_F8 = 0x77;
constexpr uint32_t VK_F9 = 0x78;
constexpr uint32_t VK_F10 = 0x79;
constexpr uint32_t VK_F11 = 0x7A;
constexpr uint32_t VK_F12 = 0x7B;
constexpr uint32_t VK_F13 = 0x7C;
constexpr uint32_t VK_F14 = 0x7D;
constexpr uint32_t VK_F15 = 0x7E;
constexpr uint32_t VK_F16 = 0x7F;
constexpr uint32_t VK_F17 = 0x80;
constexpr uint32_t VK_F18 = 0x81;
constexpr uint32_t VK_F19 = 0x82;
constexpr uint32_t VK_F20 = 0x83;
constexpr uint32_t VK_F21 = 0x84;
constexpr uint32_t VK_F22 = 0x85;
constexpr uint32_t VK_F23 = 0x86;
constexpr uint32_t VK_F24 = 0x87;
constexpr uint32_t VK_NUMLOCK = 0x90;
constexpr uint32_t VK_SCROLL = 0x91;
constexpr uint32_t VK_LSHIFT = 0xA0;
constexpr uint32_t VK_RSHIFT = 0xA1;
constexpr uint32_t VK_LCONTROL = 0xA2;
constexpr uint32_t VK_RCONTROL = 0xA3;
constexpr uint32_t VK_LMENU = 0xA4;
constexpr uint32_t VK_RMENU = 0xA5;
constexpr uint32_t VK_VOLUME_MUTE = 0xAD;
constexpr uint32_t VK_VOLUME_DOWN = 0xAE;
constexpr uint32_t VK_VOLUME_UP = 0xAF;
constexpr uint32_t VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr uint32_t VK_MEDIA_PREV_TRACK = 0xB1;
constexpr uint32_t VK_MEDIA_STOP = 0xB2;
constexpr uint32_t VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr uint32_t VK_OEM_1 = 0xBA;       // ;:
constexpr uint32_t VK_OEM_PLUS = 0xBB;    // =+
constexpr uint32_t VK_OEM_COMMA = 0xBC;   // ,<
constexpr uint32_t VK_OEM_MINUS = 0xBD;   // -_
constexpr uint32_t VK_OEM_PERIOD = 0xBE;  // .>
constexpr uint32_t VK_OEM_2 = 0xBF;       // /?
constexpr uint32_t VK_OEM_3 = 0xC0;       // `~
constexpr uint32_t VK_OEM_4 = 0xDB;       // [{
constexpr uint32_t VK_OEM_5 = 0xDC;       // \|
constexpr uint32_t VK_OEM_6 = 0xDD;       // ]}
constexpr uint32_t VK_OEM_7 = 0xDE;       // '"
constexpr uint32_t VK_OEM_102 = 0xE2;     // <> on 102-key keyboards

// Key indices of IInp.Down beyond the keyboard's 0-255.
constexpr int32_t KEY_MOUSE_LEFT = 257;
constexpr int32_t KEY_MOUSE_RIGHT = 258;
constexpr int32_t KEY_MOUSE_MIDDLE = 259;
constexpr int32_t KEY_MOUSE_X1 = 261;
constexpr int32_t KEY_MOUSE_X2 = 262;
// Button b of joystick j: KEY_JOY_FIRST + 32 * j + b.
constexpr int32_t KEY_JOY_FIRST = 264;

// ---------------------------------------------------------------------------
// Message box flags (ILog.MsgBox) and the button ids it returns
// ---------------------------------------------------------------------------

constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_OKCANCEL = 0x00000001;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x00000002;
constexpr uint32_t MB_YESNOCANCEL = 0x00000003;
constexpr uint32_t MB_YESNO = 0x00000004;
constexpr uint32_t MB_RETRYCANCEL = 0x00000005;
constexpr uint32_t MB_ICONHAND = 0x00000010;
constexpr uint32_t MB_ICONERROR = MB_ICONHAND;
constexpr uint32_t MB_ICONSTOP = MB_ICONHAND;
constexpr uint32_t MB_ICONQUESTION = 0x00000020;
constexpr uint32_t MB_ICONEXCLAMATION = 0x00000030;
constexpr uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr uint32_t MB_ICONASTERISK = 0x00000040;
constexpr uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr uint32_t MB_DEFBUTTON1 = 0x00000000;
constexpr uint32_t MB_DEFBUTTON2 = 0x00000100;
constexpr uint32_t MB_DEFBUTTON3 = 0x00000200;

constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDABORT = 3;
constexpr int32_t IDRETRY = 4;
constexpr int32_t IDIGNORE = 5;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

// ---------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------

// Slots 0-2 of every engine interface.
struct IBase {
  virtual int32_t QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

 protected:
  ~IBase() = default;  // objects go through Release(), never delete
};

struct ILog;
struct IWnd;
struct IOGL;
struct IInp;
struct IVBO;
struct ITex;
struct IVFP;
struct ISnd;
struct IVec;

// The engine: hands out the other interfaces, installs the program's
// procedures and runs the fixed-step main loop.
struct IEng : IBase {
  virtual ILog* Log() = 0;                        // 3
  virtual IWnd* Wnd() = 0;                        // 4
  virtual IOGL* OGL() = 0;                        // 5
  virtual IInp* Inp() = 0;                        // 6
  virtual IVBO* VBO() = 0;                        // 7
  virtual ITex* Tex() = 0;                        // 8
  virtual IVFP* VFP() = 0;                        // 9
  virtual ISnd* Snd() = 0;                        // 10
  virtual IVec* Vec() = 0;                        // 11
  virtual const char* Version() = 0;             // 12 "Brimel 0.72"
  virtual void SetProc(int32_t id, void* proc) = 0;  // 13 PROC_* with a TProc* cast to void*
  virtual void ActiveOnly(bool flag) = 0;         // 14
  virtual int32_t GetTime() = 0;                  // 15 milliseconds, wrapping
  virtual void ResetTimer() = 0;                  // 16
  virtual void MainLoop(int32_t ups) = 0;         // 17 updates per second, 1..1000
  virtual void Update() = 0;                      // 18 one update step
  virtual void Render() = 0;                      // 19 one frame
  virtual void Quit() = 0;                        // 20

 protected:
  ~IEng() = default;
};

// The log file ("log.txt" for programs linking the entry unit).
struct ILog : IBase {
  virtual bool Open(const char* fileName) = 0;                                   // 3
  virtual void Print(const char* msg) = 0;                                       // 4
  virtual int32_t MsgBox(const char* caption, const char* text, uint32_t flags) = 0;  // 5
  virtual void TimeStamps(bool enable) = 0;                                      // 6
  virtual void AutoFlush(bool enable) = 0;                                       // 7
  virtual void Close() = 0;                                                      // 8

 protected:
  ~ILog() = default;
};

// The main window.
struct IWnd : IBase {
  virtual bool Create(const char* caption, bool onTop) = 0;  // 3
  virtual bool Attach(TWindowHandle window) = 0;             // 4
  virtual TWindowHandle Handle() = 0;                        // 5
  virtual void SetCaption(const char* text) = 0;             // 6
  virtual int32_t Width() = 0;                               // 7 client width
  virtual int32_t Height() = 0;                              // 8 client height
  virtual bool SetMode(bool fullScreen, int32_t width, int32_t height, int32_t bpp,
                       int32_t frequency) = 0;               // 9
  virtual void Minimize(bool minimize) = 0;                  // 10
  virtual bool Active() = 0;                                 // 11

 protected:
  ~IWnd() = default;
};

// OpenGL context, frame, projections, fonts and screen capture.
struct IOGL : IBase {
  virtual int32_t FPS() = 0;                                          // 3
  virtual void SetVSync(bool on) = 0;                                 // 4
  virtual bool GetVSync() = 0;                                        // 5
  virtual void Clear(bool color, bool depth, bool stencil) = 0;       // 6
  virtual void Swap() = 0;                                            // 7
  virtual void SetAASamples(int32_t samples) = 0;                     // 8
  virtual int32_t GetAASamples() = 0;                                 // 9
  virtual void Set2D(float x, float y, float w, float h) = 0;         // 10
  virtual void Set3D(float fov, float znear, float zfar) = 0;         // 11
  virtual void LightPos(int32_t light, float x, float y, float z) = 0;    // 12
  virtual void LightColor(int32_t light, float r, float g, float b) = 0;  // 13
  virtual int32_t FontCreate(const char* name, int32_t size) = 0;     // 14
  virtual void FontFree(int32_t font) = 0;                            // 15
  virtual void TextOut(int32_t font, const char* text, float x, float y) = 0;  // 16
  virtual int32_t TextWidth(int32_t font, const char* text) = 0;      // 17
  virtual void Blend(int32_t mode) = 0;                               // 18
  virtual bool ScreenShot(const char* fileName) = 0;                  // 19

 protected:
  ~IOGL() = default;
};

// Keyboard, mouse and joysticks.
struct IInp : IBase {
  virtual void Reset() = 0;                                 // 3
  virtual bool Down(int32_t key) = 0;                       // 4
  virtual int32_t LastKey() = 0;                            // 5
  virtual void MDelta(TVector3& delta) = 0;                 // 6 dx, dy, dz
  virtual int32_t WDelta() = 0;                             // 7
  virtual int32_t JCount() = 0;                             // 8
  virtual void JAxis(int32_t joystick, TJoyAxes& axes) = 0; // 9
  virtual float JPOV(int32_t joystick) = 0;                 // 10
  virtual void MCapture(bool capture) = 0;                  // 11

 protected:
  ~IInp() = default;
};

// Vertex buffers.
struct IVBO : IBase {
  virtual void Clear() = 0;                                            // 3
  virtual void Add(uint32_t kind, int32_t count, const void* data) = 0;  // 4
  virtual int32_t Compile() = 0;                                       // 5
  virtual void Free(int32_t id) = 0;                                   // 6
  virtual void Offset(int32_t id, uint32_t kind, int32_t first) = 0;   // 7
  virtual void Render(int32_t id, uint32_t mode, int32_t count) = 0;   // 8

 protected:
  ~IVBO() = default;
};

// Textures.
struct ITex : IBase {
  // Create and LoadDataFromMemory let a failure raised below them (such as a
  // failed allocation) reach the caller.
  virtual uint32_t Create(const char* name, int32_t components, uint32_t format, int32_t width,
                          int32_t height, const void* data, bool clamp, bool mipmap,
                          int32_t group) = 0;                                         // 3
  virtual uint32_t Load(const char* fileName, bool clamp, bool mipmap, int32_t group) = 0;  // 4
  virtual uint32_t LoadFromMemory(const char* name, const void* mem, int32_t size, bool clamp,
                                  bool mipmap, int32_t group) = 0;                    // 5
  virtual bool LoadData(const char* fileName, int32_t& width, int32_t& height, int32_t& bpp,
                        void*& data) = 0;                                             // 6
  virtual bool LoadDataFromMemory(const char* name, const void* mem, int32_t size,
                                  int32_t& width, int32_t& height, int32_t& bpp,
                                  void*& data) = 0;                                   // 7
  virtual void FreeData(void*& data) = 0;                                             // 8
  virtual void Free(uint32_t id) = 0;                                                 // 9
  virtual void Enable(uint32_t id, uint32_t stage) = 0;                               // 10
  virtual void Disable(uint32_t stage) = 0;                                           // 11
  virtual void MarkGroup(int32_t group) = 0;                                          // 12
  virtual void FreeMarked(int32_t group) = 0;                                         // 13
  virtual void Filter(uint32_t mode, int32_t group) = 0;                              // 14
  virtual void CopyFrame(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         uint32_t format, int32_t level) = 0;                         // 15
  virtual bool RenderInit(int32_t size) = 0;                                          // 16
  virtual void RenderBegin(uint32_t id, int32_t mode) = 0;                            // 17
  virtual void RenderEnd() = 0;                                                       // 18

 protected:
  ~ITex() = default;
};

// Shader programs.
struct IVFP : IBase {
  virtual void Clear() = 0;                                                        // 3
  virtual bool Add(const char* fileName, const char* name) = 0;                    // 4
  virtual bool AddFromMemory(const void* data, int32_t size, const char* name) = 0;  // 5
  virtual uint32_t Compile() = 0;                                                  // 6
  virtual void Free(uint32_t program) = 0;                                         // 7
  virtual int32_t AttribLoc(uint32_t program, const char* name) = 0;               // 8
  virtual int32_t UniformLoc(uint32_t program, const char* name) = 0;              // 9
  virtual void Attrib1f(int32_t index, float x) = 0;                               // 10
  virtual void Attrib2f(int32_t index, float x, float y) = 0;                      // 11
  virtual void Attrib3f(int32_t index, float x, float y, float z) = 0;             // 12
  virtual void Uniform1f(int32_t location, float x) = 0;                           // 13
  virtual void Uniform2f(int32_t location, float x, float y) = 0;                  // 14
  virtual void Uniform3f(int32_t location, float x, float y, float z) = 0;         // 15
  virtual void Uniform1i(int32_t location, int32_t value) = 0;                     // 16
  virtual void Enable(uint32_t program) = 0;                                       // 17
  virtual void Disable() = 0;                                                      // 18

 protected:
  ~IVFP() = default;
};

// WAV samples with positional pan and volume, and music.
struct ISnd : IBase {
  virtual int32_t Load(const char* name, int32_t group) = 0;                          // 3
  virtual int32_t LoadMem(const char* name, const void* data, int32_t size,
                          int32_t group) = 0;                                         // 4
  virtual bool Free(int32_t entry) = 0;                                               // 5
  virtual int32_t Play(int32_t sample, bool loop, float x, float y, float z) = 0;     // 6
  virtual void Stop(int32_t channel) = 0;                                             // 7
  virtual void MarkGroup(int32_t group) = 0;                                          // 8
  virtual void FreeGroup(int32_t group) = 0;                                          // 9
  virtual void Volume(int32_t percent) = 0;                                           // 10
  virtual void Freq(int32_t hertz) = 0;                                               // 11
  virtual void SetPos(int32_t channel, float x, float y, float z) = 0;                // 12
  virtual void ListenerPos(float x, float y, float z) = 0;                            // 13
  virtual void ListenerDir(float fx, float fy, float fz, float tx, float ty,
                           float tz) = 0;                                             // 14
  virtual void PanFactor(float factor) = 0;                                           // 15
  virtual void Falloff(float factor) = 0;                                             // 16
  virtual void PlayMusic(const char* name, bool loop) = 0;                            // 17
  // The block is read while the music plays: keep it valid until the music is
  // replaced or the engine ends.
  virtual void PlayMusicMem(const void* data, int32_t size, bool loop) = 0;           // 18
  virtual void StopMusic() = 0;                                                       // 19

 protected:
  ~ISnd() = default;
};

// 3D vector math. Vector arguments may alias the variable the result goes to.
struct IVec : IBase {
  virtual TVector3 Vec3(float x, float y, float z) = 0;                  // 3
  virtual TVector2 Vec2(float x, float y) = 0;                           // 4
  virtual TVector3 Add(const TVector3& a, const TVector3& b) = 0;        // 5
  virtual TVector3 Sub(const TVector3& a, const TVector3& b) = 0;        // 6
  virtual TVector3 Mult(const TVector3& v, float s) = 0;                 // 7
  virtual float Length(const TVector3& v) = 0;                           // 8
  virtual float LengthSq(const TVector3& v) = 0;                         // 9
  virtual TVector3 Normalize(const TVector3& v) = 0;                     // 10
  virtual float Dot(const TVector3& a, const TVector3& b) = 0;           // 11
  virtual TVector3 Cross(const TVector3& a, const TVector3& b) = 0;      // 12
  virtual float Angle(const TVector3& a, const TVector3& b) = 0;         // 13

 protected:
  ~IVec() = default;
};

// ---------------------------------------------------------------------------
// Entry
// ---------------------------------------------------------------------------

// Creates every subsystem once (later calls return the same engine and ignore
// the name) and returns a new reference to the engine. A null file name
// leaves the log closed.
IEng* GetEngine(const char* logFileName);

// The handles of the entry unit (Brimel::entry): filled before main() runs,
// released after it returns, in the order gSnd, gVec, gVFP, gTex, gVBO, gInp,
// gOGL, gWnd, gEng, gLog.
extern IEng* gEng;
extern ILog* gLog;
extern IWnd* gWnd;
extern IOGL* gOGL;
extern IInp* gInp;
extern IVBO* gVBO;
extern ITex* gTex;
extern IVFP* gVFP;
extern ISnd* gSnd;
extern IVec* gVec;

#endif  // BRIMEL_H
