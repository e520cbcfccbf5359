/*
 * Checks behaviour that the option classes share: the answers of a plain CTolOpt, the writing of
 * option files, the size check on caller buffers, the include list and the host's environment
 * lookup. The file tests work in a temporary directory and pass Windows-style paths to the code
 * while they inspect the same files through native ones. FakeHost records the message boxes and
 * supplies their answers, so a failed write can be followed without a user.
 */
#include "kzopt/toolopt.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fake_host.h"
#include "kzopt/cpl.h"
#include "kzopt/host.h"
#include "kzsys/drives.h"
#include "test_util.h"

namespace kzopt {
namespace {

TEST(ToolOptionBase, BaseObjectAnswersTheDefaults) {
  CTolOpt o;
  char buf[16] = "x";
  std::string cmd, add, t = "a", e = "b";
  EXPECT_EQ(o.GetToolIndex(), -1);
  EXPECT_EQ(o.GetIncludeCount(), -1);
  EXPECT_EQ(o.SetItem(0, 0, 0, 0), 0);
  // Zero means that nothing was produced, yet the buffer is still emptied, so a caller never reads
  // the old "x".
  EXPECT_EQ(o.GetCommandLine("s", "o", "c", buf, "", 16), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(o.BuildCommandLine("s", "o", "c", cmd, add), 0);
  EXPECT_EQ(o.GetDependencyCommandLine("s", "o", "x", "c", buf, 16), 0);
  EXPECT_EQ(o.GetOutputFileTemplate(buf, 16, 2, 1), 0);
  EXPECT_EQ(o.GetListFileTemplate(buf, 16, 0), 0);
  EXPECT_EQ(o.GetTpiFileTemplate(buf, 16), 0);
  EXPECT_EQ(o.GetInfoFileTemplate(buf, 16), 0);
  EXPECT_EQ(o.GetOptionValue(0, cmd), 0);
  EXPECT_EQ(o.ParseOptionText("-g"), 0);
  EXPECT_EQ(o.LoadOptionText(t, e, 1, 1, nullptr), 1);
  EXPECT_EQ(o.GetOptionText(0, 0, 0), "");
  EXPECT_EQ(o.GetDependencyOptionText(), "");
  EXPECT_EQ(o.BuildDependencyOptionText(), "");
  EXPECT_EQ(o.GetExtraOptions(), "");
  EXPECT_EQ(o.GetItemName(0), "");
  EXPECT_EQ(o.GetIncludeAt(0), "");
}

TEST(ToolOptionBase, WriteOptionFileRetriesAndCancels) {
  FakeHost h;
  test::TempDir t;
  CTolOpt o;
  const std::string win = t.win() + "a.opp";
  EXPECT_EQ(o.WriteOptionFile(win, ""), 1);
  EXPECT_TRUE(test::exists(t.file("a.opp")));
  EXPECT_EQ(test::read(t.file("a.opp")), "");
  EXPECT_EQ(o.WriteOptionFile(win, "-g\r\n"), 1);
  EXPECT_EQ(test::read(t.file("a.opp")), "-g\r\n");

  ::chmod(t.file("a.opp").c_str(), 0444);
  h.answers = {kIdRetry};
  // The file becomes writable while the box is open. The text is still the old one afterwards,
  // which shows that WriteOptionFile does not write again by itself: it returns kIdRetry and the
  // caller has to repeat the call.
  h.on_box = [&](const FakeHost::Box&) { ::chmod(t.file("a.opp").c_str(), 0644); };
  int r = o.WriteOptionFile(win, "-V\r\n");
  EXPECT_EQ(r, kIdRetry);
  EXPECT_EQ(h.codes(), std::vector<std::string>{"E4100W"});
  EXPECT_EQ(h.boxes[0].style, kMbRetryCancel);
  EXPECT_EQ(test::read(t.file("a.opp")), "-g\r\n");  // refused, not replaced
  r = o.WriteOptionFile(win, "-V\r\n");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(test::read(t.file("a.opp")), "-V\r\n");

  ::chmod(t.file("a.opp").c_str(), 0444);
  h.on_box = nullptr;
  // The one queued answer is used up, so the box now yields kIdCancel, and that answer is the
  // return value. The old text must survive.
  EXPECT_EQ(o.WriteOptionFile(win, "-x\r\n"), kIdCancel);
  EXPECT_EQ(test::read(t.file("a.opp")), "-V\r\n");
  // A missing directory is reported under a different code than a read-only file, E4122W and not
  // E4100W.
  EXPECT_EQ(o.WriteOptionFile(t.win() + "nodir\\a.opp", "x"), kIdCancel);
  EXPECT_EQ(h.codes().back(), "E4122W");
}

// A rewritten option file keeps the mode of the one it replaces; a text far
// beyond any stream buffer arrives whole.
TEST(ToolOptionBase, WriteOptionFileKeepsModeAndWholeText) {
  FakeHost h;
  test::TempDir t;
  CTolOpt o;
  const std::string win = t.win() + "m.opp";
  ASSERT_EQ(o.WriteOptionFile(win, "-g\r\n"), 1);
  ::chmod(t.file("m.opp").c_str(), 0640);
  std::string big;
  for (int i = 0; big.size() < 300000; ++i) big += "-D NAME" + std::to_string(i) + "\r\n";
  ASSERT_EQ(o.WriteOptionFile(win, big), 1);
  EXPECT_EQ(test::read(t.file("m.opp")), big);
  struct stat st;
  ASSERT_EQ(::stat(t.file("m.opp").c_str(), &st), 0);
  // The mask drops the file type bits of st_mode, leaving the permissions to compare.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(h.boxes.empty());
}

TEST(ToolOptionBase, ResultOfExactlyTheBufferSizeIsRefused) {
  CTolOptCpl o;
  const std::string tpl = "%(OPTPATH)\\%(OUTNAME).tpi";
  std::vector<char> buf(64, 'x');
  // The template has 25 characters and needs a 26th place for the terminating zero. A size of 25
  // is therefore refused with an emptied buffer, and 26 is the smallest that works.
  EXPECT_EQ(o.GetTpiFileTemplate(buf.data(), static_cast<int>(tpl.size())), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(o.GetTpiFileTemplate(buf.data(), static_cast<int>(tpl.size()) + 1), 1);
  EXPECT_EQ(std::string(buf.data()), tpl);
  EXPECT_EQ(o.GetTpiFileTemplate(nullptr, 64), 0);
  FakeHost h;
  char line[512];
  ASSERT_EQ(o.GetCommandLine("a.c", "a.opp", "", line, "", 512), 1);
  const int len = static_cast<int>(std::string(line).size());
  EXPECT_EQ(o.GetCommandLine("a.c", "a.opp", "", line, "", len), 0);
  EXPECT_EQ(line[0], '\0');
  EXPECT_EQ(o.GetCommandLine("a.c", "a.opp", "", line, "", len + 1), 1);
}

TEST(ToolOptionBase, IncludeListOperations) {
  IncludeList l;
  l.set_list({"\"C:\\a\"", "b", "\""});
  EXPECT_EQ(l.items(), (std::vector<std::string>{"C:\\a", "b", "\""}));
  // Index -1 appends, but an entry equal to an existing one apart from case adds nothing. The list
  // goes from 3 entries to 4, through "d" alone.
  l.set_at(-1, "c:\\A");
  l.set_at(-1, "d");
  EXPECT_EQ(l.count(), 4);
  // An insert index past the end appends, while a removal past the end does nothing. After both
  // inserts the list is f, C:\a, b, ", d, e, so remove_at(1) takes out C:\a.
  l.insert_at(9, "e");
  l.insert_at(0, "f");
  l.remove_at(9);
  l.remove_at(1);
  EXPECT_EQ(l.items(), (std::vector<std::string>{"f", "b", "\"", "d", "e"}));
  EXPECT_EQ(l.at(7), "");
}

}  // namespace
}  // namespace kzopt

namespace kzopt {
namespace {

// The host's environment values follow changes of the variable although
// their conversion is kept.
TEST(ToolOptionBase, HostEnvironmentValuesFollowChanges) {
  // This test needs the real Host, since it is the real environment lookup that is being checked.
  Host real;
  ::setenv("KZ_OPT_TEST_VAR", "/tmp/one", 1);
  EXPECT_EQ(real.env_value("KZ_OPT_TEST_VAR"), kzsys::from_native("/tmp/one"));
  ::setenv("KZ_OPT_TEST_VAR", "/tmp/two", 1);
  EXPECT_EQ(real.env_value("KZ_OPT_TEST_VAR"), kzsys::from_native("/tmp/two"));
  ::unsetenv("KZ_OPT_TEST_VAR");
  EXPECT_EQ(real.env_value("KZ_OPT_TEST_VAR"), "");
}

}  // namespace
}  // namespace kzopt
