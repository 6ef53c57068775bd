// The Windows headers for the Win32 backend. The platform contracts name
// their services after the Win32 calls they stand for (plat::CreateWindow,
// plat::PostMessage, ...), which <windows.h> defines as macros for its
// A and W variants; those macros are taken back out here, so the backend
// calls the A or W variant it means by its full name.
//
// Include it after the platform contracts: they declare constants under the
// Windows names (WS_POPUP, CDS_TEST, PFD_DOUBLEBUFFER, ...), which the
// Windows headers then define again as macros of the same values.
#ifndef BRIMEL_PLATFORM_WIN32_WIN32_H
#define BRIMEL_PLATFORM_WIN32_WIN32_H

#include "brimel.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef ChangeDisplaySettings
#undef CreateWindow
#undef DefWindowProc
#undef EnumDisplaySettings
#undef GetObject
#undef MessageBox
#undef PostMessage
#undef SendMessage
#undef SetWindowText
#undef TextOut

namespace plat {

// Releases a COM interface, if any, and clears the pointer.
template <class T>
void ReleaseCom(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace plat

#endif  // BRIMEL_PLATFORM_WIN32_WIN32_H
