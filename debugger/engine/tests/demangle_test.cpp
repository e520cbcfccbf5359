// The debugger's demangler: its two further forms, the template index
// bound, the buffer rules, and agreement with the tool chain elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "kzdbg/engine.h"
#include "kzdemangle/demangle.h"

namespace {

struct Out {
  std::string text;
  int notDecodable;
  int overflow;
  uint32_t needed;
};

Out run(const char* name, uint32_t size = 256) {
  std::string buf(size, '#');
  Out o{};
  const uint32_t r = cppDemangle(name, buf.data(), size, &o.notDecodable, &o.overflow, &o.needed);
  EXPECT_EQ(r, o.needed);
  o.text = size ? std::string(buf.c_str()) : std::string();
  return o;
}

TEST(DebuggerDemangle, StaticVariableAndFunctionForms) {
  const struct {
    const char* name;
    const char* text;
    int notDecodable;
  } cases[] = {
      {"__STV__counter__7", "counter", 0},
      {"__STV____x__y", "__x", 0},
      {"__STV__counter", "counter", 1},
      {"__STF__helper__Fi", "helper(int)", 0},
      {"__STF__helper__Fi__3_x", "helper(int)", 0},
      {"__STF__get__3FooCFv__1", "Foo::get() const", 0},
      {"plain", "plain", 0},
      {"f__Fi", "f(int)", 0},
  };
  for (const auto& c : cases) {
    Out o = run(c.name);
    EXPECT_EQ(o.text, c.text) << c.name;
    EXPECT_EQ(o.notDecodable, c.notDecodable) << c.name;
    EXPECT_EQ(o.needed, std::string(c.text).size() + 1) << c.name;
  }
  // The tool chain's build knows neither form.
  int nd = 0, ov = 0;
  uint32_t needed = 0;
  char buf[64];
  cpp_demangle("__STV__counter__7", buf, sizeof buf, &nd, &ov, &needed);
  EXPECT_NE(std::string(buf), "counter");
}

TEST(DebuggerDemangle, BufferOfExactlyTheTextAndOneLess) {
  const std::string full = run("__ct__3FooFv").text;
  ASSERT_EQ(full, "Foo::Foo()");
  const uint32_t n = static_cast<uint32_t>(full.size());
  Out fits = run("__ct__3FooFv", n + 1);
  EXPECT_EQ(fits.text, full);
  EXPECT_EQ(fits.overflow, 0);
  Out cut = run("__ct__3FooFv", n);
  EXPECT_EQ(cut.text, full.substr(0, n - 1));
  EXPECT_EQ(cut.overflow, 1);
  EXPECT_EQ(cut.needed, n + 1);
  EXPECT_EQ(cut.notDecodable, 0);
}

TEST(DebuggerDemangle, TemplateIndexStaysInsideItsList) {
  // The literal "L15" ends the list "_XL15" with a one-digit length; the
  // underscore behind the list is not read as a two-digit length "15_".
  Out o = run("f__tm__5_XL15__Fv");
  EXPECT_EQ(o.notDecodable, 0);
  EXPECT_EQ(o.text, "f<5>()");
}

}  // namespace
