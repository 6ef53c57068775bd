#include "sound/s_ogg.h"

// Placeholder until the stream lands.
bool OggReady() { return false; }
