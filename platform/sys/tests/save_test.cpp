// The save rule: the checked save, the folder's turn across processes, sets
// of files after a kill, and a full disk.
#include "kzsys/save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Save : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kzsave_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string text_of(const std::string& p) {
    std::string t;
    kzsys::read_file(p, t);
    return t;
  }
  static void put(const std::string& p, const std::string& t) { ASSERT_TRUE(kzsys::write_file_atomic(p, t)); }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir_)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  fs::path dir_;
};

kzsys::FileStamp stamp(const std::string& p) {
  kzsys::FileStamp s;
  kzsys::stamp_path(p, s);
  return s;
}

// Two programs read one file; the first save wins, the second is refused
// and leaves the first one's text; a file made since a read of nothing is
// not written over either.
TEST_F(Save, ASaveOverAFileChangedSinceItWasReadIsRefused) {
  const std::string p = path("doc.cpj");
  put(p, "old\n");
  kzsys::FileStamp a = stamp(p), b = stamp(p);
  EXPECT_EQ(kzsys::save_document(p, "A\n", a), kzsys::SaveResult::saved);
  EXPECT_EQ(text_of(p), "A\n");
  EXPECT_EQ(a, stamp(p));
  EXPECT_EQ(kzsys::save_document(p, "B\n", b), kzsys::SaveResult::changed);
  EXPECT_EQ(text_of(p), "A\n");
  // The winner saves again over its own file.
  EXPECT_EQ(kzsys::save_document(p, "A2\n", a), kzsys::SaveResult::saved);
  // Unchecked (a name the person chose) it is written.
  EXPECT_EQ(kzsys::save_document(p, "B\n", b, false), kzsys::SaveResult::saved);
  EXPECT_EQ(text_of(p), "B\n");
  const std::string q = path("new.cpj");
  kzsys::FileStamp none = stamp(q);
  put(q, "someone else's\n");
  EXPECT_EQ(kzsys::save_document(q, "mine\n", none), kzsys::SaveResult::changed);
  EXPECT_EQ(text_of(q), "someone else's\n");
}

// A save keeps the file's mode and removes the temporaries a killed save
// left beside it (and only those).
TEST_F(Save, KeepsTheModeAndRemovesStrayTemporaries) {
  const std::string p = path("doc.anp");
  put(p, "x");
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  put(path(".doc.anp.Ab12Cd"), "half a save");
  put(path(".doc.anp.keep"), "not a temporary");
  put(path(".other.anp.Ab12Cd"), "another file's");
  kzsys::FileStamp s = stamp(p);
  ASSERT_EQ(kzsys::save_document(p, "y", s), kzsys::SaveResult::saved);
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), (std::vector<std::string>{".doc.anp.keep", ".other.anp.Ab12Cd", "doc.anp"}));
}

// A write that fails half way (a file size limit stands for a full disk,
// which needs no privilege): failed with the cause, the old file whole,
// no temporary left, the stamp kept so that a later save still may.
TEST_F(Save, AFailedWriteKeepsTheOldFile) {
  const std::string p = path("big.cpj");
  put(p, "the old text\n");
  kzsys::FileStamp s = stamp(p);
  const kzsys::FileStamp before = s;
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {}, prior {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &prior);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  errno = 0;
  const kzsys::SaveResult r = kzsys::save_document(p, std::string(100000, 'z'), s);
  const int e = errno;
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &prior, nullptr);
  EXPECT_EQ(r, kzsys::SaveResult::failed);
  EXPECT_EQ(e, EFBIG);
  EXPECT_EQ(text_of(p), "the old text\n");
  EXPECT_EQ(s, before);
  EXPECT_EQ(names(), std::vector<std::string>{"big.cpj"});
  EXPECT_EQ(kzsys::save_document(p, "new\n", s), kzsys::SaveResult::saved);
}

// A folder this process locked already through another copy of the suite's
// library (a module of its own, its own table of turns) is no wait: the
// save inside it goes on.
TEST_F(Save, ATurnInsideAnotherCopysTurnOfTheProcessGoesOn) {
  const std::string p = path("doc.prj");
  put(p, "old");
  const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  kzsys::FileStamp s = stamp(p);
  EXPECT_EQ(kzsys::save_document(p, "new", s), kzsys::SaveResult::saved);
  EXPECT_EQ(text_of(p), "new");
  ::close(fd);
}

// Programs that read one file and save at once: the check and the rename
// are one step, so exactly one of them saves in every round.
TEST_F(Save, OfProgramsSavingAtOnceExactlyOneSaves) {
  const std::string p = path("shared.prj");
  for (int round = 0; round < 20; ++round) {
    put(p, "round " + std::to_string(round) + "\n");
    int go[2], stamped[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(stamped), 0);
    std::vector<pid_t> kids;
    for (int k = 0; k < 4; ++k) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(go[1]);
        ::close(stamped[0]);
        kzsys::FileStamp s = stamp(p);
        (void)!::write(stamped[1], "s", 1);
        char c;
        // Every writer has read the file before any saves.
        (void)!::read(go[0], &c, 1);
        const kzsys::SaveResult r = kzsys::save_document(p, std::string(200000, char('a' + k)), s);
        ::_exit(r == kzsys::SaveResult::saved ? 0 : r == kzsys::SaveResult::changed ? 1 : 2);
      }
      kids.push_back(pid);
    }
    ::close(go[0]);
    ::close(stamped[1]);
    for (int k = 0; k < 4; ++k) {
      char c;
      ASSERT_EQ(::read(stamped[0], &c, 1), 1);
    }
    ::close(stamped[0]);
    ::close(go[1]);
    int saved = 0, refused = 0;
    for (pid_t pid : kids) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) ++saved;
      else if (WEXITSTATUS(status) == 1) ++refused;
    }
    EXPECT_EQ(saved, 1) << "round " << round;
    EXPECT_EQ(refused, 3) << "round " << round;
  }
}

// Two files saved as one set by a writer killed at any point: after the
// next open finishes what the record names, both hold the same save.
TEST_F(Save, ASetOfFilesKilledDuringItsSavesIsOneSaveOrTheOther) {
  const std::string a = path("p.prj"), b = path("p.dat");
  auto body = [](char which, int n) { return std::string(1, which) + std::to_string(n) + std::string(300000, '.'); };
  put(a, body('a', 0));
  put(b, body('b', 0));
  int mixed = 0, kills = 0;
  for (int round = 0; round < 200; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      for (int n = 1;; ++n) {
        kzsys::finish_file_set(a);
        kzsys::FolderTurn turn(a);
        kzsys::FileSet set;
        kzsys::write_file_atomic(a, body('a', n));
        kzsys::write_file_atomic(b, body('b', n));
        if (n == 2) (void)!::write(ready[1], "x", 1);
        set.commit();
      }
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // Killed somewhere in its third save or later.
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ++kills;
    kzsys::finish_file_set(a);
    const std::string ta = text_of(a), tb = text_of(b);
    const std::string na = ta.substr(1, ta.find('.') - 1), nb = tb.substr(1, tb.find('.') - 1);
    if (na != nb) ++mixed;
    EXPECT_EQ(ta, body('a', std::stoi(na)));
    EXPECT_EQ(tb, body('b', std::stoi(nb)));
  }
  EXPECT_EQ(kills, 200);
  EXPECT_EQ(mixed, 0);
  // Nothing but the two files after the last finish and a save.
  kzsys::FileStamp s = stamp(a);
  ASSERT_EQ(kzsys::save_document(a, body('a', 0), s), kzsys::SaveResult::saved);
  s = stamp(b);
  ASSERT_EQ(kzsys::save_document(b, body('b', 0), s), kzsys::SaveResult::saved);
  EXPECT_EQ(names(), (std::vector<std::string>{"p.dat", "p.prj"}));
}

// A set that is not committed puts nothing in place; a record someone
// planted renames nothing but temporaries of the files it names beside them.
TEST_F(Save, AnUncommittedSetAndAPlantedRecordChangeNothing) {
  const std::string a = path("p.prj"), b = path("p.dat");
  put(a, "a0");
  put(b, "b0");
  {
    kzsys::FileSet set;
    ASSERT_TRUE(kzsys::write_file_atomic(a, "a1"));
    ASSERT_TRUE(kzsys::write_file_atomic(b, "b1"));
    EXPECT_EQ(text_of(a), "a0");
  }
  EXPECT_EQ(text_of(a), "a0");
  EXPECT_EQ(text_of(b), "b0");
  EXPECT_EQ(names(), (std::vector<std::string>{"p.dat", "p.prj"}));
  const std::string victim = path("victim"), planted = path("planted");
  put(victim, "keep");
  put(planted, "evil");
  put(kzsys::file_set_record(a), planted + "\n" + victim + "\n" + path(".p.dat.Zz9900") + "\n" + b + "\n");
  put(path(".p.dat.Zz9900"), "b2");
  EXPECT_TRUE(kzsys::finish_file_set(a));
  EXPECT_EQ(text_of(victim), "keep");
  EXPECT_EQ(text_of(b), "b2");
  EXPECT_FALSE(fs::exists(kzsys::file_set_record(a)));
}

TEST(InsideFolder, PathsOfAFolderAndPathsLeadingOut) {
  const fs::path d = fs::temp_directory_path() / ("kzinside_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d / "sub");
  fs::create_symlink("/etc", d / "out");
  const std::string base = d.string();
  struct Case {
    std::string path;
    bool inside;
  } cases[] = {
      {base, true},
      {base + "/", true},
      {base + "/x.sum", true},
      {base + "/sub/new/deeper.sum", true},
      {base + "/../x", false},
      {base + "/sub/../../x", false},
      {base + "/out/profile", false},
      {"/etc/profile", false},
      {base + "x/y", false},
      {"relative.sum", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(kzsys::inside_folder(base, c.path), c.inside) << c.path;
  fs::remove_all(d);
}

}  // namespace
