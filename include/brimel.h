/// @file brimel.h
/// @brief Brimel: a small real-time graphics engine. The whole public contract.
///
/// Ten subsystem interfaces, the constants and records they use, and the
/// process-wide handles that the entry unit (target Brimel::entry) fills
/// before main() runs and releases after it.
///
/// Every interface is a reference-counted object. Slots 0-2 are query,
/// add-reference and release; the operations follow in a fixed slot order, so
/// the order of the virtual functions below is part of the binary contract.
/// Interfaces are obtained from the IEng getters (each returns a new reference
/// the caller releases), never by query. Texts are zero-terminated 8-bit
/// strings; a null text counts as empty. No C++ exception crosses an interface
/// except where an operation says so.
///
/// Threads: every operation runs on the main thread (the one that created the
/// main window), with the rendering context current where it draws; only IVec
/// may be used from any thread.
///
/// Failures are reported by result values (false, 0, -1; given per
/// operation) and by lines in the log file.
#ifndef BRIMEL_H
#define BRIMEL_H

#include <cstdint>

// ---------------------------------------------------------------------------
/// @name Basic records
///@{
// ---------------------------------------------------------------------------

/// Interface identifier (all engine interfaces carry the all-zero identifier).
struct TGUID {
  uint32_t D1;
  uint16_t D2, D3;
  uint8_t D4[8];
};

/// A 3D vector of 32-bit floats (IVec, sound positions).
struct TVector3 {
  float x, y, z;
};

/// A 2D vector of 32-bit floats.
struct TVector2 {
  float x, y;
};

/// Joystick axes scaled to -100 .. +100, as IInp.JAxis fills them.
struct TJoyAxes {
  float X, Y, Z, R, U, V;
};

/// A platform window: the HWND on Windows; on Linux the SDL_Window* of the
/// window. A host program that owns such a window (on Linux one created with
/// SDL_WINDOW_OPENGL) passes it to IWnd.Attach. The engine's message pump then reads that window's events and
/// hands them to the message procedure (a close request arrives as WM_CLOSE);
/// the engine never destroys the window: the host does, after the engine's
/// handles are released.
using TWindowHandle = void*;

/// QueryInterface result: the interface was found.
constexpr int32_t S_OK_RESULT = 0;
/// QueryInterface result: no such interface.
constexpr int32_t E_NOINTERFACE_RESULT = static_cast<int32_t>(0x80004002u);
///@}

// ---------------------------------------------------------------------------
/// @name User procedures (IEng.SetProc)
/// The ids of the four procedures a program may install, and their types.
/// Each call of a procedure is guarded: a failure inside it is caught and
/// logged ("Engine  : Error in ProcUpdate" and so on) and the loop goes on.
///@{
// ---------------------------------------------------------------------------

constexpr int32_t PROC_UPDATE = 0;   ///< void(): one fixed update step
constexpr int32_t PROC_RENDER = 1;   ///< void(): one frame, presented after it returns
constexpr int32_t PROC_MESSAGE = 2;  ///< void(uint32_t msg, uint32_t wParam, int32_t lParam)
constexpr int32_t PROC_ACTIVE = 3;   ///< void(bool active)

using TProcUpdate = void (*)();   ///< Type of the PROC_UPDATE procedure.
using TProcRender = void (*)();   ///< Type of the PROC_RENDER procedure.
/// Type of the PROC_MESSAGE procedure: every window message, WM_* ids.
using TProcMessage = void (*)(uint32_t msg, uint32_t wParam, int32_t lParam);
/// Type of the PROC_ACTIVE procedure: the application became active or not.
using TProcActive = void (*)(bool active);
///@}

// ---------------------------------------------------------------------------
/// @name Blending modes (IOGL.Blend)
///@{
// ---------------------------------------------------------------------------

constexpr int32_t BLEND_NONE = 0;   ///< blending off
constexpr int32_t BLEND_ALPHA = 1;  ///< source alpha, one minus source alpha
constexpr int32_t BLEND_ADD = 2;    ///< source alpha, one (additive)
constexpr int32_t BLEND_MULT = 3;   ///< zero, source colour (multiplies the frame)
///@}

// ---------------------------------------------------------------------------
/// @name Vertex buffer data kinds (IVBO.Add, IVBO.Offset)
/// Arrays are tightly packed; one element of each kind is as follows.
///@{
// ---------------------------------------------------------------------------

constexpr uint32_t VBO_INDEX = 0;      ///< uint32_t per index
constexpr uint32_t VBO_VERTEX = 1;     ///< 3 floats
constexpr uint32_t VBO_NORMAL = 2;     ///< 3 floats
constexpr uint32_t VBO_COLOR = 3;      ///< 4 bytes: r, g, b, a
constexpr uint32_t VBO_TEXCOORD0 = 4;  ///< 2 floats
constexpr uint32_t VBO_TEXCOORD1 = 5;  ///< 2 floats
///@}

// The window messages, virtual-key codes and message box values below carry
// the numbers of the Windows headers. A Windows program that includes
// <windows.h> before this header gets them from there, as macros of the same
// values; included after it, <windows.h> replaces them with those macros.
#ifndef _WINUSER_

// ---------------------------------------------------------------------------
/// @name Window messages
/// As the message procedure (PROC_MESSAGE) receives them.
///@{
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
///@}

/// @name Music end notice
///@{

/// Posted to the main window by the music player when a track played by name
/// ends (wParam MCI_NOTIFY_SUCCESSFUL).
#ifndef MM_MCINOTIFY
constexpr uint32_t MM_MCINOTIFY = 0x03B9;
constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;  ///< wParam of MM_MCINOTIFY
#endif
///@}

/// Wheel delta of one notch (high word of wParam of WM_MOUSEWHEEL).
constexpr int32_t WHEEL_DELTA = 120;
/// @name Extra mouse buttons
/// High word of wParam of WM_XBUTTONDOWN / WM_XBUTTONUP.
///@{
constexpr uint32_t XBUTTON1 = 0x0001;
constexpr uint32_t XBUTTON2 = 0x0002;
///@}

// ---------------------------------------------------------------------------
/// @name Virtual-key codes
/// US layout; wParam of WM_KEYDOWN / WM_KEYUP and the key index of IInp.Down.
/// Letters and digits are their upper-case ASCII codes ('A' .. 'Z', '0' .. '9').
///@{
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
constexpr uint32_t VK_OEM_1 = 0xBA;       ///< `;:`
constexpr uint32_t VK_OEM_PLUS = 0xBB;    ///< `=+`
constexpr uint32_t VK_OEM_COMMA = 0xBC;   ///< `,<`
constexpr uint32_t VK_OEM_MINUS = 0xBD;   ///< `-_`
constexpr uint32_t VK_OEM_PERIOD = 0xBE;  ///< `.>`
constexpr uint32_t VK_OEM_2 = 0xBF;       ///< `/?`
constexpr uint32_t VK_OEM_3 = 0xC0;       ///< `` `~ ``
constexpr uint32_t VK_OEM_4 = 0xDB;       ///< `[{`
constexpr uint32_t VK_OEM_5 = 0xDC;       ///< `\|`
constexpr uint32_t VK_OEM_6 = 0xDD;       ///< `]}`
constexpr uint32_t VK_OEM_7 = 0xDE;       ///< `'"`
constexpr uint32_t VK_OEM_102 = 0xE2;     ///< `<>` on 102-key keyboards
///@}

/// @name Key indices of IInp.Down beyond the keyboard's 0-255
///@{
constexpr int32_t KEY_MOUSE_LEFT = 257;
constexpr int32_t KEY_MOUSE_RIGHT = 258;
constexpr int32_t KEY_MOUSE_MIDDLE = 259;
constexpr int32_t KEY_MOUSE_X1 = 261;
constexpr int32_t KEY_MOUSE_X2 = 262;
/// Button b of joystick j: KEY_JOY_FIRST + 32 * j + b.
constexpr int32_t KEY_JOY_FIRST = 264;
///@}

// ---------------------------------------------------------------------------
/// @name Message box flags (ILog.MsgBox) and the button ids it returns
/// One button set, at most one icon and one default button, ORed together.
///@{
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
///@}

#endif  // _WINUSER_

// ---------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------

/// Slots 0-2 of every engine interface.
struct IBase {
  /// Slot 0: The engine's interfaces are handed out by the IEng getters, not
  /// by query. @return S_OK_RESULT with a new reference in `*obj`, or
  /// E_NOINTERFACE_RESULT with `*obj` null.
  virtual int32_t QueryInterface(const TGUID& iid, void** obj) = 0;
  /// Slot 1: Adds a reference. @return the new reference count.
  virtual int32_t AddRef() = 0;
  /// Slot 2: Drops a reference; the object ends with the last one.
  /// @return the remaining reference count.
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

/// The engine: hands out the other interfaces, installs the program's
/// procedures and runs the fixed-step main loop.
///
/// Each getter returns a new reference that the caller releases (the handles
/// gLog ... gVec of the entry unit hold one each for the whole program).
struct IEng : IBase {
  virtual ILog* Log() = 0;  ///< Slot 3: The log.
  virtual IWnd* Wnd() = 0;  ///< Slot 4: The main window.
  virtual IOGL* OGL() = 0;  ///< Slot 5: OpenGL context, frame, fonts, capture.
  virtual IInp* Inp() = 0;  ///< Slot 6: Keyboard, mouse, joysticks.
  virtual IVBO* VBO() = 0;  ///< Slot 7: Vertex buffers.
  virtual ITex* Tex() = 0;  ///< Slot 8: Textures.
  virtual IVFP* VFP() = 0;  ///< Slot 9: Shader programs.
  virtual ISnd* Snd() = 0;  ///< Slot 10: Samples and music.
  virtual IVec* Vec() = 0;  ///< Slot 11: Vector math.
  /// Slot 12: the version text.
  /// @return the version text "Brimel 0.72" (owned by the engine).
  virtual const char* Version() = 0;
  /// Slot 13: Installs one user procedure, or removes it with a null pointer.
  /// @param id   PROC_UPDATE, PROC_RENDER, PROC_MESSAGE or PROC_ACTIVE; other
  ///             ids are ignored.
  /// @param proc a TProcUpdate, TProcRender, TProcMessage or TProcActive cast
  ///             to void*.
  virtual void SetProc(int32_t id, void* proc) = 0;
  /// Slot 14: When true, the main loop runs no steps or frames while the main
  /// window is inactive and sleeps until the next message; on reactivation
  /// the time spent inactive is skipped, not caught up. Default false.
  virtual void ActiveOnly(bool flag) = 0;
  /// Slot 15: the engine clock.
  /// @return the engine clock in milliseconds; it wraps around, so
  /// compare readings by subtraction.
  virtual int32_t GetTime() = 0;
  /// Slot 16: Restarts the update grid at now: no backlog of update steps.
  virtual void ResetTimer() = 0;
  /// Slot 17: Runs the main loop until Quit: pumps window messages (as
  /// ProcessMessages does), runs as many update steps of 1000 / ups
  /// milliseconds as the elapsed time asks for, then one frame (render
  /// procedure, then the frame is presented).
  ///
  /// After a slow frame every overdue step runs, back to back, before the next
  /// frame. One bound: when a pass has run overdue steps for 250 ms and more
  /// are still due (the steps themselves cost more than their length), the
  /// rest of the backlog is dropped as by ResetTimer and the frame is drawn,
  /// so frames and messages go on at four or more a second instead of never.
  ///
  /// While the loop runs, an interrupt or termination request (Ctrl+C,
  /// SIGINT, SIGTERM) reaches the main window as WM_CLOSE, as a click on its
  /// close box does; without a main window it ends the loop. A second request
  /// ends the process at once. Signals the program ignores or handles itself
  /// are left alone.
  ///
  /// Logs "Engine  : Main Loop start" and "Engine  : Main Loop stop".
  /// @param ups update steps per second, 1..1000 (clamped to that range).
  virtual void MainLoop(int32_t ups) = 0;
  /// Slot 18: One update step: input poll, update procedure, sound service,
  /// input reset. For a program that runs its own loop; nothing after Quit.
  virtual void Update() = 0;
  /// Slot 19: One frame: render procedure, then IOGL.Swap. Nothing after Quit.
  virtual void Render() = 0;
  /// Slot 20: Sets the quit flag: the main loop ends after the current step,
  /// and later Update and Render calls do nothing. The flag stays set.
  virtual void Quit() = 0;

 protected:
  ~IEng() = default;
};

/// The log file ("log.txt" for programs linking the entry unit).
///
/// Lines end in CR LF. With time stamps on, each line starts with the
/// milliseconds since the previous line, as "[-----12] ". Engine lines carry
/// a tag of their subsystem ("Texture : ", "Sound   : " ...).
struct ILog : IBase {
  /// Slot 3: Closes any open log, creates (or truncates) the named file and
  /// writes the start line "\"Brimel 0.72\" log start".
  /// @return true when the file is open; false when it cannot be created.
  virtual bool Open(const char* fileName) = 0;
  /// Slot 4: Appends one line; nothing while no file is open.
  virtual void Print(const char* msg) = 0;
  /// Slot 5: Shows a modal message box over the main window.
  /// @param caption title of the box.
  /// @param text    the message.
  /// @param flags one of MB_OK .. MB_RETRYCANCEL, ORed with an MB_ICON* and
  ///              an MB_DEFBUTTON* value.
  /// @return the id of the button pressed (IDOK .. IDNO).
  virtual int32_t MsgBox(const char* caption, const char* text, uint32_t flags) = 0;
  /// Slot 6: Turns the time stamps in front of each line on or off.
  virtual void TimeStamps(bool enable) = 0;
  /// Slot 7: When on, every line is flushed to the file at once.
  virtual void AutoFlush(bool enable) = 0;
  /// Slot 8: Closes the file; later lines are dropped until the next Open.
  virtual void Close() = 0;

 protected:
  ~ILog() = default;
};

/// The main window.
///
/// The window is a Win32 window on Windows and an SDL window on Linux, with
/// an OpenGL context; window events reach the message procedure as the WM_*
/// messages above. Alt+Enter
/// switches between the window and full screen.
struct IWnd : IBase {
  /// Slot 3: Makes the main window ready: creates it (or takes over the one
  /// given to Attach), then the OpenGL context, then the sound device. A
  /// second call returns true and does nothing.
  /// @param caption title text; null for none.
  /// @param onTop   keep the window above others.
  /// @return true when the window and its context exist; false when the
  ///         window cannot be made ("Window  : Fatal Error ...") or its
  ///         context cannot ("OpenGL  : " lines). For an adopted window a
  ///         failed context still returns true: check the log.
  virtual bool Create(const char* caption, bool onTop) = 0;
  /// Slot 4: Adopts a window the host program made (see TWindowHandle), then
  /// runs Create. @return false when a main window already exists, else the
  /// result of Create.
  virtual bool Attach(TWindowHandle window) = 0;
  /// Slot 5: the window handle.
  /// @return the main window's handle; null before Create.
  virtual TWindowHandle Handle() = 0;
  /// Slot 6: Sets the title text.
  virtual void SetCaption(const char* text) = 0;
  /// Slot 7: client width.
  /// @return the client area's width in pixels (0 without a window).
  virtual int32_t Width() = 0;
  /// Slot 8: client height.
  /// @return the client area's height in pixels (0 without a window).
  virtual int32_t Height() = 0;
  /// Slot 9: Changes the presentation: a window of width x height, or full
  /// screen in that display mode. Called before Create, it chooses the
  /// presentation the window is made with (a full-screen mode is checked
  /// now and set when the window appears).
  /// @param fullScreen true for full screen, false for a window.
  /// @param width, height size of the window or of the display mode.
  /// @param bpp       bits per pixel, kept for full screen.
  /// @param frequency refresh rate in Hz for full screen; 0 for the default.
  /// @return true when the asked presentation is in force (or, before
  ///         Create, stored); false for an adopted window, or when the
  ///         display refuses the mode (logged as "Window  : Can't set video
  ///         mode: ..."; the presentation falls back to a window of that
  ///         size).
  virtual bool SetMode(bool fullScreen, int32_t width, int32_t height, int32_t bpp,
                       int32_t frequency) = 0;
  /// Slot 10: Minimizes or restores the window; nothing for an adopted one.
  virtual void Minimize(bool minimize) = 0;
  /// Slot 11: whether the application is active.
  /// @return true while the application is active (has the focus).
  virtual bool Active() = 0;

 protected:
  ~IWnd() = default;
};

/// OpenGL context, frame, projections, fonts and screen capture.
///
/// The context is a compatibility-profile one: the fixed-function pipeline
/// and immediate mode are available beside the engine's operations. All
/// operations need the context, so they come after IWnd.Create.
struct IOGL : IBase {
  /// Slot 3: the frame rate.
  /// @return the number of frames presented in the last complete
  /// one-second window; 0 during the first second.
  virtual int32_t FPS() = 0;
  /// Slot 4: Asks for a swap interval of 1 (on) or 0 (off), applied at the
  /// next Swap. Without swap control in the driver it has no effect.
  virtual void SetVSync(bool on) = 0;
  /// Slot 5: the swap interval asked for.
  /// @return the swap interval asked for with SetVSync.
  virtual bool GetVSync() = 0;
  /// Slot 6: Clears the chosen buffers (glClear with the matching bits).
  virtual void Clear(bool color, bool depth, bool stencil) = 0;
  /// Slot 7: Presents the frame and counts it for FPS. IEng.Render calls it
  /// after the render procedure; a program calls it only in its own loop.
  virtual void Swap() = 0;
  /// Slot 8: Multisample count of the main window (0 for none); only before
  /// IWnd.Create, later calls change nothing. Counts the driver refuses fall
  /// back to smaller ones.
  virtual void SetAASamples(int32_t samples) = 0;
  /// Slot 9: the multisample count.
  /// @return the count asked for, or after IWnd.Create the count
  /// the window got.
  virtual int32_t GetAASamples() = 0;
  /// Slot 10: Orthographic projection of the rectangle, y growing downward:
  /// (x, y) is the top-left corner of the viewport, (x + w, y + h) the
  /// bottom-right. Resets the model-view matrix; the viewport is unchanged.
  virtual void Set2D(float x, float y, float w, float h) = 0;
  /// Slot 11: Perspective projection with the window's aspect ratio; resets
  /// the model-view matrix.
  /// @param fov   vertical field of view in degrees.
  /// @param znear distance of the near plane (> 0).
  /// @param zfar  distance of the far plane.
  virtual void Set3D(float fov, float znear, float zfar) = 0;
  /// Slot 12: Makes a light positional at (x, y, z), transformed by the
  /// current model-view matrix. Enabling lighting is the program's part.
  /// @param light the OpenGL light name, GL_LIGHT0 + n.
  /// @param x, y, z the light's position.
  virtual void LightPos(int32_t light, float x, float y, float z) = 0;
  /// Slot 13: Sets the diffuse and specular colour of a light (GL_LIGHT0 + n).
  virtual void LightColor(int32_t light, float r, float g, float b) = 0;
  /// Slot 14: Builds a bitmap font of the 256 codes of an 8-bit text; codes
  /// 128-255 are the Cyrillic code page (Windows-1251). The face name goes to
  /// the system's font matching, so a missing face is replaced by the closest
  /// installed one. Font 0 is the default font "FixedSys" of size 8, made
  /// with the context.
  /// @param name face name, e.g. "Arial", "Courier New".
  /// @param size size in points.
  /// @return the font id: the lowest freed id, or the next new one.
  virtual int32_t FontCreate(const char* name, int32_t size) = 0;
  /// Slot 15: Frees a font and its texture; an invalid id is ignored.
  virtual void FontFree(int32_t font) = 0;
  /// Slot 16: Draws text in the current colour (glColor) with alpha blending,
  /// in the projection of Set2D. Enable flags are restored afterwards; the
  /// blend function and the texture bound on stage 0 stay as text left them.
  /// An invalid font id draws nothing.
  /// @param font a font id from FontCreate, or 0 for the default font.
  /// @param text 8-bit text; codes 128-255 are Windows-1251.
  /// @param x, y top-left corner of the first glyph.
  virtual void TextOut(int32_t font, const char* text, float x, float y) = 0;
  /// Slot 17: width of a text.
  /// @return the width of the text in pixels (the sum of its
  /// characters' advances); 0 for an empty text or an invalid font id.
  virtual int32_t TextWidth(int32_t font, const char* text) = 0;
  /// Slot 18: Sets one of the BLEND_* modes; any other value enables blending
  /// and keeps the blend function.
  virtual void Blend(int32_t mode) = 0;
  /// Slot 19: Writes the frame being drawn (the back buffer, so call it from
  /// the render procedure, after drawing) to an uncompressed 24-bit image
  /// file: TGA when the name ends in "tga" (lower case), BMP otherwise.
  /// @return true when the file was written; false when it cannot be created
  ///         (no log line).
  virtual bool ScreenShot(const char* fileName) = 0;

 protected:
  ~IOGL() = default;
};

/// Keyboard, mouse and joysticks.
///
/// State is polled at the start of every update step; LastKey, MDelta and
/// WDelta report what arrived since the previous step.
struct IInp : IBase {
  /// Slot 3: Releases every key and button in the key-state array.
  virtual void Reset() = 0;
  /// Slot 4: @param key a virtual-key code (0-255), KEY_MOUSE_*, or
  /// KEY_JOY_FIRST + 32 * joystick + button.
  /// @return true while the key is held; false for an index out of range.
  virtual bool Down(int32_t key) = 0;
  /// Slot 5: the last key pressed.
  /// @return the key index pressed last during this step, or -1.
  virtual int32_t LastKey() = 0;
  /// Slot 6: Fills `delta` with the mouse movement of this step: x and y in
  /// pixels; z stays 0 (the wheel is WDelta).
  virtual void MDelta(TVector3& delta) = 0;
  /// Slot 7: wheel movement.
  /// @return the wheel movement of the last wheel message of this step, in
  /// whole notches (WHEEL_DELTA each; positive away from the user); 0 when
  /// the wheel did not turn.
  virtual int32_t WDelta() = 0;
  /// Slot 8: number of joysticks.
  /// @return the number of joysticks found.
  virtual int32_t JCount() = 0;
  /// Slot 9: Fills `axes` with a joystick's axes scaled to -100 .. +100; six
  /// zeros for a number outside 0 .. JCount() - 1.
  virtual void JAxis(int32_t joystick, TJoyAxes& axes) = 0;
  /// Slot 10: a joystick's hat.
  /// @return the joystick's hat angle in degrees (0 up to below
  /// 360), -1 when the hat is centred or missing; 0 for a number out of range.
  virtual float JPOV(int32_t joystick) = 0;
  /// Slot 11: Captures the mouse (cursor hidden, movement reported by
  /// MDelta) or releases it. IWnd.Create captures it; Alt+Space toggles it.
  virtual void MCapture(bool capture) = 0;

 protected:
  ~IInp() = default;
};

/// Vertex buffers: indexed meshes handed over in chunks, drawn with one call.
///
/// Fill one buffer at a time with Add (any kinds, any order, any number of
/// chunks), then Compile; the chunks of each kind are merged in the order
/// added. Log lines carry the tag "VBuffer : ".
struct IVBO : IBase {
  /// Slot 3: Throws away the buffer being filled.
  virtual void Clear() = 0;
  /// Slot 4: Appends a copy of `count` elements of one kind to the buffer
  /// being filled, starting a new buffer when none is. Nothing for a count of
  /// 0 or null data; nothing is stored for a kind above VBO_TEXCOORD1.
  /// @param kind  VBO_INDEX .. VBO_TEXCOORD1.
  /// @param count number of elements (not bytes).
  /// @param data  `count` elements of the kind; copied before Add returns.
  virtual void Add(uint32_t kind, int32_t count, const void* data) = 0;
  /// Slot 5: Merges and uploads the buffer being filled; indices are stored
  /// in the narrowest type that holds the largest one. Logs
  /// "Compile #<id>\t( <kind>: <count> ... )".
  /// @return the buffer id (>= 0), or -1 when no buffer is being filled
  ///         ("VBOid is not created") or it lacks indices or positions
  ///         ("Not has indexes or vertex arrays").
  virtual int32_t Compile() = 0;
  /// Slot 6: Deletes a compiled buffer; its id is handed out again. Nothing
  /// for an invalid id or a buffer still being filled.
  virtual void Free(int32_t id) = 0;
  /// Slot 7: Sets the first element of one kind that later Render calls use
  /// (for indices: the first index drawn). Nothing for an invalid id.
  virtual void Offset(int32_t id, uint32_t kind, int32_t first) = 0;
  /// Slot 8: Draws a compiled buffer with glDrawElements. Texture coordinates
  /// of stage 0 (1) are passed only while a texture is enabled on that stage
  /// with ITex.Enable. Nothing for an invalid id.
  /// @param id    a buffer id from Compile.
  /// @param mode  GL primitive, e.g. GL_TRIANGLES.
  /// @param count number of indices; 0 draws all from the first index on.
  virtual void Render(int32_t id, uint32_t mode, int32_t count) = 0;

 protected:
  ~IVBO() = default;
};

/// Textures.
///
/// A texture is named by its OpenGL texture id (0 is none) and kept in a
/// table by name with a reference count: creating or loading a name that is
/// already there returns the same id and adds a reference. A default texture
/// (a white outlined cross on black) stands in for id 0 and ids that name no
/// texture. Group masks are bit sets: a mask selects the textures whose group
/// shares a bit with it (the shared bits, read as a signed number, must be
/// positive, so bit 31 alone selects nothing), and -1 selects all. The
/// atlases of IOGL's fonts belong to their fonts: no mask selects them. Log
/// lines carry the tag "Texture : ".
struct ITex : IBase {
  /// Slot 3: Makes a texture from the caller's pixels (rows bottom first), or
  /// with storage only when data is null. Logs "Create #<id>\t<name>".
  /// @param name       key in the table; an existing name returns its id and
  ///                   ignores the other arguments.
  /// @param components internal format (or 1-4 components), as for
  ///                   glTexImage2D.
  /// @param width, height size in pixels.
  /// @param data       width x height pixels, or null for storage only.
  /// @param format     pixel format of data, e.g. GL_RGB, GL_RGBA; one byte
  ///                   per component.
  /// @param clamp      clamp to the edge instead of repeating.
  /// @param mipmap     build a full mipmap chain.
  /// @param group      group bits for MarkGroup, FreeMarked and Filter.
  /// @return the texture id.
  ///
  /// Create and LoadDataFromMemory let a failure raised below them (such as a
  /// failed allocation) reach the caller.
  virtual uint32_t Create(const char* name, int32_t components, uint32_t format, int32_t width,
                          int32_t height, const void* data, bool clamp, bool mipmap,
                          int32_t group) = 0;
  /// Slot 4: Loads an image file: TGA by its extension ("tga", any case);
  /// BMP, JPEG, PNG, GIF and the other formats of the system's picture loader
  /// otherwise. Logs "Loaded #<id>\t<file>".
  /// @return the texture id; the default texture's id when the file cannot
  ///         be read or decoded ("Error Loading \"<file>\""); 0 when loading
  ///         failed unexpectedly.
  virtual uint32_t Load(const char* fileName, bool clamp, bool mipmap, int32_t group) = 0;
  /// Slot 5: As Load for an image file of `size` bytes held in memory; the
  /// name is the key and its extension chooses the decoder.
  virtual uint32_t LoadFromMemory(const char* name, const void* mem, int32_t size, bool clamp,
                                  bool mipmap, int32_t group) = 0;
  /// Slot 6: Decodes an image file without making a texture: `data` receives
  /// width x height pixels of bpp / 8 bytes (24: B, G, R; 32: B, G, R, A),
  /// rows top first. Release it with FreeData. BMP, JPEG, PNG and GIF give
  /// 32 bits with A = 255 and the colour each pixel stores, also under full
  /// transparency (a GIF's transparent index, which stores none, is black).
  ///
  /// A picture of more than 16384 pixels on a side or 67,108,864 (64 Mi)
  /// pixels in all, or (uncompressed BMP and TGA, PNG) whose data cannot
  /// hold the size its header declares, is refused from the header before
  /// memory is taken for it: this and Load, LoadFromMemory and
  /// LoadDataFromMemory fail on it as on any undecodable file.
  /// @return true on success; false with "Error Loading \"<file>\"" logged.
  virtual bool LoadData(const char* fileName, int32_t& width, int32_t& height, int32_t& bpp,
                        void*& data) = 0;
  /// Slot 7: As LoadData for an image file held in memory.
  virtual bool LoadDataFromMemory(const char* name, const void* mem, int32_t size,
                                  int32_t& width, int32_t& height, int32_t& bpp,
                                  void*& data) = 0;
  /// Slot 8: Releases pixels from LoadData or LoadDataFromMemory and sets
  /// `data` to null; nothing for null.
  virtual void FreeData(void*& data) = 0;
  /// Slot 9: Drops one reference; the last deletes the texture and logs
  /// "Unload #<id>\t<name>". Nothing for 0, the default texture or an id that
  /// names no texture.
  virtual void Free(uint32_t id) = 0;
  /// Slot 10: Binds a texture on a stage and enables 2D texturing there; an
  /// id that names no texture binds the default texture.
  /// @param id    a texture id; 0 binds the default texture.
  /// @param stage 0..16; others are ignored.
  virtual void Enable(uint32_t id, uint32_t stage) = 0;
  /// Slot 11: Binds the default texture on a stage and disables texturing
  /// there. @param stage 0..16; others are ignored.
  virtual void Disable(uint32_t stage) = 0;
  /// Slot 12: Marks the textures of the groups for the next FreeMarked; a
  /// later create or load of a marked name unmarks it with one reference.
  virtual void MarkGroup(int32_t group) = 0;
  /// Slot 13: Deletes the textures of the groups that are still marked. With
  /// MarkGroup it makes a reload cycle: only textures not asked for again go.
  virtual void FreeMarked(int32_t group) = 0;
  /// Slot 14: Sets the filtering of the textures of the groups.
  /// @param mode 0 nearest, 1 bilinear, 2 trilinear, 3 trilinear with the
  ///             largest anisotropy (mipmapped textures); others set nothing.
  /// @param group the group mask; -1 for all textures but the font atlases.
  virtual void Filter(uint32_t mode, int32_t group) = 0;
  /// Slot 15: Copies a rectangle of the current frame into a texture
  /// (glCopyTexImage2D) at a mipmap level, in the given internal format.
  virtual void CopyFrame(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         uint32_t format, int32_t level) = 0;
  /// Slot 16: Makes the render-to-texture frame buffer with a size x size
  /// depth buffer, replacing an earlier one; size 0 deletes it.
  /// @return true when the frame buffer was made; false for size 0 or
  ///         without frame buffer objects.
  virtual bool RenderInit(int32_t size) = 0;
  /// Slot 17: Directs rendering into a texture of the RenderInit size. The
  /// viewport is not changed: set it to the texture's size yourself. When
  /// the frame buffer is incomplete (e.g. another size) rendering stays on
  /// the window, without a message.
  /// @param id   the texture to render into.
  /// @param mode 1: the texture takes the colour; 2: it takes the depth.
  virtual void RenderBegin(uint32_t id, int32_t mode) = 0;
  /// Slot 18: Detaches the texture and returns rendering to the window.
  virtual void RenderEnd() = 0;

 protected:
  ~ITex() = default;
};

/// Shader programs (OpenGL shading language).
///
/// A program is assembled from sections of a shader text, read from a file or
/// from memory, then linked with Compile; the next Add starts a new program.
/// In the text, lines end in CR LF; a line starting "[VP name]" opens a vertex
/// shader section and "[FP name]" a fragment shader section; lines before the
/// first header form a vertex section with the empty name. Without shading
/// language support every operation does nothing and returns 0 or false. Log
/// lines carry the tag "Shader  : ".
struct IVFP : IBase {
  /// Slot 3: Abandons the program under construction.
  virtual void Clear() = 0;
  /// Slot 4: Compiles the sections of a shader text file and attaches them to
  /// the program under construction.
  /// @param fileName the shader text file.
  /// @param name the sections to take; null for all of them.
  /// @return true when at least one section was added and none failed; false
  ///         for a missing or empty file, no matching section, or a section
  ///         that does not compile ("Can't add vertex shader \"<name>\"" or
  ///         "fragment").
  virtual bool Add(const char* fileName, const char* name) = 0;
  /// Slot 5: As Add for a shader text of `size` bytes in memory.
  virtual bool AddFromMemory(const void* data, int32_t size, const char* name) = 0;
  /// Slot 6: Links the program under construction; logs "Compile #<id>".
  /// @return the program id, owned by the caller (see Free); 0 when linking
  ///         fails ("Error while compiling"), and the program stays under
  ///         construction.
  virtual uint32_t Compile() = 0;
  /// Slot 7: Deletes a program; logs "Free #<id>".
  virtual void Free(uint32_t program) = 0;
  /// Slot 8: location of a vertex attribute.
  /// @return the location of a vertex attribute; -1 for an unknown
  /// name.
  virtual int32_t AttribLoc(uint32_t program, const char* name) = 0;
  /// Slot 9: location of a uniform.
  /// @return the location of a uniform; -1 for an unknown name.
  virtual int32_t UniformLoc(uint32_t program, const char* name) = 0;
  virtual void Attrib1f(int32_t index, float x) = 0;  ///< Slot 10: glVertexAttrib1f.
  virtual void Attrib2f(int32_t index, float x, float y) = 0;  ///< Slot 11: glVertexAttrib2f.
  /// Slot 12: glVertexAttrib3f.
  virtual void Attrib3f(int32_t index, float x, float y, float z) = 0;
  /// Slot 13: Sets a uniform of the program in use (Enable it first).
  virtual void Uniform1f(int32_t location, float x) = 0;
  virtual void Uniform2f(int32_t location, float x, float y) = 0;  ///< Slot 14: As Uniform1f.
  /// Slot 15: As Uniform1f.
  virtual void Uniform3f(int32_t location, float x, float y, float z) = 0;
  /// Slot 16: As Uniform1f; also sets a sampler to a texture stage.
  virtual void Uniform1i(int32_t location, int32_t value) = 0;
  virtual void Enable(uint32_t program) = 0;  ///< Slot 17: Uses the program.
  virtual void Disable() = 0;  ///< Slot 18: Back to the fixed-function pipeline.

 protected:
  ~IVFP() = default;
};

/// WAV samples with positional pan and volume, and music.
///
/// Samples and their playing copies (channels) share one table of 64
/// entries. Every sound has a position; each update step the engine turns
/// its distance and direction from the listener into volume and stereo pan:
/// volume 1 - distance x falloff (silent from 200 units with the default
/// falloff 0.005), pan from the side the source is on, scaled by the pan
/// factor (default 0.1). The sample operations work once IWnd.Create has
/// opened the sound device ("Sound   : DirectSound Initialized"); before
/// that, or without a device, they return -1 or false. Log lines carry the
/// tag "Sound   : ".
struct ISnd : IBase {
  /// Slot 3: Loads a WAV file (PCM of 8 bits or more; its format and data
  /// chunks are found among any others) into a sample entry; a name already
  /// loaded returns its entry and adds a reference. Logs "Loaded \"<name>\"".
  /// @param name  the file name; also the sample's key.
  /// @param group group bits for MarkGroup and FreeGroup.
  /// @return the entry number 0..63; -1 when the table is full, the file is
  ///         missing ("Can't load ...") or not a usable WAV ("Invalid wave
  ///         format ...").
  virtual int32_t Load(const char* name, int32_t group) = 0;
  /// Slot 4: As Load for WAV data of `size` bytes in memory (copied); the
  /// name identifies the sample and shows in log lines.
  virtual int32_t LoadMem(const char* name, const void* data, int32_t size,
                          int32_t group) = 0;
  /// Slot 5: Drops one reference of an entry; the last releases its sound
  /// (channels already playing it go on). @return false for an entry out of
  /// range or empty.
  virtual bool Free(int32_t entry) = 0;
  /// Slot 6: Starts a sample at a position, at the frequency set with Freq.
  /// The first sound of an idle sample plays on its own entry; while that
  /// sounds, a further Play plays a copy on another entry.
  /// @return the channel (entry) number to pass to Stop and SetPos; -1 when
  ///         `sample` is no loaded sample or no entry is free.
  virtual int32_t Play(int32_t sample, bool loop, float x, float y, float z) = 0;
  /// Slot 7: Stops one channel, or every sound with -1.
  virtual void Stop(int32_t channel) = 0;
  /// Slot 8: Marks the entries of the groups (-1: all) for FreeGroup.
  virtual void MarkGroup(int32_t group) = 0;
  /// Slot 9: Frees (one reference of) every marked entry of the groups. Load
  /// between the two keeps the samples still needed.
  virtual void FreeGroup(int32_t group) = 0;
  /// Slot 10: Master volume of the samples, 0..100 (clamped); not the music.
  virtual void Volume(int32_t percent) = 0;
  /// Slot 11: Playback frequency in Hz of every sample, default 22050,
  /// whatever rate its WAV header names; also applied to the sounds playing.
  virtual void Freq(int32_t hertz) = 0;
  /// Slot 12: Moves a playing sound; its pan and volume follow at once.
  virtual void SetPos(int32_t channel, float x, float y, float z) = 0;
  /// Slot 13: Moves the listener (default at the origin).
  virtual void ListenerPos(float x, float y, float z) = 0;
  /// Slot 14: Orients the listener: the front and top directions (default
  /// front (0, 0, -1), top (0, 1, 0); right is front x top).
  virtual void ListenerDir(float fx, float fy, float fz, float tx, float ty,
                           float tz) = 0;
  /// Slot 15: Scale of the stereo pan, default 0.1.
  virtual void PanFactor(float factor) = 0;
  /// Slot 16: Volume lost per distance unit, default 0.005.
  virtual void Falloff(float factor) = 0;
  /// Slot 17: Plays a music file by name. Names ending in "ogg" (any case)
  /// are streamed as Ogg Vorbis, replacing the stream playing; the player's
  /// track goes on. Other names (WAV, MIDI, ...) go to the music player,
  /// which posts MM_MCINOTIFY at the end; they replace the player's track,
  /// and when one was open the stream stops too (as with StopMusic).
  /// A file that cannot be played gives no music and no message.
  virtual void PlayMusic(const char* name, bool loop) = 0;
  /// Slot 18: Plays Ogg Vorbis data of `size` bytes from memory.
  /// The block is read while the music plays: keep it valid until the music is
  /// replaced or the engine ends.
  virtual void PlayMusicMem(const void* data, int32_t size, bool loop) = 0;
  /// Slot 19: Stops the music (both kinds); nothing when none plays.
  virtual void StopMusic() = 0;

 protected:
  ~ISnd() = default;
};

/// 3D vector math. Vector arguments may alias the variable the result goes to.
/// Stateless: usable from any thread. Angles are in radians.
#ifndef _MSC_VER
struct IVec : IBase {
  virtual TVector3 Vec3(float x, float y, float z) = 0;                  ///< Slot 3: (x, y, z).
  virtual TVector2 Vec2(float x, float y) = 0;                           ///< Slot 4: (x, y).
  virtual TVector3 Add(const TVector3& a, const TVector3& b) = 0;        ///< Slot 5: a + b.
  virtual TVector3 Sub(const TVector3& a, const TVector3& b) = 0;        ///< Slot 6: a - b.
  virtual TVector3 Mult(const TVector3& v, float s) = 0;                 ///< Slot 7: v scaled by s.
  virtual float Length(const TVector3& v) = 0;                           ///< Slot 8: |v|.
  virtual float LengthSq(const TVector3& v) = 0;                         ///< Slot 9: |v| squared.
  /// Slot 10: v scaled to length 1; a zero vector is returned unchanged.
  virtual TVector3 Normalize(const TVector3& v) = 0;
  virtual float Dot(const TVector3& a, const TVector3& b) = 0;           ///< Slot 11: a . b.
  virtual TVector3 Cross(const TVector3& a, const TVector3& b) = 0;      ///< Slot 12: a x b.
  /// Slot 13: Angle between a and b, 0 .. pi; pi / 2 when either is zero.
  virtual float Angle(const TVector3& a, const TVector3& b) = 0;

 protected:
  ~IVec() = default;
};
#else
// The same slots and calls for Microsoft's C++ ABI (MSVC, clang-cl). There a
// member function that returns a structure always receives the address of
// the result, after `this`; the engine is built with GCC, whose methods take
// that address before `this`, and return an 8-byte structure (TVector2) in
// RAX. So the slots that return a vector are called through plain function
// types that spell GCC's order; the others are ordinary virtual functions.
struct IVec : IBase {
  TVector3 Vec3(float x, float y, float z) {  // slot 3
    TVector3 r;
    Slot<TVec3Fn>(3)(&r, this, x, y, z);
    return r;
  }
  TVector2 Vec2(float x, float y) { return Slot<TVec2Fn>(4)(this, x, y); }
  TVector3 Add(const TVector3& a, const TVector3& b) { return Two(5, a, b); }
  TVector3 Sub(const TVector3& a, const TVector3& b) { return Two(6, a, b); }
  TVector3 Mult(const TVector3& v, float s) {
    TVector3 r;
    Slot<TScaleFn>(7)(&r, this, &v, s);
    return r;
  }
  TVector3 Normalize(const TVector3& v) {
    TVector3 r;
    Slot<TOneFn>(10)(&r, this, &v);
    return r;
  }
  TVector3 Cross(const TVector3& a, const TVector3& b) { return Two(12, a, b); }

 private:
  // Slots 3-7, 10 and 12, called through Slot().
  virtual void SlotVec3() = 0;
  virtual void SlotVec2() = 0;
  virtual void SlotAdd() = 0;
  virtual void SlotSub() = 0;
  virtual void SlotMult() = 0;

 public:
  virtual float Length(const TVector3& v) = 0;
  virtual float LengthSq(const TVector3& v) = 0;

 private:
  virtual void SlotNormalize() = 0;

 public:
  virtual float Dot(const TVector3& a, const TVector3& b) = 0;

 private:
  virtual void SlotCross() = 0;

 public:
  virtual float Angle(const TVector3& a, const TVector3& b) = 0;

 protected:
  ~IVec() = default;

 private:
  using TVec3Fn = void (*)(TVector3* result, IVec* self, float x, float y, float z);
  using TVec2Fn = TVector2 (*)(IVec* self, float x, float y);
  using TOneFn = void (*)(TVector3* result, IVec* self, const TVector3* v);
  using TTwoFn = void (*)(TVector3* result, IVec* self, const TVector3* a, const TVector3* b);
  using TScaleFn = void (*)(TVector3* result, IVec* self, const TVector3* v, float s);
  template <class F>
  F Slot(int index) {
    return reinterpret_cast<F>((*reinterpret_cast<void (***)()>(this))[index]);
  }
  TVector3 Two(int index, const TVector3& a, const TVector3& b) {
    TVector3 r;
    Slot<TTwoFn>(index)(&r, this, &a, &b);
    return r;
  }
};
#endif

// ---------------------------------------------------------------------------
// Entry
// ---------------------------------------------------------------------------

/// The engine's two functions live in its DLL on Windows (brimel.dll, which
/// exports them) and in its library elsewhere. They have C linkage, so their
/// names are the same for every compiler: "GetEngine" and "ProcessMessages".
#if defined(_WIN32) && defined(BRIMEL_EXPORTS)
#define BRIMEL_API __declspec(dllexport)
#elif defined(_WIN32)
#define BRIMEL_API __declspec(dllimport)
#else
#define BRIMEL_API
#endif

/// Creates every subsystem once (later calls return the same engine and ignore
/// the name) and returns a new reference to the engine. A null file name
/// leaves the log closed. Programs that link the entry unit get the engine
/// through the handles below and need not call it.
/// @return the engine; never null.
extern "C" BRIMEL_API IEng* GetEngine(const char* logFileName);

/// The main loop's message pump, for a program that runs a loop of its own
/// with IEng::Update and IEng::Render instead of IEng::MainLoop: every waiting
/// window message goes to its window's procedure and from there to the
/// message procedure (keys, activation, close requests), and an interrupt or
/// termination request arrives as WM_CLOSE (without a main window it sets the
/// quit flag), as in IEng::MainLoop. Call it once per pass:
/// @code
///   int32_t next = gEng->GetTime();   // 100 update steps a second
///   while (ProcessMessages()) {
///     while (gEng->GetTime() - next >= 0) {
///       gEng->Update();
///       next += 10;
///     }
///     gEng->Render();
///   }
/// @endcode
/// From the first call on, the engine takes Ctrl+C, SIGINT and SIGTERM over
/// (unless the program ignores or handles them), and a second request ends
/// the process at once.
/// @return false once the quit flag is set (IEng::Quit, the main window
/// destroyed): the loop should end.
extern "C" BRIMEL_API bool ProcessMessages();

/// @name Handles of the entry unit (Brimel::entry)
/// Filled before main() runs, released after it returns, in the order gSnd,
/// gVec, gVFP, gTex, gVBO, gInp, gOGL, gWnd, gEng, gLog. The log is "log.txt"
/// in the working directory.
///@{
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
///@}

#endif  // BRIMEL_H
