/*
 * Binds the soxr entry points from libsoxr.dll on the first call and gives later callers the same
 * table, or null for good if that first attempt failed.
 */
#include "platform/resampler.h"

#include <mutex>

#include "platform/win32/trusted_library.h"

namespace plat::soxr {

const Api* Load() {
  static std::once_flag once;
  static Api api{};
  static bool loaded = false;
  std::call_once(once, [] {
    HMODULE module = LoadTrustedLibrary("libsoxr.dll");
    if (!module) return;
    Api a{};
    if (!Resolve(module, "soxr_create", a.create) || !Resolve(module, "soxr_process", a.process) ||
        !Resolve(module, "soxr_clear", a.clear) || !Resolve(module, "soxr_delete", a.destroy) ||
        !Resolve(module, "soxr_io_spec", a.io_spec) || !Resolve(module, "soxr_quality_spec", a.quality_spec)) {
      FreeLibrary(module);
      return;
    }
    // Copied only after all six names resolved, so no caller gets a partly filled table.
    api = a;
    loaded = true;
  });
  return loaded ? &api : nullptr;
}

}  // namespace plat::soxr
