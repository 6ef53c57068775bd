// The system's part of the entry unit (core/brimel.cpp), linked into every
// program with it: the marker each program built on the engine exports, the
// process's set-up before the engine starts, and the call of the program's
// own main.
#ifndef BRIMEL_PLATFORM_ENTRY_H
#define BRIMEL_PLATFORM_ENTRY_H

namespace plat {

// Called first thing in the program, before the engine starts.
void PrepareProcess();

// Calls the program's main (the original of the wrapped one) as the system
// calls a main: with the environment as a third argument where the system
// passes one (a main that takes two ignores it), with two where a call must
// match the definition's parameters exactly (WebAssembly, where main always
// has two).
int CallProgramMain(int argc, char** argv, char** envp);

}  // namespace plat

#endif
