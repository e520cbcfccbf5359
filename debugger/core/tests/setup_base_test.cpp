// The profile layer over the file and the image: one suite for both modes,
// the image's own rules and the batch form.
#include "kzdbg/setup_base.h"

#include <random>

#include "kzdbg/engine.h"
#include "kzsettings/ini.h"
#include "kzsys/ptrlist.h"
#include "kztest/failing_new.h"
#include "setup_fixture.h"

namespace {

class Probe : public CSetupBase {};

class ProfileModes : public SetupTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    CSetupBase::SetSetupFilePath(sup);
    base.SetDirectMode(GetParam());
    base.SetSection("Alpha");
  }
  Probe base;
};

TEST_P(ProfileModes, KeysSectionsAndForms) {
  ASSERT_EQ(base.WriteString("Name", "value"), 0);
  std::string text;
  EXPECT_EQ(base.ReadString("NAME", &text), 0);  // another case finds the key
  EXPECT_EQ(text, "value");

  // Enable in any case, anything else 0, missing or empty: the default.
  base.WriteString("On1", "eNaBLe");
  base.WriteString("On2", "Yes");
  base.WriteString("Empty", "");
  EXPECT_EQ(base.ReadEnable("On1", 0), 1);
  EXPECT_EQ(base.ReadEnable("On2", 1), 0);
  EXPECT_EQ(base.ReadEnable("Empty", 7), 7);
  EXPECT_EQ(base.ReadEnable("Missing", 5), 5);
  EXPECT_EQ(base.ReadString("Empty", &text), -1);

  // Colours: red in the lowest byte.
  base.WriteString("Red", "255 0 0");
  DebColor c = 0;
  EXPECT_EQ(base.ReadColor("Red", &c), 0);
  EXPECT_EQ(c, 0x0000FFu);
  ASSERT_EQ(base.WriteColor("Mixed", 10 | 20 << 8 | 30 << 16), 0);
  std::string mixed;
  base.ReadString("Mixed", &mixed);
  EXPECT_EQ(mixed, "10 20 30");
  EXPECT_EQ(base.ReadColor("Mixed", &c), 0);
  EXPECT_EQ(c, 10u | 20u << 8 | 30u << 16);
  base.WriteString("Bad", "1 2");
  c = 99;
  EXPECT_EQ(base.ReadColor("Bad", &c), -1);
  EXPECT_EQ(c, 99u);

  // Integers: signed in both modes; -1 for a missing key, 0 for an empty one.
  base.WriteInt("Minus", -1);
  base.WriteString("Word", "-25abc");
  EXPECT_EQ(base.ReadInt("Minus"), -1);
  EXPECT_EQ(base.ReadInt("Word"), -25);
  EXPECT_EQ(base.ReadInt("Empty"), 0);
  EXPECT_EQ(base.ReadInt("Missing"), -1);

  uint32_t h = 0;
  base.WriteHex("Hex", 0xC13C);
  EXPECT_EQ(base.ReadHex("Hex", &h), 0);
  EXPECT_EQ(h, 0xC13Cu);
  int rect[4] = {1, -2, 3, 4}, back[4] = {};
  base.WriteRect("Rect%d", rect, 2);
  EXPECT_EQ(base.ReadRect("Rect2", back, -1), 0);
  EXPECT_EQ(back[1], -2);

  // A null value deletes the key, a null key the section.
  EXPECT_EQ(base.DeleteKey("Name"), 0);
  EXPECT_EQ(base.ReadString("Name", &text), -1);
  base.SetSection("Beta");
  base.WriteString("Kept", "1");
  base.SetSection("Alpha");
  EXPECT_EQ(base.DeleteSection(), 0);
  EXPECT_EQ(base.ReadString("On1", &text), -1);
  base.SetSection("Beta");
  EXPECT_EQ(base.ReadString("Kept", &text), 0);
}

TEST_P(ProfileModes, LongValuesAreCut) {
  base.WriteString("Long", std::string(3000, 'x'));
  std::string text;
  ASSERT_EQ(base.ReadString("Long", &text), 0);
  EXPECT_EQ(text.size(), kSetupValueMax - 1);
}

INSTANTIATE_TEST_SUITE_P(DirectAndImage, ProfileModes, ::testing::Values(1, 0));

TEST_F(SetupTest, ImageRules) {
  CProfileImage image;
  // A null value on a section that does not exist makes nothing.
  image.Write("S", "K", nullptr);
  EXPECT_TRUE(image.Empty());
  image.Write("S", "K", "12x");
  char buffer[8];
  EXPECT_EQ(image.ReadString("s", "k", "", buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "12x");
  EXPECT_EQ(image.ReadString(nullptr, "k", "d", buffer, sizeof buffer), 6u);
  EXPECT_STREQ(buffer, "");
  image.Write("S", "Long", "0123456789");
  EXPECT_EQ(image.ReadString("S", "Long", "", buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "0123456");
  EXPECT_EQ(image.ReadInt("S", "K", -1), 12);
  EXPECT_EQ(image.ReadInt("S", "None", -1), -1);
  ASSERT_EQ(image.Sections().size(), 1u);
  EXPECT_TRUE(image.Sections()[0]->Indexed());
  EXPECT_EQ(image.Sections()[0]->Entries()[1]->position, 1);
  image.Write("S", nullptr, nullptr);
  EXPECT_TRUE(image.Empty());
}

TEST_F(SetupTest, HashOfTheLowerCasedKey) {
  EXPECT_EQ(CProfileHashIndex::Hash("ab"), CProfileHashIndex::Hash("AB"));
  EXPECT_EQ(CProfileHashIndex::Hash("ab"), 97u * 33u + 98u);
  // Bytes above 0x7F count as negative.
  EXPECT_EQ(CProfileHashIndex::Hash("\xFF"), 0xFFFFFFFFu);
  // The platform's name hash, double-byte characters and all.
  for (const char* k : {"InputPort12Name", "Mixed Case Key", "\x82\xa0\x82\x41" "b", "\x81", "z\x9f", "\xe0\x5a\xfc"})
    EXPECT_EQ(CProfileHashIndex::Hash(k), kzsys::string_hash(k)) << k;
}

// A large section: every key found in any case, absent and removed keys
// missed, a key written again after its removal found again.
TEST_F(SetupTest, LargeSectionLookUps) {
  CProfileImage image;
  for (int i = 0; i < 9000; ++i) image.Write("S", ("Port" + std::to_string(i)).c_str(), std::to_string(i).c_str());
  for (int i = 0; i < 9000; i += 7) {
    const std::string* v = image.Find("S", "PORT" + std::to_string(i));
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(*v, std::to_string(i));
    EXPECT_EQ(image.Find("S", "Port" + std::to_string(i) + "x"), nullptr);
  }
  for (int i = 0; i < 9000; i += 2) image.Write("S", ("port" + std::to_string(i)).c_str(), nullptr);
  for (int i = 0; i < 9000; ++i) EXPECT_EQ(image.Find("S", "Port" + std::to_string(i)) != nullptr, i % 2 == 1) << i;
  image.Write("S", "Port10", "again");
  ASSERT_NE(image.Find("S", "port10"), nullptr);
  EXPECT_EQ(*image.Find("S", "port10"), "again");
  EXPECT_EQ(image.Sections()[0]->Entries().size(), 4501u);
}

TEST_F(SetupTest, AnEntryStaysFindableWhenItsBucketCannotBeMade) {
  CProfileImage image;
  image.Write("S", "First", "1");
  // Memory runs out as the new bucket's list is made.
  kztest::fail_next_allocation_of(CProfileHashIndex::kBlock * sizeof(CProfileHashIndex::Slot));
  image.Write("S", "Second", "2");
  EXPECT_FALSE(kztest::allocation_failure_pending());
  EXPECT_EQ(ErrorGetFirstCode(), 264);
  ErrorClear();
  const std::string* v = image.Find("S", "second");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, "2");
  ASSERT_NE(image.Find("S", "FIRST"), nullptr);
  image.Write("S", "Third", "3");
  EXPECT_NE(image.Find("S", "third"), nullptr);
}

TEST_F(SetupTest, AFailingWriteReports516WithThePath) {
  Probe base;
  CSetupBase::SetSetupFilePath(dir + "/missing-folder/x.sup");
  base.SetSection("S");
  EXPECT_EQ(base.WriteString("K", "v"), -1);
  ASSERT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), 516);
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, (dir + "/missing-folder/x.sup").c_str());
}

TEST_F(SetupTest, BatchReadsOnceAndWritesOnce) {
  writeText(sup, "[A]\r\nOne=1\r\nTwo=2\r\n\r\n[B]\r\nX=y\r\n");
  CSetupBase::SetSetupFilePath(sup);
  Probe base;
  base.BeginFileBatch();
  EXPECT_EQ(base.IsDirectMode(), 0);
  base.SetSection("a");
  EXPECT_EQ(base.ReadInt("TWO"), 2);
  base.WriteString("Three", "3");
  base.DeleteKey("One");
  EXPECT_EQ(base.EndFileBatch(1), 0);
  EXPECT_EQ(base.IsDirectMode(), 1);
  EXPECT_EQ(readText(sup), "[A]\r\nTwo=2\r\nThree=3\r\n\r\n[B]\r\nX=y\r\n");
}

// The one-pass reader against the INI class over texts made of the forms
// the class tells apart: case, blanks, comments, repeats, CR LF and LF,
// lines before the first section, empty sections.
TEST_F(SetupTest, BatchReaderReadsAsTheIniClass) {
  const char* parts[] = {"[A]", "[a]", " [ B ] ", "[C", "[]", "k=v", "K = w ", "k2=", "=x", ";c=1", " \tk3\t=\tv v\t",
                         "noequals", "x=1=2", "  ", "", "[\x82\xa0]", "\x82\xa0=\x82\xa1", "Key=Val;ue"};
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int lines = 1 + static_cast<int>(rng() % 14);
    for (int i = 0; i < lines; ++i) {
      text += parts[rng() % std::size(parts)];
      if (i + 1 < lines || rng() % 2) text += rng() % 3 ? "\r\n" : "\n";
    }
    writeText(sup, text);
    CProfileImage fast, ini;
    ASSERT_TRUE(fast.ReadText(text));
    ini.ReadIni(kzsettings::IniFile(sup));
    ASSERT_EQ(fast.StoreText(), ini.StoreText()) << text;
  }
  CProfileImage withNul;
  EXPECT_FALSE(withNul.ReadText(std::string("[A]\r\nk=\0v\r\n", 12)));
  EXPECT_TRUE(withNul.Empty());
}

// A rewritten batch reuses the entries its sections let go, and the file
// written is the one written before.
TEST_F(SetupTest, BatchRewritesReuseTheirEntries) {
  writeText(sup, "[A]\r\nOne=1\r\n[B]\r\nX=y\r\nZ=a rather long value of the key\r\n");
  CSetupBase::SetSetupFilePath(sup);
  Probe base;
  for (int i = 0; i < 3; ++i) {
    base.BeginFileBatch();
    base.SetSection("B");
    base.DeleteSection();
    base.WriteString("Z", "a rather long value of the key");
    base.WriteString("X", "y");
    base.SetSection("A");
    base.WriteString("Two", std::to_string(i));
    EXPECT_EQ(base.EndFileBatch(1), 0);
  }
  EXPECT_EQ(readText(sup), "[A]\r\nOne=1\r\nTwo=2\r\n\r\n[B]\r\nZ=a rather long value of the key\r\nX=y\r\n");
}

// The sections of an image as text, with every entry's position.
std::string dump(const CProfileImage& image) {
  std::string out;
  for (const CProfileSection* s : image.Sections()) {
    out += "[" + s->Name() + "]\n";
    for (const CProfileEntry* e : s->Entries())
      out += e->key + "=" + e->value + " @" + std::to_string(e->position) + "\n";
  }
  return out;
}

// A batch after a batch that wrote the file begins with the image that
// reading the file gives, whether the written image was kept or the file
// read again: images made of the forms the reader changes (blanks, "=",
// comment and section marks, a key or section twice, an empty section, a
// removed key) and of plain ones.
TEST_F(SetupTest, ABatchAfterAWriteBeginsWithWhatTheFileReads) {
  CSetupBase::SetSetupFilePath(sup);
  const char* sections[] = {"A", "a", "B", " C", "D]", ""};
  const char* keys[] = {"k", "K", "k2", " k", "k ", "x=y", ";c", "[s", "", "Key"};
  const char* values[] = {"v", "", " v", "v ", "v=w", "a\rb", "a\nb", "value of a key"};
  std::mt19937 rng(5);
  // Mostly the plain forms (the first ones of a list), now and then another.
  auto pick = [&rng](const auto& forms, size_t plain) {
    return rng() % 10 ? forms[rng() % plain] : forms[plain + rng() % (std::size(forms) - plain)];
  };
  int asIs = 0;  // rounds whose written image reads back as it is (and is kept)
  for (int round = 0; round < 400; ++round) {
    writeText(sup, "");
    Probe base;
    base.BeginFileBatch();
    const int writes = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < writes; ++i) {
      base.SetSection(pick(sections, 3));
      const char* key = pick(keys, 3);
      const char* value = pick(values, 2);
      switch (rng() % 6) {
        case 0: base.WriteNewString(key, value); break;  // may repeat a key
        case 1: base.DeleteKey(key); break;
        default: base.WriteString(key, value); break;
      }
    }
    asIs += base.Image().ReadsBackAsIs() ? 1 : 0;
    ASSERT_EQ(base.EndFileBatch(1), 0);
    CProfileImage read;
    ASSERT_TRUE(read.ReadText(readText(sup)));
    base.BeginFileBatch();
    ASSERT_EQ(dump(base.Image()), dump(read)) << readText(sup);
    base.EndFileBatch(0);
  }
  EXPECT_GT(asIs, 100);
  EXPECT_LT(asIs, 300);
  // Two sections of one name (only a reader makes them) do not read back.
  CProfileImage twice;
  twice.AddSection("S")->Append("k", "1");
  EXPECT_TRUE(twice.ReadsBackAsIs());
  twice.AddSection("s")->Append("k", "2");
  EXPECT_FALSE(twice.ReadsBackAsIs());
}

// A file changed after the batch that wrote it is read again.
TEST_F(SetupTest, AFileChangedAfterABatchWriteIsReadAgain) {
  CSetupBase::SetSetupFilePath(sup);
  Probe base;
  base.BeginFileBatch();
  base.SetSection("A");
  base.WriteString("K", "1");
  ASSERT_EQ(base.EndFileBatch(1), 0);
  writeText(sup, "[A]\r\nK=22\r\n");
  base.BeginFileBatch();
  base.SetSection("A");
  EXPECT_EQ(base.ReadInt("K"), 22);
  base.WriteString("K", "3");
  ASSERT_EQ(base.EndFileBatch(1), 0);
  base.SetDirectMode(1);
  ASSERT_EQ(base.WriteString("K", "44"), 0);  // through the INI class
  base.BeginFileBatch();
  base.SetSection("A");
  EXPECT_EQ(base.ReadInt("K"), 44);
  base.EndFileBatch(0);
  EXPECT_TRUE(base.Image().Empty());
  CSetupBase::SetSetupFilePath(dir + "/other.sup");
  writeText(dir + "/other.sup", "[A]\r\nK=5\r\n");
  base.BeginFileBatch();
  base.SetSection("A");
  EXPECT_EQ(base.ReadInt("K"), 5);  // another file
  base.EndFileBatch(0);
}

TEST_F(SetupTest, RegistrySectionsUnderDebugger) {
  Probe base;
  EXPECT_EQ(base.RegWriteInt("Mode\\Cmn", "X", 5), 0);  // without a profile nothing happens
  EXPECT_EQ(base.RegReadInt("Mode\\Cmn", "X"), 0);
}

}  // namespace
