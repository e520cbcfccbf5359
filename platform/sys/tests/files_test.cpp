#include "kzsys/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <vector>
#include <filesystem>
#include <map>

namespace {

// Every umask call of this program, counted and passed on: making an output
// file must leave the process's mask alone, since another thread may be
// creating files at the same moment.
std::atomic<int> g_umask_calls{0};

}  // namespace

extern "C" mode_t umask(mode_t mask) noexcept {
  ++g_umask_calls;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// A fresh folder of its own for a test's files, removed with what it holds.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    std::string tmpl = ::testing::TempDir() + "kzfilesXXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) path = tmpl;
  }
  ~ScratchDir() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
};

TEST(WorkFile, MadeFromTemplateAndRemoved) {
  kzsys::WorkFile a, b;
  ASSERT_TRUE(kzsys::create_work_file("_STXXXXXX", a));
  ASSERT_TRUE(kzsys::create_work_file("_STXXXXXX", b));
  EXPECT_EQ(a.path.rfind("_ST", 0), 0u);
  EXPECT_EQ(a.path.size(), 9u);
  EXPECT_NE(a.path, b.path);
  ASSERT_GE(std::fputs("abc", a.fp), 0);
  std::rewind(a.fp);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, a.fp), 3u);
  EXPECT_STREQ(buf, "abc");
  std::string pa = a.path;
  kzsys::remove_work_file(a);
  kzsys::remove_work_file(b);
  EXPECT_FALSE(exists(pa));
  EXPECT_EQ(a.fp, nullptr);
}

TEST(WorkFile, RejectsTemplateWithoutXs) {
  kzsys::WorkFile a;
  EXPECT_FALSE(kzsys::create_work_file("_ST", a));
  EXPECT_FALSE(kzsys::create_work_file("_STXXXXX_", a));
}

TEST(OutputFile, TargetAppearsOnlyOnCommit) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string target = dir.path + "/out_commit.bin";
  {
    kzsys::OutputFile f;
    ASSERT_TRUE(f.open(target));
    std::fputs("new", f.fp());
    EXPECT_FALSE(exists(target));
    ASSERT_TRUE(f.commit());
  }
  std::string data;
  ASSERT_TRUE(kzsys::read_file(target, data));
  EXPECT_EQ(data, "new");
}

TEST(OutputFile, UncommittedOutputLeavesEarlierFile) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string target = dir.path + "/out_keep.bin";
  ASSERT_TRUE(kzsys::write_file_atomic(target, "old"));
  std::string temp;
  {
    kzsys::OutputFile f;
    ASSERT_TRUE(f.open(target));
    temp = f.temp_path();
    std::fputs("partial", f.fp());
  }
  EXPECT_FALSE(exists(temp));
  std::string data;
  ASSERT_TRUE(kzsys::read_file(target, data));
  EXPECT_EQ(data, "old");
}

TEST(OutputFile, ModesOfTheNewFile) {
  const std::string target = ::testing::TempDir() + "out_mode_" + std::to_string(::getpid()) + ".bin";
  const mode_t saved = ::umask(027);
  const int calls = g_umask_calls;
  const struct {
    int mode;
    mode_t want;
  } cases[] = {
      {-1, 0640},  // 0666 less the umask
      {0600, 0600},
      {0755, 0755},  // a given mode is not masked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    kzsys::OutputFile f;
    ASSERT_TRUE(f.open(target, true, c.mode));
    struct stat st;
    ASSERT_EQ(::stat(f.temp_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
    ASSERT_TRUE(f.commit());
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
  }
  EXPECT_EQ(g_umask_calls, calls);  // the mask was never changed, not even for a moment
  ::umask(saved);
  ::unlink(target.c_str());
}

// Links are followed and their targets replaced; a node that is no regular
// file is written in place and stays what it was.
TEST(OutputFile, LinksAreFollowedAndSpecialFilesWrittenInPlace) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::filesystem::create_directories(dir.path + "/real");
  ASSERT_TRUE(kzsys::write_file_atomic(dir.path + "/real/out.txt", "old"));
  ASSERT_EQ(::symlink("real/out.txt", (dir.path + "/link").c_str()), 0);
  ASSERT_EQ(::symlink("link", (dir.path + "/link2").c_str()), 0);
  ASSERT_EQ(::symlink("real/new.txt", (dir.path + "/dangling").c_str()), 0);
  const struct {
    const char *name, *data, *file;
  } links[] = {{"link", "one", "real/out.txt"}, {"link2", "two", "real/out.txt"}, {"dangling", "three", "real/new.txt"}};
  for (const auto& c : links) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kzsys::write_file_atomic(dir.path + "/" + c.name, c.data));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path + "/" + c.name));
    std::string data;
    ASSERT_TRUE(kzsys::read_file(dir.path + "/" + c.file, data));
    EXPECT_EQ(data, c.data);
  }
  // A FIFO: its reader gets the bytes, and it stays a FIFO.
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { kzsys::read_file(fifo, got); });
  EXPECT_TRUE(kzsys::write_file_atomic(fifo, "through the pipe"));
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  struct stat st;
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // A device, also when the output is dropped.
  EXPECT_TRUE(kzsys::write_file_atomic("/dev/null", "nothing"));
  {
    kzsys::OutputFile f;
    ASSERT_TRUE(f.open("/dev/null"));
    std::fputs("partial", f.fp());
  }
  ASSERT_EQ(::lstat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // No temporary file is left anywhere.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// A writer killed in the middle of a save leaves its temporary file; the
// sweep of that file's folder removes it, and only it: a temporary that a
// living writer holds, other names and the target stay.
TEST(OutputFile, StaleTemporaryOfAKilledWriterIsRemoved) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string target = dir.path + "/a.txt";
  ASSERT_TRUE(kzsys::write_file_atomic(target, "old"));
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kzsys::OutputFile f;
    if (!f.open(target)) ::_exit(3);
    std::fputs("partial", f.fp());
    std::fflush(f.fp());
    const std::string t = f.temp_path() + "\n";
    (void)!::write(pipefd[1], t.data(), t.size());
    ::raise(SIGKILL);
  }
  ::close(pipefd[1]);
  std::string stale;
  char c;
  while (::read(pipefd[0], &c, 1) == 1 && c != '\n') stale += c;
  ::close(pipefd[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(exists(stale));
  // Names that are not a temporary of this target stay.
  const std::vector<std::string> others = {dir.path + "/.a.txt.12345", dir.path + "/.a.txt.1234567",
                                           dir.path + "/.a.txt.12_456", dir.path + "/.b.txt.123456",
                                           dir.path + "/a.txt.123456"};
  for (const std::string& o : others) ASSERT_TRUE(kzsys::write_file_atomic(o, "x"));
  kzsys::OutputFile living;
  ASSERT_TRUE(living.open(target));
  EXPECT_EQ(kzsys::remove_stale_temporaries(target), 1);
  EXPECT_FALSE(exists(stale));
  kzsys::OutputFile next;
  ASSERT_TRUE(next.open(target));
  EXPECT_EQ(kzsys::remove_stale_temporaries(target), 0);
  EXPECT_TRUE(exists(living.temp_path()));  // held by its writer
  EXPECT_TRUE(exists(next.temp_path()));
  for (const std::string& o : others) EXPECT_TRUE(exists(o)) << o;
  std::string data;
  ASSERT_TRUE(kzsys::read_file(target, data));
  EXPECT_EQ(data, "old");
  std::fputs("new", living.fp());
  EXPECT_TRUE(living.commit());
  next.discard();
  ASSERT_TRUE(kzsys::read_file(target, data));
  EXPECT_EQ(data, "new");
}

// A held folder is reached below its base by plain names only: a link on
// the way (to anywhere) or a name that steps out refuses, a base reached
// through a link does not.
TEST(HeldFolder, ReachedBelowTheBaseWithoutLinks) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string b = dir.path + "/base";
  std::filesystem::create_directories(b + "/a/b");
  std::filesystem::create_directories(dir.path + "/out");
  ASSERT_EQ(::symlink("../out", (b + "/away").c_str()), 0);
  ASSERT_EQ(::symlink("a", (b + "/near").c_str()), 0);
  ASSERT_EQ(::symlink("base", (dir.path + "/alias").c_str()), 0);
  const struct {
    std::string base, path;
    bool held;
  } cases[] = {
      {b, b + "/a/b/x.opl", true},
      {b + "/", b + "/x.opl", true},
      {dir.path + "/alias", dir.path + "/alias/a/x.opl", true},
      {b, b + "/away/x.opl", false},
      {b, b + "/near/b/x.opl", false},
      {b, b + "/a/../../out/x.opl", false},
      {b, b + "/a/./b/x.opl", false},
      {b, b + "//a/x.opl", false},
      {b, b + "/missing/x.opl", false},
      {b, dir.path + "/out/x.opl", false},
      {b, b + "x/x.opl", false},
      {b, b, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    kzsys::HeldFolder h;
    EXPECT_EQ(h.open_beneath(c.base, c.path), c.held);
  }
}

// What the held folder's file holds, whether it may be written, and its
// replace: complete at once, the old mode kept, nothing else left behind.
TEST(HeldFolder, TestsAndReplacesItsFile) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::filesystem::create_directories(dir.path + "/OPT");
  const std::string file = dir.path + "/OPT/x.opl";
  kzsys::HeldFolder h;
  ASSERT_TRUE(h.open_beneath(dir.path, file));
  struct stat st;
  EXPECT_EQ(h.status(st), 0);
  // A new file: the usual mode of a new file.
  ASSERT_TRUE(h.replace("one\r\n", -1, false));
  ASSERT_EQ(h.status(st), 1);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
  const struct {
    const char* data;
    bool held;
  } holds[] = {{"one\r\n", true}, {"one\n\n", false}, {"one\r", false}, {"one\r\n\n", false}};
  for (const auto& c : holds) EXPECT_EQ(h.holds(st, c.data), c.held) << c.data;
  // A replace keeps a mode the umask alone would not give.
  for (const int mode : {0600, 0666, 0640}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(h.replace("mode " + std::to_string(mode), mode, true));
    ASSERT_EQ(h.status(st), 1);
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode));
    EXPECT_TRUE(h.holds(st, "mode " + std::to_string(mode)));
  }
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_EQ(h.status(st), 1);
  EXPECT_FALSE(h.writable(st));
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ASSERT_EQ(h.status(st), 1);
  EXPECT_TRUE(h.writable(st));
  // A folder in its place is no file that holds anything.
  ASSERT_TRUE(h.open_beneath(dir.path, dir.path + "/OPT"));
  ASSERT_EQ(h.status(st), 1);
  EXPECT_FALSE(h.holds(st, ""));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path + "/OPT")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"x.opl"});
}

TEST(OutputFile, OpenFailsInMissingFolder) {
  kzsys::OutputFile f;
  EXPECT_FALSE(f.open("no/such/folder/x.bin"));
  EXPECT_FALSE(f.commit());
}

// What a folder holds: each entry's kind and content (a link's target, a
// file's bytes), with the folders' entries below them.
std::map<std::string, std::string> folder_state(const std::string& root) {
  std::map<std::string, std::string> state;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const std::string rel = e.path().lexically_relative(root).string();
    std::string data;
    if (e.is_symlink())
      state[rel] = "link " + std::filesystem::read_symlink(e.path()).string();
    else if (e.is_directory())
      state[rel] = "folder";
    else if (kzsys::read_file(e.path().string(), data))
      state[rel] = "file " + data;
  }
  return state;
}

// The quick replace ends where the rename over the target ends, whatever
// the target is: the new file in its place, a second name of the old file
// still holding it, a link's target replaced, a folder refused and left as
// it was, and no temporary file anywhere.
TEST(OutputFile, QuickReplaceEndsAsTheRename) {
  const struct {
    const char* name;
    void (*setup)(const std::string& dir);
    const char* target;
    bool committed;
  } cases[] = {
      {"new name", [](const std::string&) {}, "out", true},
      {"regular file", [](const std::string& d) { kzsys::write_file_atomic(d + "/out", "old"); }, "out", true},
      {"second name",
       [](const std::string& d) {
         kzsys::write_file_atomic(d + "/out", "old");
         ::link((d + "/out").c_str(), (d + "/keep").c_str());
       },
       "out", true},
      {"link",
       [](const std::string& d) {
         std::filesystem::create_directories(d + "/real");
         kzsys::write_file_atomic(d + "/real/out", "old");
         ::symlink("real/out", (d + "/out").c_str());
       },
       "out", true},
      {"folder",
       [](const std::string& d) {
         std::filesystem::create_directories(d + "/out");
         kzsys::write_file_atomic(d + "/out/inside", "kept");
       },
       "out", false},
  };
  using Replace = kzsys::OutputFile::Replace;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> ends[2];
    for (Replace how : {Replace::durable, Replace::quick}) {
      ScratchDir dir;
      ASSERT_FALSE(dir.path.empty());
      c.setup(dir.path);
      kzsys::OutputFile f;
      ASSERT_TRUE(f.open(dir.path + "/" + c.target));
      std::fputs("new", f.fp());
      EXPECT_EQ(f.commit(how), c.committed);
      ends[how == Replace::quick] = folder_state(dir.path);
    }
    EXPECT_EQ(ends[1], ends[0]);
    for (const auto& [name, what] : ends[1]) EXPECT_NE(std::filesystem::path(name).filename().string()[0], '.') << name;
    if (c.committed) {
      const std::string resolved = ends[1][c.target].rfind("link ", 0) == 0 ? ends[1][c.target].substr(5) : c.target;
      EXPECT_EQ(ends[1][resolved], "file new");
    }
  }
}

}  // namespace

namespace {

TEST(MatchNameCase, ExactFirstThenAnyCase) {
  char tmpl[] = "/tmp/kzcaseXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string d = tmpl;
  ASSERT_EQ(::mkdir((d + "/lib").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((d + "/lib/604").c_str(), 0700), 0);
  std::FILE* f = std::fopen((d + "/lib/604/604.csv").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(kzsys::match_name_case(d + "/Lib/604/604.CSV"), d + "/lib/604/604.csv");
  EXPECT_EQ(kzsys::match_name_case(d + "/lib/604/604.csv"), d + "/lib/604/604.csv");
  EXPECT_EQ(kzsys::match_name_case(d + "/LIB/605/x"), d + "/LIB/605/x");
  EXPECT_EQ(kzsys::match_name_case(d + "/LIB/604/"), d + "/lib/604/");
  ::unlink((d + "/lib/604/604.csv").c_str());
  ::rmdir((d + "/lib/604").c_str());
  ::rmdir((d + "/lib").c_str());
  ::rmdir(d.c_str());
}

// The matcher that lists each folder once gives match_name_case's answer
// for every kind of name, also when asked again (from its listings).
TEST(MatchNameCase, MatcherAgreesWithOneByOne) {
  char tmpl[] = "/tmp/kzcaseXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string d = tmpl;
  for (const char* dir : {"/lib", "/lib/604", "/Obj"}) ASSERT_EQ(::mkdir((d + dir).c_str(), 0700), 0);
  for (const char* file : {"/lib/604/604.csv", "/Obj/b.obj", "/Obj/A.obj", "/Obj/a.obj", "/Obj/m.OBJ"}) {
    std::FILE* f = std::fopen((d + file).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  const char* const names[] = {
      "/Lib/604/604.CSV", "/lib/604/604.csv", "/LIB/605/x",  "/LIB/604/",   "/obj/B.OBJ",  "/Obj/a.OBJ",
      "/obj/A.obj",       "/OBJ/m.obj",       "/Obj/c.obj",  "/obj/new/x",  "/Obj/./b.obj", "/Obj//b.obj",
  };
  kzsys::NameCaseMatcher matcher;
  for (int round = 0; round < 2; ++round)
    for (const char* n : names) EXPECT_EQ(matcher.match(d + n), kzsys::match_name_case(d + n)) << n;
  EXPECT_EQ(matcher.match(d + "/obj/A.OBJ"), d + "/Obj/A.obj");
  // A folder whose names are mostly there as written: past the first few it
  // answers from its listing, with the same answers.
  ASSERT_EQ(::mkdir((d + "/Many").c_str(), 0700), 0);
  for (int i = 0; i < 80; ++i) std::fclose(std::fopen((d + "/Many/f" + std::to_string(i) + ".c").c_str(), "w"));
  ASSERT_EQ(::symlink("nowhere", (d + "/Many/dangling").c_str()), 0);
  std::vector<std::string> many;
  for (int i = 0; i < 80; ++i) many.push_back("/Many/f" + std::to_string(i) + ".c");
  for (const char* n : {"/Many/F3.C", "/Many/g.c", "/many/f7.c", "/Many/dangling", "/Many/f1.c/", "/Many/.", "/Many/f2.c"})
    many.push_back(n);
  kzsys::NameCaseMatcher fresh;  // the first one's listings predate the folder
  for (const auto& n : many) EXPECT_EQ(fresh.match(d + n), kzsys::match_name_case(d + n)) << n;
  std::error_code ec;
  std::filesystem::remove_all(d, ec);
}

// A folder and a name given apart match as their joined path does, for
// folders there as written, in another case or missing and names of every
// kind, with the folder changing between names and whole paths between them.
TEST(MatchNameCase, FolderAndNameAgreeWithTheJoinedPath) {
  char tmpl[] = "/tmp/kzcaseXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string d = tmpl;
  for (const char* dir : {"/Obj", "/Obj/Sub"}) ASSERT_EQ(::mkdir((d + dir).c_str(), 0700), 0);
  for (const char* file : {"/Obj/b.obj", "/Obj/A.obj", "/Obj/a.obj", "/Obj/m.OBJ", "/Obj/Sub/x.c"})
    std::fclose(std::fopen((d + file).c_str(), "w"));
  const char* const folders[] = {"/Obj/", "/obj/", "/OBJ/sub/", "/nope/", "/Obj//", "/Obj", ""};
  const char* const names[] = {"b.obj", "B.OBJ", "a.obj", "A.OBJ", "c.obj", "m.obj", "", "sub/x.c", ".", "X.C"};
  kzsys::NameCaseMatcher matcher;
  for (int round = 0; round < 2; ++round)
    for (const char* f : folders)
      for (const char* n : names) {
        const std::string folder = *f ? d + f : std::string();
        std::string out = "<";
        matcher.append_match(out, folder, n);
        EXPECT_EQ(out, "<" + kzsys::match_name_case(folder + n)) << f << " " << n;
        if (round) {
          EXPECT_EQ(matcher.match(d + "/obj/" + n), kzsys::match_name_case(d + "/obj/" + n)) << n;
        }
      }
  std::error_code ec;
  std::filesystem::remove_all(d, ec);
}

// A listing that later matchers take again while the folder is unchanged:
// a name added or removed, or the folder replaced by another, is seen by
// the next matcher. The folder is first left until its last change is
// older than the listings' settling time, so that its listing is kept.
TEST(MatchNameCase, SharedListingFollowsTheFolder) {
  char tmpl[] = "/tmp/kzcaseXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string d = tmpl;
  ASSERT_EQ(::mkdir((d + "/Obj").c_str(), 0700), 0);
  std::fclose(std::fopen((d + "/Obj/A.obj").c_str(), "w"));
  struct stat st;
  ASSERT_EQ(::stat((d + "/Obj").c_str(), &st), 0);
  // The event waited for is the clock passing the folder's change time by
  // the settling time (two seconds at most); a loaded machine only makes it
  // come later.
  for (;;) {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec > st.st_ctim.tv_sec + 2 && now.tv_sec > st.st_mtim.tv_sec + 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  {
    kzsys::NameCaseMatcher first;
    EXPECT_EQ(first.match(d + "/Obj/a.obj"), d + "/Obj/A.obj");
    EXPECT_EQ(first.match(d + "/Obj/x.obj"), d + "/Obj/x.obj");
  }
  {
    kzsys::NameCaseMatcher again;  // the kept listing
    EXPECT_EQ(again.match(d + "/Obj/a.OBJ"), d + "/Obj/A.obj");
  }
  std::fclose(std::fopen((d + "/Obj/X.OBJ").c_str(), "w"));
  ASSERT_EQ(::unlink((d + "/Obj/A.obj").c_str()), 0);
  {
    kzsys::NameCaseMatcher changed;
    EXPECT_EQ(changed.match(d + "/Obj/x.obj"), d + "/Obj/X.OBJ");
    EXPECT_EQ(changed.match(d + "/Obj/a.obj"), d + "/Obj/a.obj");
  }
  ASSERT_EQ(::rename((d + "/Obj").c_str(), (d + "/Old").c_str()), 0);
  ASSERT_EQ(::mkdir((d + "/Obj").c_str(), 0700), 0);
  std::fclose(std::fopen((d + "/Obj/B.obj").c_str(), "w"));
  {
    kzsys::NameCaseMatcher replaced;
    EXPECT_EQ(replaced.match(d + "/Obj/b.obj"), d + "/Obj/B.obj");
    EXPECT_EQ(replaced.match(d + "/Obj/x.obj"), d + "/Obj/x.obj");
  }
  std::error_code ec;
  std::filesystem::remove_all(d, ec);
}

}  // namespace
