// Tests of the child-environment builder, UTF-16 conversion and the user's
// language id.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "kzsys/language.h"
#include "kzsys/process.h"
#include "kzsys/text.h"

namespace {

using kzsys::ChildEnvironment;

TEST(ChildEnvironment, NamesFromSuiteFilesMatchIgnoringCase) {
  ChildEnvironment env(false);
  env.set_exact("PATH", "/bin");
  env.set_exact("Inc604", "a;b");
  env.set("Path", "/opt/kv/bin;/usr/bin");  // PATH keeps its spelling, ':' lists
  env.set("INC604", "c;d");                 // not a path list: kept as written
  env.set("NEWVAR", "x");
  EXPECT_EQ(env.entries(), (std::vector<std::string>{"PATH=/opt/kv/bin:/usr/bin", "Inc604=c;d", "NEWVAR=x"}));
  // An exact name wins over one that differs in case.
  env.set_exact("NewVar", "y");
  env.set("NewVar", "z");
  std::string v;
  ASSERT_TRUE(env.get("NEWVAR", v));
  EXPECT_EQ(v, "x");
  ASSERT_TRUE(env.get("newvar", v));
  EXPECT_EQ(v, "x");  // the first match
  ASSERT_TRUE(env.get("NewVar", v));
  EXPECT_EQ(v, "z");
  env.remove("newvar");  // both spellings
  EXPECT_FALSE(env.get("NewVar", v));
  env.remove_exact("path");
  EXPECT_TRUE(env.get("PATH", v));
  env.set("ld_library_path", "/a;/b");
  EXPECT_EQ(env.entries().back(), "ld_library_path=/a:/b");
  EXPECT_TRUE(ChildEnvironment::is_path_list("Path"));
  EXPECT_FALSE(ChildEnvironment::is_path_list("LIB604"));
  // Names that cannot be variables are ignored.
  const size_t n = env.entries().size();
  env.set("", "x");
  env.set("A=B", "x");
  EXPECT_EQ(env.entries().size(), n);
}

TEST(ChildEnvironment, ChildSeesExactlyTheBuiltEnvironment) {
  setenv("KZ_ENV_TEST_OURS", "ours", 1);
  ChildEnvironment env;  // from ours
  std::string v;
  ASSERT_TRUE(env.get("KZ_ENV_TEST_OURS", v));
  env.set("kz_env_test_ours", "changed");
  env.set("Kz_Env_Test_New", "new");
  kzsys::ProcessOptions opts;
  env.apply(opts);
  const std::string out = std::string(testing::TempDir()) + "/env.txt";
  opts.stdout_path = out;
  ASSERT_EQ(kzsys::run_process({"/usr/bin/env"}, opts), 0);
  std::ifstream in(out);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("KZ_ENV_TEST_OURS=changed\n"), std::string::npos);
  EXPECT_NE(all.find("Kz_Env_Test_New=new\n"), std::string::npos);
  // Our own environment did not change.
  EXPECT_STREQ(getenv("KZ_ENV_TEST_OURS"), "ours");
  EXPECT_EQ(getenv("Kz_Env_Test_New"), nullptr);
}

TEST(Utf16, Cp932AndUtf8RoundTrip) {
  // "A", hiragana a, half-width katakana a, the yen sign position 0x5C
  const std::string sjis = "A\x82\xA0\xB1\x5C\x81\x60";
  std::u16string u;
  ASSERT_TRUE(kzsys::sjis_to_utf16(sjis, u));
  EXPECT_EQ(u, (std::u16string{u'A', u'\u3042', u'\uFF71', u'\\', u'\uFF5E'}));
  std::string back;
  ASSERT_TRUE(kzsys::utf16_to_sjis(u, back));
  EXPECT_EQ(back, sjis);
  // A character outside the basic plane takes a surrogate pair.
  ASSERT_TRUE(kzsys::utf8_to_utf16("\xF0\x9F\x98\x80x", u));
  EXPECT_EQ(u, (std::u16string{char16_t(0xD83D), char16_t(0xDE00), u'x'}));
  ASSERT_TRUE(kzsys::utf16_to_utf8(u, back));
  EXPECT_EQ(back, "\xF0\x9F\x98\x80x");
  // Invalid input and characters without an equivalent fail, leaving out empty.
  EXPECT_FALSE(kzsys::sjis_to_utf16("\x82", u));  // lone lead byte
  EXPECT_TRUE(u.empty());
  EXPECT_FALSE(kzsys::utf16_to_sjis(std::u16string{u'\u00E9', u'\u4E00'}, back));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(kzsys::utf16_to_sjis(std::u16string{char16_t(0xDE00)}, back));  // lone surrogate
  EXPECT_TRUE(kzsys::sjis_to_utf16("", u));
  EXPECT_TRUE(u.empty());
}

TEST(Language, FromLocaleVariablesInOrder) {
  struct Case {
    const char *all, *messages, *lang;
    uint16_t id;
  };
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", 0x0411},
      {nullptr, nullptr, "C", 0x0409},
      {nullptr, nullptr, nullptr, 0x0409},
      {nullptr, nullptr, "ja", 0x0411},
      {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", 0x0409},
      {"ja_JP.eucJP", "en_US.UTF-8", "C", 0x0411},
      {"", "ja_JP.SJIS", "C", 0x0411},  // empty counts as unset
      {nullptr, nullptr, "jp_JP", 0x0409},
      {nullptr, nullptr, "JA_JP", 0x0409},
  };
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = getenv(names[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  for (const Case& c : cases) {
    const char* vals[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i) vals[i] ? (void)setenv(names[i], vals[i], 1) : (void)unsetenv(names[i]);
    EXPECT_EQ(kzsys::user_language_id(), c.id) << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) had[i] ? (void)setenv(names[i], saved[i].c_str(), 1) : (void)unsetenv(names[i]);
  static_assert(kzsys::primary_language(0x0411) == 0x11);
  static_assert(kzsys::primary_language(0x0409) == 0x09);
  static_assert(kzsys::primary_language(0xFC11) == 0x11);
}

}  // namespace
