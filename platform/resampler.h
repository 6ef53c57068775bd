// libsoxr, the resampler that brings decoded music to the device rate. Linked
// on Linux; on Windows loaded at run time from libsoxr.dll in the program's
// folder (or the system folder), so a program that plays its music at the
// device rate ships without it.
#ifndef BRIMEL_PLATFORM_RESAMPLER_H
#define BRIMEL_PLATFORM_RESAMPLER_H

#include <soxr.h>

namespace plat::soxr {

// The entry points the decoded track uses.
struct Api {
  decltype(&::soxr_create) create;
  decltype(&::soxr_process) process;
  decltype(&::soxr_clear) clear;
  decltype(&::soxr_delete) destroy;
  decltype(&::soxr_io_spec) io_spec;
  decltype(&::soxr_quality_spec) quality_spec;
};

// The library's entry points; null when it cannot be loaded. Thread-safe;
// only the first call loads.
const Api* Load();

}  // namespace plat::soxr

#endif
