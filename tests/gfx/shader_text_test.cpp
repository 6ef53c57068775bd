// Splitting shader texts into sections (no GL needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/vfp.h"

namespace {

// Runs SplitShaderSections over a table of shader texts and compares each section it returns with
// the expected stage, name and source. Sections are expected in text order, one per header that
// has source lines under it. A null filter name takes every section, while a given name must equal
// the section's own exactly.
struct Expected {
  bool vertex;
  std::string name;
  std::string source;
};

struct Case {
  std::string what;
  std::string text;
  // Null means no filter, but "" is a real filter: it takes only sections whose header yields an
  // empty name.
  const char* name;
  std::vector<Expected> sections;
};

// Each name occurs once per stage, so filtering by "a" must return a vertex and a fragment section
// and skip the two of "b" that follow.
const std::string kEight =
    "[VP a]\r\none\r\n[FP a]\r\ntwo\r\n[VP b]\r\nthree\r\n[FP b]\r\nfour\r\n";

TEST(GfxShaderText, SectionsAreSplitAndFilteredByName) {
  const std::vector<Case> cases = {
      {"name a takes a's two sections", kEight, "a",
       {{true, "a", "one\r\n"}, {false, "a", "two\r\n"}}},
      {"no name takes all four", kEight, nullptr,
       {{true, "a", "one\r\n"},
        {false, "a", "two\r\n"},
        {true, "b", "three\r\n"},
        {false, "b", "four"}}},  // the last line never gets a CR LF
      {"unknown name takes nothing", kEight, "c", {}},
      {"name match is case-sensitive", kEight, "A", {}},
      {"last line without CR LF is taken once", "[FP x]\r\nalpha\r\nbeta", "x",
       {{false, "x", "alpha\r\nbeta"}}},
      {"LF-only text is one header line", "[VP a]\none\ntwo\n", nullptr, {}},
      {"LF-only text without header is one source line", "one\ntwo", nullptr,
       {{true, "", "one\ntwo"}}},
      {"lines before the first header are an unnamed vertex section",
       "pre\r\n[FP f]\r\nbody", nullptr, {{true, "", "pre\r\n"}, {false, "f", "body"}}},
      {"a name excludes the unnamed leading lines", "pre\r\n[FP f]\r\nbody", "f",
       {{false, "f", "body"}}},
      {"header without ] has the empty name", "[FP water\r\nx\r\n[VP]\r\ny", "",
       {{false, "", "x\r\n"}, {true, "", "y"}}},
      {"name runs from the fifth character to the first ]", "[VP-wa]ter]\r\nz", "wa",
       {{true, "wa", "z"}}},
      {"header lines are not source", "[VP a]\r\n[FP a]\r\n", nullptr, {}},
      {"empty lines inside a section are kept", "[VP v]\r\n\r\nx\r\n\r\n", "v",
       {{true, "v", "\r\nx\r\n"}}},
      {"same-named sections stay apart", "[VP s]\r\na\r\n[VP s]\r\nb", "s",
       {{true, "s", "a\r\n"}, {true, "s", "b"}}},
  };
  for (const Case& c : cases) {
    std::vector<TShaderSection> got = SplitShaderSections(c.text, c.name);
    // A wrong count has to end the test here, because the loop below runs to got.size() and would
    // otherwise index past the end of c.sections.
    ASSERT_EQ(got.size(), c.sections.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Vertex, c.sections[i].vertex) << c.what << " #" << i;
      EXPECT_EQ(got[i].Name, c.sections[i].name) << c.what << " #" << i;
      EXPECT_EQ(got[i].Source, c.sections[i].source) << c.what << " #" << i;
    }
  }
}

}  // namespace
