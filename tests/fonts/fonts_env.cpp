#include "fonts/fonts_env.h"

#include <cstdlib>

namespace fonts_test {

void UseFontConfig(const char* file) { setenv("FONTCONFIG_FILE", file, 1); }

namespace {
// Every test process starts on the DejaVu core set; a test that wants
// another set switches before it matches anything.
const bool kPinned = (UseFontConfig(FONTS_CORE_CONF), true);
}  // namespace

}  // namespace fonts_test
