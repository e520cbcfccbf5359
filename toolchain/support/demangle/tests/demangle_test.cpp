// Tests of the C++ name demangler: decoded texts of each form of the
// encoding, names that are not decodable, the buffer protocol, the nesting
// limit, arbitrary bytes, and the fuzzing corpus kept under tests/data.
#include "kzdemangle/demangle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "demangle_check.h"

namespace {

struct Decoded {
  std::string text;
  bool not_decodable;
  bool overflow;
  uint32_t needed;
};

Decoded run(const std::string& name, uint32_t size = 4096) {
  std::vector<char> buf(size + 1, '#');
  int nd = -1, of = -1;
  uint32_t needed = 0;
  cpp_demangle(name.c_str(), size ? buf.data() : nullptr, size, &nd, &of, &needed);
  Decoded d{std::string(), nd != 0, of != 0, needed};
  if (size > 0) d.text.assign(buf.data(), strnlen(buf.data(), size));
  return d;
}

// A length-prefixed template class component: name<args>.
std::string tmpl(const std::string& name, const std::string& args) {
  std::string list = "_" + args;
  std::string text = name + "__pt__" + std::to_string(list.size()) + list;
  return std::to_string(text.size()) + text;
}

struct Case {
  std::string name;
  std::string text;
};

void expect_decodes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = run(c.name);
    EXPECT_FALSE(d.not_decodable);
    EXPECT_FALSE(d.overflow);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.needed, c.text.size() + 1);
  }
}

TEST(Demangle, EverydayNames) {
  expect_decodes({
      {"f__Fi", "f(int)"},
      {"f__Fie", "f(int, ...)"},
      {"f__Fve", "f(...)"},
      {"x__L1__f__Fv", "f()[block 1]::x"},
      {"f__10A__pt__2_iFv", "A<int>::f()"},
      {"get__3FooCFv", "Foo::get() const"},
      {"__ct__3FooFi", "Foo::Foo(int)"},
      {"__pl__3FooFRC3Foo", "Foo::operator +(const Foo &)"},
      {"f__FPA10_i", "f(int (*)[10])"},
      {"main", "main"},
      {"_start", "_start"},
      {"main__", "main__"},
  });
}

TEST(Demangle, SpecialNames) {
  expect_decodes({
      {"__vtbl__3Foo", "virtual function table for Foo"},
      {"__vtbl__3Foo__A", "virtual function table for Foo (ambiguous)"},
      {"__vtbl__3Foo__3Bar", "virtual function table for Foo in Bar"},
      {"__vtbl__3Foo__A__3Bar", "virtual function table for Foo (ambiguous) in Bar"},
      {"__vtbl__Q2_2ns3Foo", "virtual function table for ns::Foo"},
      {"__vtbl__10Q2_2ns3Foo", "virtual function table for ns::Foo"},
      {"__CBI__f__Fi", "can-be-instantiated flag for f(int)"},
      {"__DNI__f__Fi", "do-not-instantiate flag for f(int)"},
      {"__TIR__f__Fi", "template-instantiation-request flag for f(int)"},
      {"__LSG__x__L1__f__Fv", "initialization guard variable for f()[block 1]::x"},
      {"__TID_3Foo", "type identifier for Foo"},
      {"__T_PCc", "typeinfo for const char *"},
      {"__T_A4_i", "typeinfo for int [4]"},
      {"__VFE__3Foo__f__3FooFv", "surrogate in class Foo for Foo::f()"},
      {"__Q2_3Foo3Bar", "Foo::Bar"},
      {"__123abc", "abc"},
      {"__12_34_xyz", "xyz"},
  });
}

TEST(Demangle, FunctionAndMemberNames) {
  expect_decodes({
      {"count__3Foo", "Foo::count"},
      {"count__Q2_2ns3Foo", "ns::Foo::count"},
      {"make__3FooSFi", "Foo::make(int)"},
      {"__dt__3FooFv", "Foo::~Foo()"},
      {"__ct__Q2_2ns3FooFv", "ns::Foo::Foo()"},
      {"__ct__10A__pt__2_iFv", "A<int>::A()"},
      {"__opi__3FooFv", "Foo::operator int()"},
      {"__opPc__3FooCFv", "Foo::operator char *() const"},
      {"__op3Bar__3FooFv", "Foo::operator Bar()"},
      {"__open__Fv", "__open()"},
      {"__as__3FooFRC3Foo", "Foo::operator =(const Foo &)"},
      {"__aad__3FooFi", "Foo::operator &=(int)"},
      {"__ad__3FooFv", "Foo::operator &()"},
      {"__nw__FUi", "operator new(unsigned int)"},
      {"__dla__FPv", "operator delete[](void *)"},
      {"__cl__3FooFv", "Foo::operator ()()"},
      {"__vc__3FooFi", "Foo::operator [](int)"},
      {"__rm__3FooFi", "Foo::operator ->*(int)"},
      {"set__3FooVFi", "Foo::set(int) volatile"},
      {"f__3FooCVFv", "Foo::f() const volatile"},
      {"g__12B__L2__f__FvFv", "f()[block 2]::B::g()"},
      {"g__12B__L0__f__FvFv", "f()::B::g()"},
      {"__ct__12B__L2__f__FvFv", "f()[block 2]::B::B()"},
      {"y__L0__f__Fi", "f(int)::y"},
      {"y__L12__g__3FooFv", "Foo::g()[block 12]::y"},
  });
}

TEST(Demangle, TypesAndParameters) {
  expect_decodes({
      {"f__FScUsUlLrwbhdf",
       "f(signed char, unsigned short, unsigned long, long long, long double, wchar_t, bool, "
       "__int32, double, float)"},
      {"f__FVoi", "f(volatile __io int)"},
      {"f__FIPv", "f(void *__interrupt)"},
      {"f__FPCc", "f(const char *)"},
      {"f__FCPc", "f(char *const)"},
      {"f__FPPc", "f(char **)"},
      {"f__FPCPc", "f(char *const *)"},
      {"f__FR3Foo", "f(Foo &)"},
      {"f__FPFi_v", "f(void (*)(int))"},
      {"f__FPFie_v", "f(void (*)(int, ...))"},
      {"f__FPFv_PFi_c", "f(char (*(*)())(int))"},
      {"f__FM3Fooi", "f(int Foo::*)"},
      {"f__FM3FooFv_i", "f(int (Foo::*)())"},
      {"f__FM3FooCFi_v", "f(void (Foo::*)(int) const)"},
      {"f__FRA3_i", "f(int (&)[3])"},
      {"f__FA0_i", "f(int [])"},
      {"f__FA2_A3_i", "f(int [2][3])"},
      {"f__FCA2_i", "f(const int [2])"},
      {"f__FPA1000_c", "f(char (*)[1000])"},
      {"f__FiT1", "f(int, int)"},
      {"f__F3FooT1", "f(Foo, Foo)"},
      {"f__FicT2T1", "f(int, char, char, int)"},
      {"f__FcN31", "f(char, char, char, char)"},
      {"f__FicN21e", "f(int, char, int, int, ...)"},
      {"f__FiFKi_v", "f(int, void (int))"},
      {"h__FPc_PFi_v", "void (*h(char *))(int)"},
      {"h__FPc_PA4_i", "int (*h(char *))[4]"},
  });
}

TEST(Demangle, TemplateArguments) {
  expect_decodes({
      {"x__" + tmpl("A", "ic"), "A<int, char>::x"},
      {"x__" + tmpl("A", tmpl("B", "i")), "A<B<int>>::x"},
      {"x__" + tmpl("A", "XCiL15"), "A<(int)5>::x"},
      {"x__" + tmpl("A", "XCiL12_123456789012"), "A<(int)123456789012>::x"},
      {"x__" + tmpl("A", "XCiL_3_100"), "A<(int)100>::x"},
      {"x__" + tmpl("A", "XCdL4n1d5"), "A<(double)-1.5>::x"},
      {"x__" + tmpl("A", "XCbL11"), "A<true>::x"},
      {"x__" + tmpl("A", "XCbL10"), "A<false>::x"},
      {"x__" + tmpl("A", "X3foo"), "A<&foo>::x"},
      {"x__" + tmpl("A", "X5f__Fi"), "A<&f(int)>::x"},
      {"x__" + tmpl("A", "Z1Z"), "A<T1>::x"},
      {"x__" + tmpl("A", "Z2_2Z"), "A<U2>::x"},
      {"x__" + tmpl("A", "Z1_4Z"), "A<T_4_1>::x"},
      {"x__" + tmpl("A", "XZ1Z"), "A<N1>::x"},
      {"x__" + tmpl("A", "XZ3_3Z"), "A<P3>::x"},
      {"x__" + tmpl("A", "XZ2_5Z"), "A<N_5_2>::x"},
      {"x__" + tmpl("A", "XOpl2Z1ZCiL11O"), "A<(N1+(int)1)>::x"},
      {"x__" + tmpl("A", "XOmi1Z1ZO"), "A<(-N1)>::x"},
      {"x__" + tmpl("A", "XOszi0O"), "A<(sizeof(int))>::x"},
      {"x__" + tmpl("A", "XOafd0O"), "A<(__ALIGNOF__(double))>::x"},
      {"x__" + tmpl("A", "XOcsc1Z1ZO"), "A<((char)N1)>::x"},
      {"x__" + tmpl("A", "XCM3FooiLM0"), "A<(int Foo::*)0>::x"},
      {"x__" + tmpl("A", "XLMV3Foo2"), "A<&Foo::virtual-function-2>::x"},
      {"x__" + tmpl("A", "XLM7x__3Foo"), "A<&Foo::x>::x"},
      {"f__FPA_Z1Z_i", "f(int (*)[N1])"},
      {"x__22A__ps__5_PZ1Z__pt__2_i", "A<T1 *><int>::x"},
      {"x__pt__2_i", "x<int>"},
      // Function templates: with __tm__ arguments that the signature uses,
      // the parameters show by name and are bound at the end.
      {"f__tm__2_i__FZ1Z_v", "void f<T1>(T1) [with T1=int]"},
      {"f__tm__8_iXCiL15__FZ1ZPc_PZ1Z", "T1 *f<T1, N2>(T1, char *) [with T1=int, N2=(int)5]"},
      {"f__tm__2_i__Fi_v", "void f<int>(int)"},
      {"f__pt__2_i__FZ1Z_v", "void f<int>(T1)"},
      {"f__tm__2_i__3FooFZ1Z_v", "void Foo::f<T1>(T1) [with T1=int]"},
  });
}

TEST(Demangle, NamesThatAreNotDecodable) {
  const char* names[] = {
      "",                     // no name at all
      "__vtbl__99Bar",        // length beyond the whole name
      "f__F99Foo",            // length beyond the whole name
      "f__FZ99Z",             // template parameter number beyond the name
      "f__Fv3",               // input left over behind the signature
      "get__3FooCFvX",        // input left over behind the signature
      "count__3Foo__x",       // input left over behind a data member
      "f__Fi_",               // "_" without a return type
      "f__Fe",                // "..." with nothing before it
      "f__F",                 // no parameter list
      "f__FT1",               // repeat of a parameter not yet seen
      "f__FiT2",              // repeat of a later parameter
      "f__FiN01",             // repeat zero times
      "f__Fx",                // unknown type code
      "f__FUx",               // "unsigned" before a non-built-in type
      "f__FZ1",               // unterminated template parameter
      "f__FZ1_0Z",            // template parameter level 0
      "f__3FooX",             // a member function needs a signature
      "__ct__Fv",             // constructor outside a class
      "f__Q0_3FooFv",         // qualified name of no components
      "f__Q2_3FooFv",         // qualified name with a component missing
      "f__0Fv",               // component of length 0
      "x__9A__pt__1_",        // empty template argument list
      "f__10A__pt__3_iFv",    // argument list longer than its arguments
      "x__11A__pt__3_iq",     // unknown code inside an argument list
      "x__8A__tmx__",         // identifier ending in a broken marker
      "x__L1__",              // local entity of no function
      "x__Lx__f__Fv",         // local entity without a block number
      "__VFE__3Foo",          // surrogate without its function
      "__VFE__3Foo__",        // surrogate without its function
      "__12",                 // numbered name without a rest
      "__1_x",                // numbered name with a broken group
      "__Qx",                 // qualified name without a count
      "__TID_",               // type identifier without a type
      "f__FPA10",             // array without "_" and element type
      "f__FPA_Z1Z",           // array of a constant dimension without type
      "x__13A__pt__5_XOpl",   // unterminated expression
      "x__14A__pt__6_XCiL0",  // literal of length 0
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const Decoded d = run(name);
    EXPECT_TRUE(d.not_decodable);
    EXPECT_FALSE(d.overflow);
    EXPECT_EQ(d.needed, d.text.size() + 1);
  }
}

TEST(Demangle, NotDecodableKeepsTextBeforeTheError) {
  // Output stops at the first error; what came before stays in the buffer.
  const Decoded d = run("__vtbl__3Foo__X");
  EXPECT_TRUE(d.not_decodable);
  EXPECT_EQ(d.text, "virtual function table for Foo in ");
  EXPECT_EQ(d.needed, d.text.size() + 1);
}

TEST(Demangle, PlainNamesAreCopiedWhateverTheirBytes) {
  const std::string name = "\x82\xa0sjis_\xff\x01name";
  const Decoded d = run(name);
  EXPECT_FALSE(d.not_decodable);
  EXPECT_EQ(d.text, name);
}

// ------------------------------------------------------------ buffer protocol

TEST(DemangleBuffer, TruncatesAtEverySizeAndAlwaysReportsTheFullLength) {
  const std::string name = "f__tm__8_iXCiL15__FZ1ZPc_PZ1Z";
  const std::string full = "T1 *f<T1, N2>(T1, char *) [with T1=int, N2=(int)5]";
  const uint32_t needed = static_cast<uint32_t>(full.size() + 1);
  for (uint32_t size = 0; size <= needed + 1; ++size) {
    SCOPED_TRACE(size);
    std::vector<char> buf(size + 4, '#');
    int nd = -1, of = -1;
    uint32_t reported = 0;
    const uint32_t ret = cpp_demangle(name.c_str(), size ? buf.data() : nullptr, size, &nd, &of,
                                      &reported);
    EXPECT_EQ(nd, 0);
    EXPECT_EQ(reported, needed);
    EXPECT_EQ(ret, needed);
    EXPECT_EQ(of, size < needed ? 1 : 0);
    if (size > 0) {
      const uint32_t kept = size < needed ? size - 1 : needed - 1;
      EXPECT_EQ(std::string(buf.data(), kept), full.substr(0, kept));
      EXPECT_EQ(buf[kept], '\0');
    }
    // Nothing is written past the end of the buffer.
    for (uint32_t i = size; i < size + 4; ++i) EXPECT_EQ(buf[i], '#');
  }
}

TEST(DemangleBuffer, RetryWithTheNeededSizeGivesTheWholeText) {
  const Decoded small = run("__pl__3FooFRC3Foo", 28);  // one too small
  EXPECT_TRUE(small.overflow);
  EXPECT_FALSE(small.not_decodable);
  EXPECT_EQ(small.needed, 29u);
  EXPECT_EQ(small.text, "Foo::operator +(const Foo &");
  const Decoded again = run("__pl__3FooFRC3Foo", small.needed);
  EXPECT_FALSE(again.overflow);
  EXPECT_EQ(again.text, "Foo::operator +(const Foo &)");
}

TEST(DemangleBuffer, ErrorAndOverflowTogether) {
  const Decoded d = run("__vtbl__3Foo__X", 4);
  EXPECT_TRUE(d.not_decodable);
  EXPECT_TRUE(d.overflow);
  EXPECT_EQ(d.needed, 35u);  // "virtual function table for Foo in " + terminator
  EXPECT_EQ(d.text, "vir");
}

TEST(DemangleBuffer, NullPointersAreAllowed) {
  EXPECT_EQ(cpp_demangle("f__Fi", nullptr, 0, nullptr, nullptr, nullptr), 7u);
  char buf[2];
  EXPECT_EQ(cpp_demangle("f__Fi", buf, 2, nullptr, nullptr, nullptr), 7u);
  EXPECT_STREQ(buf, "f");
  int nd = 0, of = 0;
  uint32_t needed = 0;
  cpp_demangle(nullptr, buf, 2, &nd, &of, &needed);
  EXPECT_EQ(nd, 1);
  EXPECT_EQ(needed, 1u);
  EXPECT_STREQ(buf, "");
}

// --------------------------------------------------------------- nesting limit

std::string repeat(const std::string& piece, size_t n) {
  std::string s;
  s.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) s += piece;
  return s;
}

// A class nested n deep in template arguments: A<A<...A<int>...>>.
std::string nested_template_class(size_t n) {
  std::vector<std::string> prefixes;
  size_t inner = 1;  // "i"
  for (size_t i = 0; i < n; ++i) {
    const std::string list_len = std::to_string(inner + 1);
    const size_t text_len = 7 + list_len.size() + 1 + inner;  // A__pt__ len _ inner
    const std::string text_digits = std::to_string(text_len);
    prefixes.push_back(text_digits + "A__pt__" + list_len + "_");
    inner = text_digits.size() + text_len;
  }
  std::string s;
  s.reserve(inner);
  for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) s += *it;
  return s + "i";
}

TEST(DemangleNesting, DeepNamesAreNotDecodable) {
  const size_t n = 100000;
  const std::string names[] = {
      "f__F" + repeat("P", n) + "i",
      "f__F" + repeat("PF", n) + "i" + repeat("_v", n),
      "f__F" + repeat("A1_", n) + "i",
      "f__F" + repeat("M1A", n) + "i",
      repeat("x__L1__", n) + "f__Fv",
      "x__" + nested_template_class(n),
      "x__" + tmpl("A", "X" + repeat("Omi1", n) + "Z1Z" + repeat("O", n)),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 24));
    const Decoded d = run(name, 256);
    EXPECT_TRUE(d.not_decodable);
  }
}

TEST(DemangleNesting, ModestNestingDecodes) {
  expect_decodes({
      {"f__F" + repeat("P", 40) + "i", "f(int " + repeat("*", 40) + ")"},
      {"x__" + nested_template_class(3), "A<A<A<int>>>::x"},
      {repeat("x__L1__", 3) + "f__Fv", "f()[block 1]::x[block 1]::x[block 1]::x"},
  });
  // Length alone is no nesting: a long flat parameter list decodes.
  const Decoded d = run("f__F" + repeat("i", 20000), 200000);
  EXPECT_FALSE(d.not_decodable);
  EXPECT_EQ(d.needed, 2u + 20000u * 3 + 19999u * 2 + 1 + 1);  // "f(", ints, ", ", ")", NUL
}

TEST(DemangleNesting, ExplodingRepeatsAreCutOff) {
  // Each level repeats the level below three times, so the text grows as
  // 4^n; the decoder gives up instead of producing it.
  std::string t = "i";
  for (int i = 0; i < 40; ++i) t = "PF" + t + "T1T1T1_v";
  const Decoded d = run("f__F" + t, 256);
  EXPECT_TRUE(d.not_decodable);
  // A long run of qualifiers prints as one "const" however often it is
  // repeated; its length counts against the limit at every repeat, so the
  // decoder gives up as early (passing over the run uncounted took seconds).
  std::string q = repeat("C", 3000) + "i";
  for (int i = 0; i < 12; ++i) q = "PF" + q + "T1T1T1_v";
  const Decoded r = run("f__F" + q, 256);
  EXPECT_TRUE(r.not_decodable);
  EXPECT_LT(r.needed, 100000u);
  // Once it decodes.
  EXPECT_EQ(run("f__F" + repeat("C", 3000) + "i", 256).text, "f(const int)");
}

// ----------------------------------------------------------- arbitrary input

TEST(DemangleArbitrary, RandomNamesKeepTheBufferProtocol) {
  // Random names over the encoding's own characters (so that they get deep
  // into the grammar) and over all bytes.
  const std::string alphabet = "__________0123456789FPRMAQZXLCVoIKSUTNevicwbshlLfdr";
  std::mt19937 rng(1234);
  for (int i = 0; i < 20000; ++i) {
    std::string name = i % 2 ? "f__F" : "";
    const int len = static_cast<int>(rng() % 40);
    for (int k = 0; k < len; ++k)
      name += i % 4 == 3 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    const std::string problem = kzdemangle::check_demangle_invariants(
        reinterpret_cast<const uint8_t*>(name.data()), name.size());
    ASSERT_EQ(problem, "") << "name: " << name;
  }
}

TEST(DemangleArbitrary, FuzzCorpusKeepsTheBufferProtocol) {
  const char* data = std::getenv("KZ_TEST_DATA");
  ASSERT_NE(data, nullptr);
  const std::filesystem::path dir = std::filesystem::path(data) / "corpus";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kzdemangle::check_demangle_invariants(
                  reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              "")
        << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}

// ------------------------------------------------------------- C++ wrappers

TEST(DemangleWrapper, StringResults) {
  EXPECT_EQ(kzdemangle::demangle("f__Fi"), "f(int)");
  EXPECT_EQ(kzdemangle::demangle("f__Fx"), std::nullopt);
  EXPECT_EQ(kzdemangle::demangle(std::string_view("f__Fi\0x", 7)), std::nullopt);
  // Longer than the wrapper's first buffer.
  const std::optional<std::string> s = kzdemangle::demangle("f__F" + repeat("Pc", 200));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->size(), 2u + 200u * 6 + 199u * 2 + 1);
  EXPECT_EQ(s->substr(0, 16), "f(char *, char *");
}

TEST(DemangleWrapper, LeadingUnderscoresAreDroppedUntilTheNameDecodes) {
  EXPECT_EQ(kzdemangle::demangle_stripping_underscores("___ct__3FooFv"), "Foo::Foo()");
  EXPECT_EQ(kzdemangle::demangle_stripping_underscores("____vtbl__3Foo"),
            "virtual function table for Foo");
  EXPECT_EQ(kzdemangle::demangle_stripping_underscores("_f__Fi"), "_f(int)");
  EXPECT_EQ(kzdemangle::demangle_stripping_underscores("__f__Fx"), std::nullopt);
}

}  // namespace

namespace {

Decoded run_analyser(const std::string& name, uint32_t size = 4096) {
  std::vector<char> buf(size + 1, '#');
  int nd = -1, of = -1;
  uint32_t needed = 0;
  kzdemangle::demangle_with_flags(name.c_str(), size ? buf.data() : nullptr, size, kzdemangle::kAnalyserForms, &nd,
                                  &of, &needed);
  Decoded d{std::string(), nd != 0, of != 0, needed};
  if (size > 0) d.text.assign(buf.data(), strnlen(buf.data(), size));
  return d;
}

// The analyser's forms: compressed names, "uu", and the static prefixes.
TEST(DemangleAnalyserForms, Forms) {
  struct Case {
    const char* name;
    const char* text;  // null: not decodable
    uint32_t needed;
  } cases[] = {
      // "J4J" repeats the identifier "3Foo" at offset 4 of the text so far.
      {"__CPR12__f__F3FooJ4J", "f(Foo, Foo)", 12 + 12 + 1},
      {"__CPR6__fJJ__Fv", "fJ()", 4 + 6 + 2},              // "JJ" is one "J"
      {"__CPR6__fJ__Fv", nullptr, 0},                      // a "J" without offset
      {"__CPR12__f__F3FooJ5J", nullptr, 0},                // the offset is no digit
      {"__CPR12__f__F3FooJ4", nullptr, 0},                 // no closing "J"
      {"__CPR13__f__F3FooJ4J", nullptr, 0},                // the count is not the length
      {"__CPR__f__Fi", nullptr, 0},                        // no count
      {"__CPR6f__Fi", nullptr, 0},                         // no "__" after it
      {"__uu__3FooFv", "Foo::operator __uuidof(()", 26},
      {"__STV__count__3Foo", "count", 6},
      {"__STF__f__Fi__xyz", "f(int)", 7},
      {"f__Fi", "f(int)", 7},
  };
  for (const Case& c : cases) {
    Decoded d = run_analyser(c.name);
    EXPECT_EQ(d.not_decodable, c.text == nullptr) << c.name;
    if (c.text) {
      EXPECT_EQ(d.text, c.text) << c.name;
      EXPECT_EQ(d.needed, c.needed) << c.name;
    }
  }
  // Without the analyser's forms "__CPR" and "uu" are not read.
  EXPECT_TRUE(run("__CPR12__f__F3FooJ4J").not_decodable);
  EXPECT_EQ(run("__uu__3FooFv").text.find("__uuidof"), std::string::npos);
}

TEST(DemangleAnalyserForms, CompressedTextNeedsItsRoomInTheBuffer) {
  // The expanded text takes the last 13 bytes: 10 are too few, and the
  // needed size lets a second call succeed.
  Decoded small = run_analyser("__CPR12__f__F3FooJ4J", 10);
  EXPECT_TRUE(small.overflow);
  EXPECT_EQ(small.needed, 25u);
  Decoded exact = run_analyser("__CPR12__f__F3FooJ4J", small.needed);
  EXPECT_FALSE(exact.overflow);
  EXPECT_FALSE(exact.not_decodable);
  EXPECT_EQ(exact.text, "f(Foo, Foo)");
  Decoded tight = run_analyser("__CPR12__f__F3FooJ4J", 20);
  EXPECT_TRUE(tight.overflow);
  EXPECT_EQ(tight.text, "f(Foo,");
}

// Each step repeats the identifier before it twice inside a new one, so the
// text doubles: 25 steps of 20 bytes ask for 613 MB. Beyond the longest
// expansion the name is not decodable, and nothing is built.
TEST(DemangleAnalyserForms, DoublingExpansionsAreNotDecodable) {
  auto doubling = [](int steps) {
    std::string text = "5abcde";
    size_t size = text.size(), off = 0;  // of the expanded text
    for (int i = 0; i < steps; ++i) {
      const size_t id = size - off;
      const std::string lit = std::to_string(2 * id + 1) + "x";
      const std::string copy = "J" + std::to_string(off) + "J";
      text += lit + copy + copy;
      off = size;
      size += lit.size() + 2 * id;
    }
    return "__CPR" + std::to_string(size) + "__" + text;
  };
  EXPECT_FALSE(run_analyser(doubling(3), 256).not_decodable);  // 111 bytes: decodes as a plain name
  const Decoded big = run_analyser(doubling(25), 256);
  EXPECT_TRUE(big.not_decodable);
  EXPECT_LT(big.needed, 1000u);
}

}  // namespace
