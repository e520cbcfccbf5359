#include "kzprj/message.h"

#include <gtest/gtest.h>

#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/prjfile.h"
#include "kzprj/workspace.h"
#include "test_util.h"

namespace kzprj {
namespace {

using test::RecordingUi;

TEST(MessageBox, IconsHelpAndOutput) {
  RecordingUi ui;
  struct Case {
    uint32_t id;
    const char* before;
    int style, shown_style, help;
    const char* code;
  };
  const Case cases[] = {
      {8013, "", 0, 0x30, 8013, "E4002W"},
      {8007, "", 4, 0x34, 8007, ""},  // an E0 confirmation takes the exclamation icon
      {8318, "", 0, 0x40, 0, "I0209W"},
      {8318, "", 0x10, 0x10, 0, "I0209W"},
      {8013, "", 0x30, 0x30, 8013, "E4002W"},
      {8013, "", 0x41, 0x41, 8013, "E4002W"},
      {8046, "F9999W: ", 1, 0x11, 8046, "F9999W"},  // a text before decides the icon
      {8013, "i0", 0, 0x40, 8013, "i0E400"},
      {0, "W1 text", 0, 0x40, 0, "W1 tex"},
      {0, "plain", 0, 0x30, 0, "plain"},
      {9999, "", 0, 0x30, 0, ""},
  };
  for (const auto& c : cases) {
    ui.boxes.clear();
    ManMessageBox(c.id, c.before, "", 0, c.style);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].style, c.shown_style) << c.id << " " << c.before;
    EXPECT_EQ(ui.boxes[0].help, c.help) << c.id;
    if (*c.code) {
      EXPECT_EQ(ui.boxes[0].text.substr(0, 6), c.code) << c.id;
    }
  }
  EXPECT_EQ(ui.boxes[0].text, "");  // 9999 has no text
  ui.answers = {kIdNo};
  EXPECT_EQ(ManMessageBox(8007, "", "", 0, kMbYesNo), kIdNo);
  // Output mode: a line and 0, no box.
  ui.boxes.clear();
  EXPECT_EQ(ManMessageBox(8054, "", ": C:\\a.c", 1, 0), 0);
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_EQ(ui.lines.size(), 1u);
  EXPECT_EQ(ui.lines[0], MessageText(8054) + ": C:\\a.c\r\n");
  EXPECT_EQ(MessageText(8013), test::sjis("E4002W: ﾒﾓﾘ不足です。"));
  EXPECT_EQ(MessageText(8046), test::sjis("E4127W: このﾃﾞｨﾚｸﾄﾘにｱｸｾｽできません。\r"));
}

TEST(MessageBox, OptionModelMessagesComeThrough) {
  RecordingUi ui;
  test::ScopedModelHost host;
  kzopt::host().message_box(8042, "", "C:\\x\\", false, 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, MessageText(8042) + "C:\\x\\");
  EXPECT_EQ(ui.boxes[0].help, 8042);
  EXPECT_EQ(ui.boxes[0].style, 0x30);
}

// The CPU information file's three messages are held as the table gives
// them, without a line break at their end: the unusable file's path is
// shown on the line after the text, never run into it.
TEST(MessageBox, AnUnusableCpuInformationFileIsNamedOnItsOwnLine) {
  struct Text {
    uint32_t id;
    const char* text;
  };
  const Text texts[] = {
      {8023, "E4020W: CPU情報ﾌｧｲﾙのﾊﾞｰｼﾞｮﾝが古いです。"},
      {8024, "E4021W: CPU情報ﾌｧｲﾙに記述されているﾁｯﾌﾟ種別は対象ではありません。"},
      {8051, "E4132W: ﾌｧｲﾙを読み込めません。"},
  };
  for (const auto& t : texts) EXPECT_EQ(MessageText(t.id), test::sjis(t.text)) << t.id;
  RecordingUi ui;
  test::TempDir d;
  const std::string missing = d.file("none.csv");
  EXPECT_EQ(CheckCsvFile(missing, 0), 0);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(CheckCsvFile(missing, 1), 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, test::sjis("E4132W: ﾌｧｲﾙを読み込めません。") + "\r" + missing);
  test::write(missing, "604,14\n");
  EXPECT_EQ(CheckCsvFile(missing, 1), 1);
  EXPECT_EQ(ui.boxes.size(), 1u);
}

// A path after a message's text is shown as a Linux path (a stored one in
// its native form, a drive that is not mapped as it is), on a line of its
// own when the text does not end with a line break.
TEST(MessageBox, PathsAfterTheTextAreLinuxPathsOnTheirOwnLine) {
  struct Case {
    uint32_t id;
    const char* path;
    const char* after;
  };
  const Case cases[] = {
      {8080, "\\tmp\\w\\w.wsp", "\r/tmp/w/w.wsp"},    // E4216W, no break of its own
      {8052, "\\tmp\\w\\x.dat", "\r/tmp/w/x.dat"},    // E4133W
      {8326, "/tmp/w/w.wsp", "\r/tmp/w/w.wsp"},         // I0217W, a native path
      {8057, "\\tmp\\w\\x.prj", "/tmp/w/x.prj"},       // E4138W ends with its break
      {8104, "\\tmp\\w\\a.c", "/tmp/w/a.c"},           // E4240W
      {8080, "Q:\\made\\w.wsp", "\rQ:\\made\\w.wsp"},  // a drive that is not mapped
  };
  for (const auto& c : cases) EXPECT_EQ(MessagePathAfter(c.id, c.path), c.after) << c.id << " " << c.path;
  // An id without a text of the model's takes its caller's.
  EXPECT_EQ(MessagePathAfter(9999, "\\tmp\\a", "T:\r"), "/tmp/a");
  EXPECT_EQ(MessagePathAfter(9999, "\\tmp\\a", "T:"), "\r/tmp/a");
}

// The model's own boxes: an existing workspace named on the line after
// I0217W as the person's path, never in the stored form.
TEST(MessageBox, AnExistingWorkspaceIsNamedAsALinuxPath) {
  RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir d;
  test::write(d.file("w.wsp"), "");
  CPrjModel model;
  EXPECT_FALSE(model.CreateWorkspace(d.native(), "w"));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, MessageText(8326) + "\r" + d.file("w.wsp"));
}

TEST(PathUtilities, SplitChangeReplace) {
  const std::string p = "C:\\prj\\src\\main.c";
  EXPECT_EQ(kzopt::SplitPathParts(p, 1), "C:");
  EXPECT_EQ(kzopt::SplitPathParts(p, 2), "\\prj\\src\\");
  EXPECT_EQ(kzopt::SplitPathParts(p, 12), "main.c");
  EXPECT_EQ(kzopt::ChangeFileExtension(p, ".obj"), "C:\\prj\\src\\main.obj");
  EXPECT_EQ(ReplaceFileName(p, "start"), "C:\\prj\\src\\start.c");
  EXPECT_EQ(ReplaceFileName("noext", "n"), "n");
}

// A tool root installed in a folder whose name holds a character that the
// stored (CP932) paths cannot hold: it is named once, as a person reads it
// (not as the mangled path of every file looked for below it); a root
// they can hold is taken without a word.
TEST(MessageBox, AToolRootThatPathsCannotHoldIsNamedOnce) {
  // The IDE's host names the tool root in KVTOOL of the tool environment too.
  struct RootHost : ModelHost {
    std::string root, kvtool;
    std::string tool_root() override { return root; }
    std::string env_value(const std::string&) override { return kvtool; }
  } h;
  RecordingUi ui;
  kzopt::Host* previous = kzopt::set_host(&h);
  h.root = "/opt/tool r\xC3\xB6ot/";
  ToolRootText();
  h.kvtool = h.root;
  ToolRootText();
  ASSERT_EQ(ui.codes(), std::vector<std::string>{"E4244W"});
  EXPECT_NE(ui.boxes[0].text.find("/opt/tool r<U+00F6>ot/"), std::string::npos) << ui.boxes[0].text;
  ui.boxes.clear();
  // No file below it is reported on its own, whichever form names it; one
  // elsewhere still is.
  EXPECT_EQ(CheckCsvFile(ToolRootText() + "Lib\\604\\604.csv", 1), 0);
  EXPECT_EQ(CheckCsvFile("/opt/tool r\xC3\xB6ot/lib/604/604.csv", 1), 0);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  EXPECT_FALSE(InRefusedToolRoot("/opt/tool root/x.csv"));
  EXPECT_EQ(CheckCsvFile("\\nowhere\\604.csv", 1), 0);
  EXPECT_EQ(ui.codes(), std::vector<std::string>{"E4132W"});
  ui.boxes.clear();
  h.kvtool.clear();
  h.root = "/opt/\xE3\x83\x84\xE3\x83\xBC\xE3\x83\xAB root/";  // ツール
  EXPECT_EQ(ToolRootText(), "\\opt\\" + test::sjis("ツール") + " root\\");
  EXPECT_TRUE(ui.boxes.empty());
  kzopt::set_host(previous);
}

}  // namespace
}  // namespace kzprj
