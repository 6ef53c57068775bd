// The system's part of the entry unit (core/brimel.cpp), linked into every
// program with it: the marker each program built on the engine exports, and
// the process's set-up before the engine starts.
#ifndef BRIMEL_PLATFORM_ENTRY_H
#define BRIMEL_PLATFORM_ENTRY_H

namespace plat {

// Called first thing in the program, before the engine starts.
void PrepareProcess();

}  // namespace plat

#endif
