// Pins font matching for the font tests.
#ifndef BRIMEL_TESTS_FONTS_FONTS_ENV_H
#define BRIMEL_TESTS_FONTS_FONTS_ENV_H

namespace fonts_test {

// Points fontconfig at the given configuration file. Call before the first
// font is matched: the configuration is read once per process.
void UseFontConfig(const char* file);

}  // namespace fonts_test

#endif
