// vorbis_load [name]: loads the vorbisfile library as the engine does (the
// usual names without an argument) and prints "loaded <file>" or "none".
#include <cstdio>

#include "platform/vorbisfile.h"

int main(int argc, char** argv) {
  const plat::vorbis::Api* api = plat::vorbis::Load(argc > 1 ? argv[1] : nullptr);
  if (api)
    std::printf("loaded %s\n", plat::vorbis::LoadedPath());
  else
    std::printf("none\n");
  return 0;
}
