/*
 * Hands out one constant table of soxr functions linked into the program itself.
 */
#include "platform/resampler.h"

namespace plat::soxr {

const Api* Load() {
  static const Api api{&::soxr_create, &::soxr_process, &::soxr_clear, &::soxr_delete, &::soxr_io_spec,
                       &::soxr_quality_spec};
  return &api;
}

}  // namespace plat::soxr
