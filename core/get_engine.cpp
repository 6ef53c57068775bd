// GetEngine: creates every subsystem once, in a fixed order.
#include "core/eng.h"
#include "core/log.h"
#include "core/sys_main.h"
#include "graphics/ogl.h"
#include "graphics/tex.h"
#include "graphics/vbo.h"
#include "graphics/vec.h"
#include "graphics/vfp.h"
#include "sound/snd.h"
#include "window/inp.h"
#include "window/wnd.h"

IEng* GetEngine(const char* logFileName) {
  if (!Registry.Eng) {
    InstallFaultHooks();
    // The log first, opened at once, so every later constructor can report.
    Registry.Log = new TLog;
    if (logFileName) Registry.Log->Open(logFileName);
    Registry.Vec = new TVec;
    Registry.Eng = new TEng;
    Registry.Snd = new TSnd;
    Registry.Inp = new TInp;
    Registry.OGL = new TOGL;
    Registry.VBO = new TVBO;
    Registry.Tex = new TTex;
    Registry.Wnd = new TWnd;
    Registry.VFP = new TVFP;
  }
  return Registry.Eng->NewRef();
}
