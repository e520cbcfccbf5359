// The snapshot data file: header rules, sections, saving with its backup,
// slot operations, GUID lists and the window list.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "fixtures.h"
#include "kztest/kill_at.h"
#include "kztest/small_disk.h"
#include "kzsys/files.h"
#include "kzversions/snapshot.h"
#include "kzversions/toolset.h"

namespace {

using namespace kzver;
using vmtest::Scratch;

// The result of read_file is dropped, so a caller cannot tell a failed read from a file's text.
// The checks therefore look for content that has to be there.
std::string read(const std::string& path) {
  std::string s;
  kzsys::read_file(path, s);
  return s;
}

TEST(Snapshot, HeaderRules) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  // The first two rows show that #CID is needed and the version and slot count are not: without
  // them the load gives 0.0.0 and 0. A version must have three parts and a first number that is
  // accepted, so "1.0" and "10.0.0" both fail. "#MAXID=20" alone fails for want of #CID but still
  // leaves 20 in file_slot_count(). "#CID=250" loads, yet lies beyond the store's 200 slots, so
  // the current slot becomes 0.
  struct Case {
    std::string text;
    int result, current, file_slots;
    std::vector<int> version;
  } cases[] = {{"#CID=5\n", 0, 5, 0, {0, 0, 0}},
               {"#FILEVERSION=1.2.3\n#MAXID=200\n#CID=7\n", 0, 7, 200, {1, 2, 3}},
               {"#FILEVERSION=10.0.0\n#CID=7\n", -1, 0, 0, {0, 0, 0}},
               {"#FILEVERSION=1.0\n#CID=7\n", -1, 0, 0, {0, 0, 0}},
               {"#MAXID=20\n", -1, 0, 20, {0, 0, 0}},
               {"#CID=250\n", 0, 0, 0, {0, 0, 0}},
               {"", -1, 0, 0, {0, 0, 0}}};
  for (const Case& c : cases) {
    // The same section follows each header, so slot 3's folder tells whether the load went past
    // the header.
    vmtest::write_text(s / "v.rgd", c.text + "##ID=3\n###FOLDER=/x\n");
    SnapshotStore st(reg);
    // A value from before the load: a current slot of 0 afterwards was set by the load and is not
    // just the store's first state.
    st.set_current(9);
    EXPECT_EQ(st.LoadSnapshotFile(s / "v.rgd"), c.result) << c.text;
    EXPECT_EQ(st.current(), c.current) << c.text;
    EXPECT_EQ(st.file_slot_count(), c.file_slots) << c.text;
    EXPECT_EQ(std::vector<int>(st.file_version(), st.file_version() + 3), c.version) << c.text;
    // A bad header reads no slot.
    EXPECT_EQ(st.slot(3).folder, c.result == 0 ? "/x" : "") << c.text;
  }
  SnapshotStore st(reg);
  EXPECT_EQ(st.LoadSnapshotFile(s / "missing.rgd"), -1);
  // The path is kept although the load failed. The saving tests rely on this: they load a path
  // that does not exist yet only to tell the store where to save.
  EXPECT_EQ(st.data_file(), s / "missing.rgd");
}

TEST(Snapshot, SectionsLoadUntilOneIsOutOfRange) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  // 300 is outside slots 0 to 199 and ends the reading, so slot 140 stays empty although its own
  // number is valid and its section is well formed. That leaves 80 and 120 as the two used slots.
  // The lines "ignored", before the first section, and "other", without a known prefix, are
  // skipped without failing the load.
  vmtest::write_text(s / "v.rgd",
                     "#CID=80\nignored\n##ID=80\n###FOLDER=/opt/v5\n###COMMENT=[V05L05R01]|second\n###GUID=\n"
                     "HKCU\\KVTOOL = S /opt/v5\nHKCU\\[Software\\Korvane\\Veltrix\\50\\Veltrix604\\INSTALL]\n"
                     "HKLM\\A = D 1\n\n###INST=AB-12\nINST\\DisplayName = S x\nother\n"
                     "##ID=120\n###FOLDER=/opt/v6\n##ID=300\n##ID=140\n###FOLDER=/opt/kzv\n");
  SnapshotStore st(reg);
  ASSERT_EQ(st.LoadSnapshotFile(s / "v.rgd"), 0);
  // A reference into the store, not a copy: the comparisons at the end of the test read the slot
  // as it stands after the save.
  const Slot& a = st.slot(80);
  EXPECT_EQ(a.folder, "/opt/v5");
  EXPECT_EQ(a.comment, "[V05L05R01]|second");
  EXPECT_EQ(a.guids, "");
  EXPECT_EQ(a.hkcu, (std::vector<std::string>{"HKCU\\KVTOOL = S /opt/v5\n",
                                              "HKCU\\[Software\\Korvane\\Veltrix\\50\\Veltrix604\\INSTALL]\n"}));
  EXPECT_EQ(a.hklm.size(), 1u);
  // The ###INST= line is kept as an element of its own in front of its values, so one list can
  // tell which entry the values belong to.
  EXPECT_EQ(a.inst, (std::vector<std::string>{"###INST=AB-12\n", "INST\\DisplayName = S x\n"}));
  EXPECT_EQ(st.slot(120).folder, "/opt/v6");
  EXPECT_EQ(st.slot(140).folder, "");
  EXPECT_EQ(st.CountUsedSlots(), 2);
  // Saved, every slot has a section; loaded again, the same store.
  ASSERT_EQ(st.SaveSnapshotFile(), 0);
  const std::string saved = read(s / "v.rgd");
  // rfind with position 0 can match only at the start, so 0 means the text begins with this
  // header. The file read had no version and no #MAXID; the save writes 0.0.0 and the store's own
  // 200.
  EXPECT_EQ(saved.rfind("#FILEVERSION=0.0.0\n#MAXID=200\n#CID=80\n##ID=0\n###FOLDER=\n###COMMENT=\n###GUID=\n", 0), 0u);
  size_t sections = 0;
  // Only a "##ID=" right after a line break counts as a section. Reading saved[at - 1] needs a
  // header in front of the first section, as a saved file has. The ++at steps past each hit, or
  // find would return the same one forever.
  for (size_t at = 0; (at = saved.find("##ID=", at)) != std::string::npos; ++at) sections += saved[at - 1] == '\n';
  EXPECT_EQ(sections, 200u);
  SnapshotStore again(reg);
  ASSERT_EQ(again.LoadSnapshotFile(s / "v.rgd"), 0);
  EXPECT_EQ(again.slot(80).hkcu, a.hkcu);
  EXPECT_EQ(again.slot(80).inst, a.inst);
  EXPECT_EQ(again.slot(80).comment, a.comment);
}

TEST(Snapshot, SavingKeepsOneBackupOfThePreviousFile) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  // The backup's name replaces the extension, or adds one where the file has none. In
  // "dir.x/noext" the dot belongs to the folder and must not be taken for the start of an
  // extension.
  struct Case {
    const char* file;
    const char* backup;
  } cases[] = {{"data.rgd", "data.bak"}, {"noext", "noext.bak"}, {"dir.x/noext", "dir.x/noext.bak"}};
  for (const Case& c : cases) {
    // A save does not make missing folders, as the end of this test shows, so the parent has to be
    // there first.
    vmtest::fs::create_directories(vmtest::fs::path(s / c.file).parent_path());
    SnapshotStore st(reg);
    st.LoadSnapshotFile(s / c.file);
    st.set_current(1);
    ASSERT_EQ(st.SaveSnapshotFile(), 0) << c.file;
    EXPECT_FALSE(vmtest::fs::exists(s / c.backup)) << c.file;
    // The second save puts #CID=1 into the backup and the third replaces that with #CID=2, so the
    // backup is one save behind the file.
    st.set_current(2);
    ASSERT_EQ(st.SaveSnapshotFile(), 0);
    st.set_current(3);
    ASSERT_EQ(st.SaveSnapshotFile(), 0);
    EXPECT_NE(read(s / c.backup).find("#CID=2\n"), std::string::npos) << c.file;
    EXPECT_NE(read(s / c.file).find("#CID=3\n"), std::string::npos) << c.file;
  }
  size_t files = 0;
  // The iterator does not go into subfolders: the two are data.bak and noext.bak, and
  // dir.x/noext.bak is not counted.
  for (const auto& e : vmtest::fs::directory_iterator(s.dir)) files += e.path().extension() == ".bak";
  EXPECT_EQ(files, 2u);
  // A file that cannot be written: the message, -1, and the old file stays.
  std::vector<std::string> boxes;
  const auto old = host().message;
  // host() is shared by the tests of this program and the lambda refers to the local list, so the
  // former handler must be back before the test returns.
  host().message = [&](const std::string& t) { boxes.push_back(t); };
  SnapshotStore st(reg);
  st.LoadSnapshotFile(s / "no/such/folder/x.rgd");
  EXPECT_EQ(st.SaveSnapshotFile(), -1);
  host().message = old;
  EXPECT_EQ(boxes, (std::vector<std::string>{"File Open error(" + (s / "no/such/folder/x.rgd") + ")"}));
}

// Texts with line breaks keep the file's structure: a comment keeps them
// as "|", a folder or GUID list ends at its first.
TEST(Snapshot, LineBreaksNeverBreakTheFile) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  SnapshotStore st(reg);
  st.LoadSnapshotFile(s / "v.rgd");
  // "\r\n" is one break and gives one "|", not two.
  st.slot(3).comment = "first\r\nsecond\nthird";
  // Written as it stands, this folder would open a section for slot 9. The checks on slot 9 and on
  // the number of used slots would show it.
  st.slot(3).folder = "/opt/a\n##ID=9";
  st.slot(3).guids = "AB\r";
  ASSERT_EQ(st.SaveSnapshotFile(), 0);
  SnapshotStore back(reg);
  ASSERT_EQ(back.LoadSnapshotFile(s / "v.rgd"), 0);
  EXPECT_EQ(back.slot(3).comment, "first|second|third");
  EXPECT_EQ(back.slot(3).folder, "/opt/a");
  EXPECT_EQ(back.slot(3).guids, "AB");
  EXPECT_EQ(back.slot(9).folder, "");
  EXPECT_EQ(back.CountUsedSlots(), 1);
}

TEST(Snapshot, SlotsFoldersAndGuids) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  SnapshotStore st(reg);
  st.slot(4).folder = "D:\\X|c:\\tools";
  st.slot(4).hkcu = {"HKCU\\a = S b\n"};
  // A slot's folder text can hold several folders joined by "|", and each is compared whole,
  // without regard to case or a trailing backslash. So "C:\\Tool" does not match "c:\\tools", and
  // an empty folder matches nothing.
  struct Case {
    const char* folder;
    int registered;
  } cases[] = {{"C:\\Tools\\", 1}, {"c:\\TOOLS", 1}, {"d:\\x\\", 1}, {"C:\\Tool", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(st.IsFolderRegistered(c.folder), c.registered) << c.folder;
  EXPECT_EQ(st.CopySlot(4, 5), 0);
  EXPECT_EQ(st.slot(5).hkcu, st.slot(4).hkcu);
  // Unlike a copy, a move leaves its source slot empty.
  EXPECT_EQ(st.MoveSlot(5, 6), 0);
  EXPECT_EQ(st.slot(5).folder, "");
  EXPECT_EQ(st.slot(6).folder, "D:\\X|c:\\tools");
  // 200 is the first number past the last slot, 199.
  EXPECT_EQ(st.CopySlot(4, 200), -1);
  EXPECT_EQ(st.ClearSlot(-1), -1);
  // RemoveCurrentGuid takes no slot number and works on the current slot, so slot 6 has to be
  // current before the removals below.
  st.set_current(6);
  st.slot(6).comment = "title";
  st.AddSlotGuid(6, "AB-1");
  st.AddSlotGuid(6, "cd-2");
  // A GUID already listed in another case is not added again, and the first spelling stays.
  st.AddSlotGuid(6, "ab-1");
  EXPECT_EQ(st.slot(6).guids, "AB-1;cd-2");
  st.RemoveCurrentGuid("CD-2");
  EXPECT_EQ(st.slot(6).guids, "AB-1");
  EXPECT_EQ(st.slot(6).folder, "D:\\X|c:\\tools");
  // The last GUID takes folder and comment with it.
  st.RemoveCurrentGuid("ab-1");
  EXPECT_EQ(st.slot(6).guids, "");
  EXPECT_EQ(st.slot(6).folder, "");
  EXPECT_EQ(st.slot(6).comment, "");
}

TEST(Snapshot, WindowList) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  // A line is split at its "[": the title stands before it, the class after it without its last
  // character. "VeltrixDesk]" gives "VeltrixDesk" and "Ed" gives "E". A line without "[" has an
  // empty class, and the blank line adds no pair.
  vmtest::write_text(s / "v.apn", "KZ Family\n\n[VeltrixDesk]\nEditor[Ed\n");
  SnapshotStore st(reg);
  EXPECT_EQ(st.LoadWindowList(s / "missing.apn"), -1);
  EXPECT_TRUE(st.window_list().empty());
  ASSERT_EQ(st.LoadWindowList(s / "v.apn"), 0);
  EXPECT_EQ(st.window_list(), (std::vector<std::pair<std::string, std::string>>{
                                  {"KZ Family", ""}, {"", "VeltrixDesk"}, {"Editor", "E"}}));
}

}  // namespace

namespace {

using namespace kzver;
using vmtest::Scratch;

// The messages vermgr shows, while a test runs.
struct Boxes {
  Boxes() : old(host().message) {
    // The handler holds this object's address, so the object must stay where it is while the
    // handler is installed.
    host().message = [this](const std::string& t) { texts.push_back(t); };
  }
  // Runs as well when a failed ASSERT leaves the test early, so the next test does not call a
  // handler whose object is gone.
  ~Boxes() { host().message = old; }
  std::vector<std::string> texts;
  std::function<void(const std::string&)> old;
};

// Names in a folder but the filler of a small disk.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> n;
  // "reg" is the registry folder that tests keep in the same scratch folder as their data file.
  for (const auto& e : vmtest::fs::directory_iterator(dir))
    if (e.path().filename() != ".filler" && e.path().filename() != "reg") n.push_back(e.path().filename().string());
  // A directory is iterated in no fixed order, and the callers compare whole lists.
  std::sort(n.begin(), n.end());
  return n;
}

// A save onto a full disk (a small tmpfs) names the file, keeps it whole
// and leaves no temporary; two programs that read one file: the second
// save is refused over the first one's.
TEST(Snapshot, AFullDiskOrAnotherProgramsSaveKeepsTheFile) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  const std::string disk = s / "disk";
  vmtest::fs::create_directories(disk);
  {
    kztest::SmallDisk small;
    // The skip leaves the whole test, so the part with two programs does not run either.
    if (!small.mount(disk, 64 * 1024)) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    const std::string file = disk + "/data.rgd";
    SnapshotStore st(reg);
    st.LoadSnapshotFile(file);
    st.set_current(1);
    ASSERT_EQ(st.SaveSnapshotFile(), 0);
    const std::string before = read(file);
    ASSERT_TRUE(small.fill(0));
    // 200 comments of 200 characters are 40,000 bytes: too much for the filled disk, but within
    // its 65,536 once the filler is gone.
    for (int i = 0; i < 200; ++i) st.slot(i).comment = std::string(200, 'c');
    Boxes boxes;
    EXPECT_EQ(st.SaveSnapshotFile(), -1);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"File Open error(" + file + ")"});
    EXPECT_EQ(read(file), before);
    // The backup is the old file by a second name.
    EXPECT_EQ(names_in(disk), (std::vector<std::string>{"data.bak", "data.rgd"}));
    small.empty();
    // The same store saves without loading again: the failed save neither lost its slots nor made
    // the file count as changed by another program.
    EXPECT_EQ(st.SaveSnapshotFile(), 0);
    EXPECT_NE(read(file).find(std::string(200, 'c')), std::string::npos);
  }
  const std::string file = s / "two.rgd";
  SnapshotStore first(reg), none(reg);
  first.LoadSnapshotFile(file);
  none.LoadSnapshotFile(file);
  ASSERT_EQ(first.SaveSnapshotFile(), 0);
  SnapshotStore second(reg);
  EXPECT_EQ(second.LoadSnapshotFile(file), 0);
  first.set_current(7);
  second.set_current(9);
  // The store's own save above does not count as a change by another program, so it may save again
  // without a load.
  ASSERT_EQ(first.SaveSnapshotFile(), 0);
  Boxes boxes;
  EXPECT_EQ(second.SaveSnapshotFile(), -1);
  EXPECT_EQ(none.SaveSnapshotFile(), -1);  // read when there was no file yet
  EXPECT_EQ(boxes.texts, std::vector<std::string>(2, "File changed by another program, not saved(" + file + ")"));
  EXPECT_NE(read(file).find("#CID=7\n"), std::string::npos);
  ASSERT_EQ(first.SaveSnapshotFile(), 0);
}

// Saves killed at their first write (of the file or of a temporary beside
// it; a process of their own): the data file is the old one or the new
// one whole, and the next save removes what the killed ones left.
TEST(Snapshot, AKilledSaveLeavesAWholeFile) {
  Scratch s;
  kzsettings::Registry reg(s / "reg");
  const std::string file = s / "data.rgd";
  SnapshotStore st(reg);
  st.LoadSnapshotFile(file);
  // 8,000 lines of over 70 bytes, so a file cut short shows as lines missing from the count.
  for (int i = 0; i < 200; ++i)
    for (int k = 0; k < 40; ++k) st.slot(i).hkcu.push_back("HKCU\\x" + std::to_string(k) + " = s " + std::string(60, 'a') + "\n");
  ASSERT_EQ(st.SaveSnapshotFile(), 0);
  int caught = 0;
  for (int round = 0; round < 20; ++round) {
    // Made before the fork, so it exists before the child can write anything.
    kztest::KillAt at(s.dir.string());
    ASSERT_TRUE(at.ok());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so the destructors of the test's objects, such as the
    // scratch folder's, do not run in it.
    if (pid == 0) {
      SnapshotStore mine(reg);
      mine.LoadSnapshotFile(file);
      mine.set_current(round + 1);
      ::_exit(mine.SaveSnapshotFile() == 0 ? 0 : 1);
    }
    caught += at.kill_when_written(pid, "data.rgd") ? 1 : 0;
    // The status is not checked, as both a killed and a finished save are allowed. The wait
    // matters: after it the child can no longer change the file that is read below.
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string now = read(file);
    SnapshotStore back(reg);
    ASSERT_EQ(back.LoadSnapshotFile(file), 0) << "round " << round;
    // Every line of every slot is there.
    size_t lines = 0;
    // The rounds change only the current slot, so the old and the new file both hold 200 * 40
    // lines.
    for (size_t at = 0; (at = now.find("HKCU\\x", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 200u * 40u) << "round " << round;
  }
  // Whether a kill lands in time depends on timing, so the number is recorded and not checked.
  RecordProperty("killed_mid_save", caught);
  // A store loaded now, because the rounds may have replaced the file since st read it, and a save
  // over a changed file is refused.
  SnapshotStore last(reg);
  last.LoadSnapshotFile(file);
  ASSERT_EQ(last.SaveSnapshotFile(), 0);
  EXPECT_EQ(names_in(s.dir.string()), (std::vector<std::string>{"data.bak", "data.rgd"}));
}

}  // namespace
