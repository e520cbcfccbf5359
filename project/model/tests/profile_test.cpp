#include "kzprj/profile.h"

#include <climits>

#include <gtest/gtest.h>

#include "kzprj/kinds.h"
#include "kzprj/sections.h"
#include "test_util.h"

namespace kzprj {
namespace {

using test::TempDir;

CPrjFile parsed(const std::string& text) {
  CPrjFile f;
  f.ParseText(text);
  return f;
}

std::string dump(const CPrjFile& f) {
  std::string out;
  for (int i = 0; i < f.count(); ++i) {
    out += "[" + f.at(i).GetName() + "]";
    for (int k = 0; k < f.at(i).count(); ++k)
      out.append(f.at(i).at(k).GetKey()).append("=").append(f.at(i).at(k).GetValue()).append(";");
  }
  return out;
}

TEST(Profile, ReadRules) {
  struct Case {
    const char* text;
    const char* sections;
  };
  const Case cases[] = {
      {"[A]\r\nx=1\r\n\r\ny=2\r\n[B]\r\nz=3", "[A]x=1;[B]z=3;"},  // a blank line ends the section
      {"k=v\n[A]\nx=1\n", "[A]x=1;"},                             // nothing before a header
      {"[A]\nx=1\n[A]\nx=2\n", "[A]x=1;[A]x=2;"},
      {"[A]\na=b=c\n a = b \n", "[A]a=b=c; a = b ;"},
      {"[A]\nnoequals\n=v\n", "[A]=v;"},
      {"[]\nx=1\n[ MEMBER]\ny=2\n", "[][ MEMBER]y=2;"},  // the empty name collects nothing
      {"[A] \nx=1\n", ""},                              // a trailing blank: no header
      {"[A]\r\nx=1\r", "[A]x=1\r;"},                    // a lone CR at the end stays
  };
  for (const auto& c : cases) EXPECT_EQ(dump(parsed(c.text)), c.sections) << c.text;
  // A key reads up to a NUL; a NUL in a value stays.
  EXPECT_EQ(dump(parsed(std::string("[A]\nk\0x=v\0w\n", 13))), std::string("[A]k=v\0w;", 9));
}

// Entries read keep their texts when the profile moves, when another text
// is parsed into it and when one of them is given a value of its own.
TEST(Profile, ReadEntriesOutliveTheirText) {
  std::string text = "[A]\r\nlong_key_of_some_length=a value longer than a short string\r\nk=v\n";
  auto f = std::make_unique<CPrjFile>(parsed(text));
  text.assign(text.size(), 'x');
  f->ParseText("[B]\nb=2\n");
  EXPECT_EQ(f->SetString("A", "k", "w"), 1);
  CPrjFile moved = std::move(*f);
  f.reset();
  EXPECT_EQ(dump(moved), "[A]long_key_of_some_length=a value longer than a short string;k=w;[B]b=2;");
  EXPECT_EQ(moved.FormatText(),
            "[A]\r\nlong_key_of_some_length=a value longer than a short string\r\nk=w\r\n\r\n[B]\r\nb=2\r\n\r\n");
}

// A member section's line: its fields split at single spaces (an empty
// field between two), its numbers read as atoi reads them, the path the
// rest of the line as it is, double-byte bytes and blanks included.
TEST(Profile, MemberLineFields) {
  const struct {
    const char* line;
    int number, kind;
    const char* path;
  } lines[] = {{"0 c src\\a.c", 0, kKindC, "src\\a.c"},
               {"12 cc b.cpp", 12, kKindCpp, "b.cpp"},
               {"0  c a.c", 0, 0, "c a.c"},
               {" 3 a x.asm", 0, 0, "a x.asm"},
               {"+7 h \x95\x5C\\h.h", 7, kKindHeader, "\x95\x5C\\h.h"},
               {"-2 f dir\\", -2, kKindFolder, "dir\\"},
               {"4x o  lead blank.obj ", 4, kKindObj, " lead blank.obj "},
               {"99999999999999999999 k cfg.cfg", static_cast<int>(LONG_MAX), kKindKernelConfig, "cfg.cfg"},
               {"-99999999999999999999 l z.lib", static_cast<int>(LONG_MIN), kKindLib, "z.lib"},
               {"x C a.c", 0, 0, "a.c"}};
  for (const auto& l : lines) {
    int number = -9, kind = -9;
    std::string path;
    ASSERT_EQ(ParseMemberLine(l.line, number, kind, path), 1) << l.line;
    EXPECT_EQ(number, l.number) << l.line;
    EXPECT_EQ(kind, l.kind) << l.line;
    EXPECT_EQ(path, l.path) << l.line;
  }
  int number, kind, second;
  std::string path;
  ASSERT_EQ(ParseConfigMemberLine("2 c \t1 s\\m.c", number, kind, second, path), 1);
  EXPECT_EQ(number * 100 + kind * 10 + second, 211);
  EXPECT_EQ(path, "s\\m.c");
  ASSERT_EQ(ParseDependencyLine("- inc\\x y.h", kind, path), 1);
  EXPECT_EQ(kind, kKindDependency);
  EXPECT_EQ(path, "inc\\x y.h");
  for (const char* cut : {"0", "0 c", "", "1 c 1"})
    EXPECT_EQ(std::string(cut) == "1 c 1" ? ParseConfigMemberLine(cut, number, kind, second, path)
                                          : ParseMemberLine(cut, number, kind, path),
              0)
        << cut;
}

TEST(Profile, Lookups) {
  CPrjFile f = parsed("[A]\nx=1\nName=first\nName=second\n[a]\nx=2\nn=0\ni=12abc\nm=-1\n[A]\nn=7\n");
  EXPECT_EQ(f.GetString("a", "X", "d"), "1");  // the first section only
  EXPECT_EQ(f.GetString("A", "nope", "d"), "d");
  EXPECT_EQ(f.GetString("Q", "x", "dflt"), "dflt");
  // Reading keys in order never hands out a later duplicate.
  EXPECT_EQ(f.GetString("A", "x", ""), "1");
  EXPECT_EQ(f.GetString("A", "name", ""), "first");
  EXPECT_EQ(f.GetString("A", "NAME", ""), "first");
  struct Int {
    const char* key;
    uint32_t def, expected;
  };
  const Int ints[] = {{"n", 1, 7},  // 0 in the second section counts as absent; the third gives 7
                      {"i", 1, 12},
                      {"m", 1, 4294967295u},
                      {"x", 5, 1},
                      {"none", 9, 9}};
  for (const auto& i : ints) EXPECT_EQ(f.GetInt("A", i.key, i.def), i.expected) << i.key;
  EXPECT_EQ(parsed("[A]\nn=0\n").GetInt("A", "n", 1), 1u);
  // Values at any length.
  const std::string long_value(100000, 'v');
  CPrjFile g;
  g.SetString("S", "k", long_value);
  EXPECT_EQ(g.GetString("S", "k", "d"), long_value);
}

TEST(Profile, Changes) {
  CPrjFile f = parsed("[A]\nName=1\n");
  f.SetString("A", "NAME", "2");
  EXPECT_EQ(dump(f), "[A]Name=2;");
  f.AddString("A", "NAME", "3");
  EXPECT_EQ(dump(f), "[A]Name=2;NAME=3;");
  f.SetString("B", "z", "9");
  EXPECT_EQ(dump(f), "[A]Name=2;NAME=3;[B]z=9;");
  // Keys a written file could not give back are refused.
  EXPECT_EQ(f.SetString("A", "a=b", "1"), 0);
  EXPECT_EQ(f.AddString("A", "k", "x\ny=1"), 0);
  EXPECT_EQ(f.AddString("A", "k\n", "x"), 0);
  EXPECT_EQ(f.SetString("", "k", "1"), 0);
  // Nor is an entry that would read back as a header, or a section name
  // with a line end.
  EXPECT_EQ(f.AddString("A", "[x", "y]"), 0);
  EXPECT_EQ(f.AddString("A", "[x", "y"), 1);
  EXPECT_EQ(f.AddString("A\nB", "k", "1"), 0);
  EXPECT_EQ(f.FindSection("C"), nullptr);
  EXPECT_EQ(f.SetString("C", "a=b", "1"), 0);
  EXPECT_EQ(f.FindSection("C"), nullptr);  // nothing added
  // A null key clears the section.
  f.SetString("A", nullptr, "");
  EXPECT_EQ(dump(f), "[A][B]z=9;");
  EXPECT_EQ(f.GetSection("B"), std::string("z=9\0\0", 5));
  EXPECT_EQ(f.GetSection("A"), std::string("\0", 1));
  CPrjFile p = parsed("[PA]\nx=1\n[PB]\n[pc]\n[A]\ny=2\n[Q]\n");
  p.DeleteSections("P");
  EXPECT_EQ(dump(p), "[pc][A]y=2;[Q]");
  p.DeleteSection("a");
  EXPECT_EQ(dump(p), "[pc][Q]");
}

TEST(Profile, WriteAndRoundTrip) {
  TempDir d;
  CPrjFile f;
  f.SetString("A", "x", "1");
  f.AppendSection("B");
  ASSERT_EQ(f.WriteProfile(d.file("a.prj")), 1);
  EXPECT_EQ(test::read(d.file("a.prj")), "[A]\r\nx=1\r\n\r\n[B]\r\n\r\n");
  // Delete and add again: A moves behind the others.
  CProfileFunc p;
  p.ProfileOpen(d.file("a.prj"));
  EXPECT_EQ(p.ProfileGetFileName(), d.file("a.prj"));
  p.ProfileDeleteSection("A");
  p.ProfileAddString("A", "x", "1");
  ASSERT_EQ(p.ProfileSave(d.file("b.prj")), 1);
  EXPECT_EQ(test::read(d.file("b.prj")), "[B]\r\n\r\n[A]\r\nx=1\r\n\r\n");
  // An unchanged profile saves byte-identical.
  const std::string text = "[X]\r\na=1\r\nb= 2 \r\nb=3\r\n\r\n[MEMBER]\r\nm1=c:a.c\r\n\r\n[]\r\n\r\n";
  test::write(d.file("c.prj"), text);
  p.ProfileOpen(d.file("c.prj"));
  ASSERT_EQ(p.ProfileSave(d.file("d.prj")), 1);
  EXPECT_EQ(test::read(d.file("d.prj")), text);
  // A missing file gives an empty profile; a folder that is not there
  // cannot be written.
  p.ProfileOpen(d.file("none.prj"));
  EXPECT_EQ(p.current()->count(), 0);
  EXPECT_EQ(p.ProfileSave(d.file("no/such/dir/x.prj")), 0);
  auto h = ProfileFileOpen(d.file("c.prj"), 1);
  EXPECT_EQ(h->GetInt("X", "a", 0), 1u);
  EXPECT_EQ(ProfileFileOpen(d.file("c.prj"), 0)->count(), 0);
}

TEST(Profile, MemberIndexGivesTheFirstMatch) {
  std::string text = "[Member]\n";
  for (int i = 0; i < 3000; ++i) text += "k" + std::to_string(i % 1500) + "=" + std::to_string(i) + "\n";
  text += "[MEMBERS]\n";
  for (int i = 0; i < 40; ++i) text += "k" + std::to_string(i % 20) + "=" + std::to_string(i) + "\n";
  CPrjFile f = parsed(text);
  EXPECT_TRUE(f.at(0).HasKeyIndex());
  for (int i : {0, 1, 777, 1499}) {
    EXPECT_EQ(f.GetString("MEMBER", "K" + std::to_string(i), ""), std::to_string(i));
    EXPECT_EQ(f.GetString("members", "k" + std::to_string(i % 20), ""), std::to_string(i % 20));
  }
  // Added entries are found; a cleared section keeps its index.
  f.SetString("MEMBER", "new", "1");
  EXPECT_EQ(f.GetString("MEMBER", "NEW", ""), "1");
  f.SetString("MEMBER", nullptr, "");
  EXPECT_TRUE(f.at(0).HasKeyIndex());
  EXPECT_EQ(f.GetString("MEMBER", "k1", "gone"), "gone");
}

}  // namespace
}  // namespace kzprj
