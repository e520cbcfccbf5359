// Tests of the registry stand-in: names and order, exact values, the file on
// disk, privacy checks, and writers in other processes (concurrent, killed).
#include "kzsettings/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kzsys/files.h"
#include "registry_fuzz_entry.h"
#include "scratch.h"

namespace {

using namespace kzsettings;
namespace fs = std::filesystem;

// Drives the public calls of the Registry class against a folder made new for each fixture test,
// and checks results both through the class and in the raw bytes of the root files. A second
// Registry object on the same folder plays the part of another program: it starts with nothing
// read, so what it finds must have come from disk. Tests that need real process boundaries fork,
// and the child reports through its exit status or is killed in the middle of its work. The corpus
// test and the two name tests at the end use no scratch folder.
constexpr Root HKCU = Root::current_user;

class RegistryTest : public kzsettings_test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // The folder is only named here, not made, so the first write has to create it; the privacy
    // test depends on that to check the mode it gets.
    folder_ = dir_ + "/registry";
  }
  // One file per root, named by the root's full name. Passing that name with a suffix also reaches
  // files kept beside it, such as "HKEY_CURRENT_USER.damaged".
  std::string file(const char* root = "HKEY_CURRENT_USER") const { return folder_ + "/" + root; }
  // Reads the file from disk at each call, past every Registry object, so comparisons see the
  // stored bytes and not what an object holds in memory.
  std::string text(const char* root = "HKEY_CURRENT_USER") const {
    std::string s;
    kzsys::read_file(file(root), s);
    return s;
  }
  std::string folder_;
};

// A batch writes each changed root once, when it ends: a reader of the
// same folder sees none of its changes before and all of them after, and
// a root the batch did not change is not rewritten.
TEST_F(RegistryTest, ABatchWritesEachChangedRootOnceAtItsEnd) {
  Registry reg(folder_), reader(folder_);
  // The other root needs a file before the batch starts, otherwise there would be no inode to
  // compare afterwards.
  ASSERT_EQ(reg.set(Root::local_machine, "Software\\K", "Old", Value::dword(1)), Status::ok);
  struct stat before_lm, after_lm, before_cu, after_cu;
  ASSERT_EQ(::stat(file("HKEY_LOCAL_MACHINE").c_str(), &before_lm), 0);
  {
    Registry::Batch batch(reg);
    // Spreads 100 values over ten subkeys by the last digit: v13 lands in key 3, and key 0 gets
    // v0, v10, v20 up to v90.
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(reg.set(HKCU, "Software\\K\\" + std::to_string(i % 10), "v" + std::to_string(i), Value::dword(i)),
                Status::ok);
    // Deletes a value set earlier in the same batch, so neither the write nor the delete has
    // reached the disk yet.
    EXPECT_EQ(reg.delete_value(HKCU, "Software\\K\\0", "v10"), Status::ok);
    Value v;
    // The batch's own reads see its changes; others see nothing yet.
    EXPECT_EQ(reg.get(HKCU, "Software\\K\\3", "v13", v), Status::ok);
    EXPECT_EQ(reader.get(HKCU, "Software\\K\\3", "v13", v), Status::absent);
    EXPECT_FALSE(fs::exists(file()));
    {
      // A nested batch must not write when it ends: the file is still absent after this block, and
      // the change goes out with the outer batch.
      Registry::Batch inner(reg);
      reg.set(HKCU, "Software\\K", "inner", Value::sz("x"));
    }
    EXPECT_FALSE(fs::exists(file()));
    ASSERT_EQ(::stat(file().c_str(), &before_cu), -1);
    // An explicit commit returns the status of the write. The later batch in this test has no
    // commit and relies on its destructor to write.
    EXPECT_EQ(batch.commit(), Status::ok);
  }
  ASSERT_EQ(::stat(file().c_str(), &after_cu), 0);
  ASSERT_EQ(::stat(file("HKEY_LOCAL_MACHINE").c_str(), &after_lm), 0);
  // An unchanged inode number shows that the file of the untouched root was not replaced by a new
  // one.
  EXPECT_EQ(before_lm.st_ino, after_lm.st_ino);
  std::vector<std::string> names;
  ASSERT_EQ(reader.value_names(HKCU, "Software\\K\\0", names), Status::ok);
  // Nine names, not ten, because v10 was deleted inside the batch.
  EXPECT_EQ(names, (std::vector<std::string>{"v0", "v20", "v30", "v40", "v50", "v60", "v70", "v80", "v90"}));
  Value v;
  EXPECT_EQ(reader.get(HKCU, "Software\\K", "inner", v), Status::ok);
  // Outside a batch every change is written at once again.
  ASSERT_EQ(reg.set(HKCU, "Software\\K", "after", Value::dword(1)), Status::ok);
  EXPECT_EQ(reader.get(HKCU, "Software\\K", "after", v), Status::ok);
  // What another writer did before a batch began is kept by it.
  ASSERT_EQ(reader.set(HKCU, "Software\\K", "other", Value::dword(2)), Status::ok);
  {
    // The value "other" was written through reader after reg's last call, so the batch has to
    // start from the current file; writing from an older copy would drop it.
    Registry::Batch batch(reg);
    reg.set(HKCU, "Software\\K", "mine", Value::dword(3));
  }
  EXPECT_EQ(reader.get(HKCU, "Software\\K", "other", v), Status::ok);
  EXPECT_EQ(reader.get(HKCU, "Software\\K", "mine", v), Status::ok);
}

TEST_F(RegistryTest, SubkeysAndValuesEnumerateInByteOrder) {
  Registry r(folder_);
  // Created out of order on purpose. Compared as bytes, "10" and "11" come before "2", which a
  // numeric sort would not give.
  for (const char* k : {"2", "10", "0", "11", "1"}) ASSERT_EQ(r.create_key(HKCU, std::string("Software\\T\\") + k), Status::ok);
  std::vector<std::string> names;
  ASSERT_EQ(r.subkeys(HKCU, "Software\\T", names), Status::ok);
  EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "10", "11", "2"}));
  // Byte order puts upper case before lower case.
  for (const char* v : {"b", "C", "a", "", "B2"}) ASSERT_EQ(r.set(HKCU, "Software\\T", v, Value::dword(1)), Status::ok);
  ASSERT_EQ(r.value_names(HKCU, "Software\\T", names), Status::ok);
  // The empty name sorts first, then B (0x42), C (0x43), a (0x61) and b (0x62).
  EXPECT_EQ(names, (std::vector<std::string>{"", "B2", "C", "a", "b"}));
  // The vector still holds five names from the call before, so finding it empty proves that the
  // call clears old content. A key without subkeys is ok with an empty list, while a missing key
  // is absent.
  EXPECT_EQ(r.subkeys(HKCU, "Software\\T\\0", names), Status::ok);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(r.subkeys(HKCU, "Software\\None", names), Status::absent);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheFirstSpelling) {
  Registry r(folder_);
  ASSERT_EQ(r.set(HKCU, "Software\\Korvane\\Veltrix\\60", "Kvtool", Value::sz("/opt/a")), Status::ok);
  // Differs from the first call only in case, so it must replace the data of the same value and
  // leave the stored spelling of key and value alone.
  ASSERT_EQ(r.set(HKCU, "SOFTWARE\\korvane\\VELTRIX\\60", "KVTOOL", Value::sz("/opt/b")), Status::ok);
  std::vector<std::string> names;
  ASSERT_EQ(r.value_names(HKCU, "software\\KORVANE\\veltrix\\60", names), Status::ok);
  EXPECT_EQ(names, std::vector<std::string>{"Kvtool"});
  Value v;
  ASSERT_EQ(r.get(HKCU, "Software\\Korvane\\Veltrix\\60", "kvTool", v), Status::ok);
  EXPECT_EQ(v, Value::sz("/opt/b"));
  // An empty key path stands for the root itself, which lists its top-level keys.
  ASSERT_EQ(r.subkeys(HKCU, "", names), Status::ok);
  EXPECT_EQ(names, std::vector<std::string>{"Software"});
  ASSERT_EQ(r.subkeys(HKCU, "software", names), Status::ok);
  EXPECT_EQ(names, std::vector<std::string>{"Korvane"});
  // Roots are apart; empty parts of a key path are ignored.
  EXPECT_EQ(r.key_exists(Root::local_machine, "Software"), Status::absent);
  // Covers a leading, a doubled and a trailing separator in one path.
  EXPECT_EQ(r.key_exists(HKCU, "\\Software\\\\Korvane\\"), Status::ok);
}

TEST_F(RegistryTest, EveryTypeReadsBackExactly) {
  // The length must be given: built from the pointer alone, the string would end at the leading
  // zero byte and be empty. The other bytes include the quote, the backslash, line ends and bytes
  // above 0x7F, which a line-based text file cannot hold unescaped without confusion.
  const std::string bytes("\x00\x01\"\\\n\r\x7f\x80\xff ", 10);
  // Close pairs are here to be told apart after reading: an empty list and a list of one empty
  // string, or empty text and empty binary data.
  const std::vector<std::pair<std::string, Value>> cases = {
      {"", Value::sz("default value")},
      {"empty", Value::sz("")},
      {"text", Value::sz(bytes)},
      {"sjis", Value::sz("\x83\x5c\x83\x74\x83\x67")},  // trail bytes 0x5C
      {"expand", Value::expand_sz("%KVTOOL%\\bin")},
      {"zero", Value::dword(0)},
      {"max", Value::dword(0xFFFFFFFFu)},
      {"bin", Value::binary(bytes)},
      {"nobin", Value::binary("")},
      {"multi", Value::multi_sz({"a", "", "b,c", "\"q\"", bytes})},
      {"nomulti", Value::multi_sz({})},
      {"oneempty", Value::multi_sz({""})},
      {"name \"quoted\" \\ =", Value::sz("x")},
  };
  {
    Registry w(folder_);
    for (const auto& [name, v] : cases) ASSERT_EQ(w.set(HKCU, "Software\\Types", name, v), Status::ok) << name;
  }
  Registry r(folder_);  // a fresh reader parses the file
  for (const auto& [name, v] : cases) {
    Value got;
    ASSERT_EQ(r.get(HKCU, "Software\\Types", name, got), Status::ok) << name;
    EXPECT_EQ(got, v) << name;
  }
  // Key names with odd bytes survive too.
  const std::string odd = "a%b]c\x01[d";
  Registry w(folder_);
  ASSERT_EQ(w.create_key(HKCU, "Software\\" + odd), Status::ok);
  std::vector<std::string> names;
  // A temporary object does the listing, so the name comes from the file and not from w's memory.
  ASSERT_EQ(Registry(folder_).subkeys(HKCU, "Software", names), Status::ok);
  EXPECT_EQ(names, (std::vector<std::string>{"Types", odd}));
}

TEST_F(RegistryTest, FileIsReadableText) {
  Registry r(folder_);
  ASSERT_EQ(r.set(HKCU, "Software\\K", "Kvtool", Value::sz("/opt/kv \"x\"")), Status::ok);
  // Set second but expected first in the file, since the empty name sorts before the others. It is
  // written as @, and 16 appears as eight hex digits, 00000010.
  ASSERT_EQ(r.set(HKCU, "Software\\K", "", Value::dword(16)), Status::ok);
  ASSERT_EQ(r.set(HKCU, "Software\\K\\Sub", "Data", Value::binary("\x01\xff")), Status::ok);
  ASSERT_EQ(r.set(HKCU, "Software\\K\\Sub", "List", Value::multi_sz({"a", "b"})), Status::ok);
  ASSERT_EQ(r.set(HKCU, "Software\\K\\Sub", "Path", Value::expand_sz("%HOME%\\x")), Status::ok);
  // Compares the whole file, so order, escapes and line ends are all fixed. Backslashes are
  // doubled inside quoted value text but stay single in key lines.
  EXPECT_EQ(text(),
            "; kzsuite registry HKEY_CURRENT_USER\n"
            "[Software\\K]\n"
            "@=dword:00000010\n"
            "\"Kvtool\"=sz:\"/opt/kv \\\"x\\\"\"\n"
            "[Software\\K\\Sub]\n"
            "\"Data\"=binary:01,ff\n"
            "\"List\"=multi_sz:\"a\",\"b\"\n"
            "\"Path\"=expand_sz:\"%HOME%\\\\x\"\n");
  // A root that was never written gets no file.
  EXPECT_FALSE(fs::exists(file("HKEY_LOCAL_MACHINE")));
}

TEST_F(RegistryTest, DeletingValuesAndKeys) {
  Registry r(folder_);
  ASSERT_EQ(r.set(HKCU, "Software\\A\\B\\C", "v", Value::sz("1")), Status::ok);
  ASSERT_EQ(r.set(HKCU, "Software\\A", "keep", Value::sz("2")), Status::ok);
  ASSERT_EQ(r.set(HKCU, "Software\\A\\D", "w", Value::sz("3")), Status::ok);
  // Deleting finds the value by name without regard to case, so the second attempt with the
  // original spelling is already absent.
  EXPECT_EQ(r.delete_value(HKCU, "Software\\A\\B\\C", "V"), Status::ok);
  EXPECT_EQ(r.delete_value(HKCU, "Software\\A\\B\\C", "v"), Status::absent);
  EXPECT_EQ(r.delete_value(HKCU, "Software\\None", "v"), Status::absent);
  EXPECT_EQ(r.key_exists(HKCU, "Software\\A\\B\\C"), Status::ok);  // the key stays
  EXPECT_EQ(r.delete_key(HKCU, "software\\a\\b"), Status::ok);      // with its subkeys
  EXPECT_EQ(r.key_exists(HKCU, "Software\\A\\B"), Status::absent);
  EXPECT_EQ(r.key_exists(HKCU, "Software\\A\\B\\C"), Status::absent);
  EXPECT_EQ(r.delete_key(HKCU, "Software\\A\\B"), Status::absent);
  // The root itself cannot be deleted, and that is reported as failed, not as absent.
  EXPECT_EQ(r.delete_key(HKCU, ""), Status::failed);
  Value v;
  EXPECT_EQ(r.get(HKCU, "Software\\A", "keep", v), Status::ok);
  EXPECT_EQ(r.get(HKCU, "Software\\A\\D", "w", v), Status::ok);
  // A delete that finds nothing must leave the file's text exactly as it was.
  const std::string before = text();
  EXPECT_EQ(r.delete_key(HKCU, "Software\\X"), Status::absent);
  EXPECT_EQ(text(), before);
}

TEST_F(RegistryTest, FolderAndFilesArePrivate) {
  Registry r(folder_);
  ASSERT_EQ(r.set(HKCU, "Software", "v", Value::sz("1")), Status::ok);
  struct stat st;
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  // The mask keeps only the permission bits, because st_mode also carries the file type.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A file others may write is refused, for reading and for writing.
  chmod(file().c_str(), 0622);
  // A new object has read nothing yet, so its first get must open the file and meet the changed
  // mode.
  Registry r2(folder_);
  Value v;
  EXPECT_EQ(r2.get(HKCU, "Software", "v", v), Status::failed);
  EXPECT_NE(r2.error().find("is writable by group or others"), std::string::npos) << r2.error();
  EXPECT_EQ(r2.set(HKCU, "Software", "v", Value::sz("2")), Status::failed);
  // Restored so that the next refusal can come only from the folder's mode.
  chmod(file().c_str(), 0600);

  // So is a folder others may write.
  chmod(folder_.c_str(), 0777);
  Registry r3(folder_);
  EXPECT_EQ(r3.get(HKCU, "Software", "v", v), Status::failed);
  EXPECT_NE(r3.error().find("registry folder " + folder_ + " is writable"), std::string::npos) << r3.error();
  chmod(folder_.c_str(), 0700);

  // And one owned by another user (only root can make one).
  if (geteuid() == 0) {
    // Any id other than 0 serves here, as the process runs as user 0 in this branch.
    ASSERT_EQ(chown(file().c_str(), 65534, 65534), 0);
    Registry r4(folder_);
    EXPECT_EQ(r4.get(HKCU, "Software", "v", v), Status::failed);
    EXPECT_NE(r4.error().find("is owned by another user"), std::string::npos) << r4.error();
  }
}

// A damaged line is skipped and named; the rest of the store is read, and
// the next write keeps the damaged file beside the new one.
TEST_F(RegistryTest, DamagedLinesAreSkippedNamedAndKeptAtTheNextWrite) {
  fs::create_directories(folder_);
  // The mode is set by hand because create_directories follows the umask, and a folder writable by
  // others would be refused before any line was parsed.
  chmod(folder_.c_str(), 0700);
  const std::string bad = "[Software]\n\"ok\"=sz:\"1\"\n\"Title\"=old true\n\"after\"=dword:00000002\n";
  {
    std::ofstream(file()) << bad;
  }
  chmod(file().c_str(), 0600);
  Registry r(folder_);
  Value v;
  EXPECT_EQ(r.get(HKCU, "Software", "ok", v), Status::ok);
  EXPECT_EQ(v, Value::sz("1"));
  EXPECT_EQ(r.get(HKCU, "Software", "after", v), Status::ok);
  EXPECT_EQ(r.get(HKCU, "Software", "Title", v), Status::absent);
  EXPECT_EQ(r.damage(HKCU), "registry file " + file() + " line 3: bad value (line skipped)\n");
  // Reading alone does not repair or rewrite the file; only the set below does.
  EXPECT_EQ(text(), bad);
  EXPECT_EQ(r.set(HKCU, "Software", "new", Value::sz("x")), Status::ok);
  EXPECT_EQ(text("HKEY_CURRENT_USER.damaged"), bad);
  // The rewritten file holds only sound lines, so the report is empty for this object and for a
  // new one.
  EXPECT_EQ(r.damage(HKCU), "");
  Registry again(folder_);
  EXPECT_EQ(again.get(HKCU, "Software", "after", v), Status::ok);
  EXPECT_EQ(again.get(HKCU, "Software", "new", v), Status::ok);
  EXPECT_EQ(again.damage(HKCU), "");
  // Each damaged form: the sound key [B] after it is still read; values
  // under a damaged key line go with it.
  const struct {
    const char *text, *what;
  } forms[] = {
      {"\"v\"=sz:\"x\"\n", "line 1: value outside a sound key"},
      {"[A\n\"v\"=sz:\"x\"\n", "line 1: key line without ']'"},
      {"[A]\n\"v\"=sz:\"x\n", "line 2: bad value"},
      {"[A]\nv=sz:\"x\"\n", "line 2: bad value name"},
      {"[A]\n\"v\"=binary:0\n", "line 2: bad value"},
      {"[A]\n\"v\"=what:1\n", "line 2: bad value"},
      {"[A%zz]\n\"v\"=sz:\"x\"\n", "line 1: bad key name"},
  };
  for (const auto& f : forms) {
    // The temporary stream closes at the end of the statement, so the text is on disk before q
    // reads it. Truncating an existing file keeps its 0600 mode, so the privacy check still
    // passes.
    std::ofstream(file()) << f.text << "[B]\n\"w\"=dword:00000001\n";
    Registry q(folder_);
    EXPECT_EQ(q.get(HKCU, "A", "v", v), Status::absent) << f.text;
    EXPECT_EQ(q.get(HKCU, "B", "w", v), Status::ok) << f.text;
    EXPECT_NE(q.damage(HKCU).find(f.what), std::string::npos) << f.text << q.damage(HKCU);
  }
}

// The fuzz corpus, replayed: each store reads whole and takes a write.
// A key nested as deep as a file can hold: written, read back from the
// file by another store, enumerated, deleted, without a call per level.
TEST_F(RegistryTest, AKeyNested100000DeepIsWrittenReadAndDeleted) {
  // Builds a path of 100001 parts, 200008 bytes long. Code that recursed once per level could run
  // out of stack on it.
  std::string key = "Software";
  for (int i = 0; i < 100000; ++i) key += "\\k";
  {
    Registry reg(folder_);
    ASSERT_EQ(reg.set(HKCU, key, "V", Value::dword(7)), Status::ok);
    // A second write while the deep key is already stored, so the store has to carry it through
    // another save.
    ASSERT_EQ(reg.set(HKCU, "Software\\Later", "W", Value::dword(1)), Status::ok);
  }
  EXPECT_NE(text().find("[Software\\k\\k"), std::string::npos);
  {
    // The header line as a file holds it, read by a store of its own.
    Registry reader(folder_);
    Value v;
    ASSERT_EQ(reader.get(HKCU, key, "V", v), Status::ok);
    EXPECT_EQ(v, Value::dword(7));
    std::vector<std::string> subs;
    ASSERT_EQ(reader.subkeys(HKCU, "Software", subs), Status::ok);
    EXPECT_EQ(subs, (std::vector<std::string>{"Later", "k"}));
    // Removes one key with 99999 levels beneath it; the set that follows checks that the store
    // still takes writes.
    ASSERT_EQ(reader.delete_key(HKCU, "Software\\k"), Status::ok);
    ASSERT_EQ(reader.set(HKCU, "Software\\After", "X", Value::dword(2)), Status::ok);
  }
  EXPECT_EQ(text().find("\\k"), std::string::npos);
}

TEST(RegistryCorpus, EveryInputReadsAndTakesAWrite) {
  int files = 0;
  for (const auto& e : fs::directory_iterator(KZ_SETTINGS_CORPUS)) {
    std::string content;
    ASSERT_TRUE(kzsys::read_file(e.path().string(), content)) << e.path();
    // Every input holds at least one sound value, and the written one.
    EXPECT_GE(settingsRegistryFuzzOne(reinterpret_cast<const uint8_t*>(content.data()), content.size()), 2)
        << e.path();
    ++files;
  }
  // Without this minimum, an empty corpus folder would pass with no input tried.
  EXPECT_GE(files, 3);
}

TEST_F(RegistryTest, WritesOfOtherProcessesAreSeen) {
  Registry r(folder_);
  ASSERT_EQ(r.set(HKCU, "Software", "v", Value::sz("old")), Status::ok);
  Value v;
  // Makes r read the old value before the child writes, so the last get fails if r answers from
  // memory without noticing the changed file.
  ASSERT_EQ(r.get(HKCU, "Software", "v", v), Status::ok);
  const pid_t pid = fork();
  if (pid == 0) {
    Registry child(folder_);
    // _exit ends the child at once, so it does not run the remaining tests or the parent's exit
    // handlers.
    _exit(child.set(HKCU, "Software", "v", Value::sz("new")) == Status::ok ? 0 : 1);
  }
  int st;
  waitpid(pid, &st, 0);
  ASSERT_EQ(WEXITSTATUS(st), 0);
  ASSERT_EQ(r.get(HKCU, "Software", "v", v), Status::ok);
  EXPECT_EQ(v, Value::sz("new"));
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 2, kEach = 150;
  kzsettings_test::run_writers(kWriters, [&](int w) {
    // Opened inside the child, so each process works with its own object and they meet only in the
    // folder.
    Registry mine(folder_);
    for (int i = 0; i < kEach; ++i)
      if (mine.set(HKCU, "Software\\Shared", "w" + std::to_string(w) + "-" + std::to_string(i), Value::dword(i)) !=
          Status::ok)
        return false;
    return true;
  });
  Registry r(folder_);
  std::vector<std::string> names;
  ASSERT_EQ(r.value_names(HKCU, "Software\\Shared", names), Status::ok);
  // The names run from w0-0 to w1-149 with no overlap, so 300 are expected. A writer that saved
  // from an outdated copy would erase some of the other's and lower the count.
  EXPECT_EQ(names.size(), static_cast<size_t>(kWriters * kEach));
}

TEST_F(RegistryTest, WriterKilledMidWriteLeavesTheOldValue) {
  Registry r(folder_);
  const std::string big(200000, 'o');
  ASSERT_EQ(r.set(HKCU, "Software", "v", Value::sz(big)), Status::ok);
  for (int round = 0; round < 5; ++round) {
    const pid_t pid = fork();
    if (pid == 0) {
      Registry w(folder_);
      // Loops until killed. Each value is one letter repeated 200000 to 200006 times: i = 27 gives
      // 200006 times 'b'. A mix of two writes would therefore show two different letters.
      for (uint32_t i = 0;; ++i) w.set(HKCU, "Software", "v", Value::sz(std::string(200000 + i % 7, 'a' + i % 26)));
    }
    // Waits 20, 27, 34, 41 and 48 ms over the five rounds, so the kill falls at different points
    // of the writer's work.
    usleep(20000 + round * 7000);
    kill(pid, SIGKILL);
    // Reaps the child first, so it is certainly gone before the file is read.
    waitpid(pid, nullptr, 0);
    Registry fresh(folder_);
    Value v;
    ASSERT_EQ(fresh.get(HKCU, "Software", "v", v), Status::ok) << fresh.error();
    ASSERT_GE(v.data.size(), 200000u);
    EXPECT_EQ(v.data, std::string(v.data.size(), v.data[0]));  // one whole value
    // And writing goes on.
    EXPECT_EQ(fresh.set(HKCU, "Software", "after", Value::dword(round)), Status::ok);
  }
}

TEST(RegistryNames, RootsAndKeyPaths) {
  Root root;
  std::string key;
  ASSERT_TRUE(split_key_path("HKEY_CURRENT_USER\\Software\\Korvane", root, key));
  EXPECT_EQ(root, Root::current_user);
  EXPECT_EQ(key, "Software\\Korvane");
  ASSERT_TRUE(split_key_path("hkey_local_machine", root, key));
  EXPECT_EQ(root, Root::local_machine);
  // A root name without a separator gives an empty key, even though key held text from the call
  // before.
  EXPECT_EQ(key, "");
  ASSERT_TRUE(split_key_path("HKEY_CLASSES_ROOT\\.c", root, key));
  EXPECT_EQ(root, Root::classes_root);
  // Only the full root names are accepted; the short form is refused, and so is a path without a
  // root.
  EXPECT_FALSE(split_key_path("HKCU\\Software", root, key));
  EXPECT_FALSE(split_key_path("Software", root, key));
  EXPECT_STREQ(root_name(Root::local_machine), "HKEY_LOCAL_MACHINE");
}

TEST(RegistryNames, DefaultFolderFromTheEnvironment) {
  // Copied into strings because later setenv calls may invalidate the pointers that getenv
  // returned.
  const std::string saved_reg = getenv("KZSUITE_REGISTRY") ? getenv("KZSUITE_REGISTRY") : "";
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const std::string saved_xdg = xdg ? xdg : "";
  setenv("KZSUITE_REGISTRY", "/r/reg", 1);
  EXPECT_EQ(Registry::default_folder(), "/r/reg");
  unsetenv("KZSUITE_REGISTRY");
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  EXPECT_EQ(Registry::default_folder(), "/x/conf/kzsuite/registry");
  // An empty XDG_CONFIG_HOME counts as unset, so the folder falls back to .config under HOME.
  setenv("XDG_CONFIG_HOME", "", 1);
  setenv("HOME", getenv("HOME") ? getenv("HOME") : "/h", 1);
  EXPECT_EQ(Registry::default_folder(), std::string(getenv("HOME")) + "/.config/kzsuite/registry");
  if (!saved_reg.empty()) setenv("KZSUITE_REGISTRY", saved_reg.c_str(), 1);
  // Tests the pointer and not the saved text, so a variable that was set but empty is put back as
  // empty and one that was unset is removed again.
  xdg ? (void)setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1) : (void)unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
