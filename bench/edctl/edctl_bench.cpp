// edctl_bench: the editor control's file services. Generates, then times
// (best of three runs each):
//   find in files: a 200 MB tree of C and code page 932 text (200 files of
//     1 MB in 10 folders), search of one word (case kept), in MB/s, beside
//     grep -rn and rg -n (when installed);
//   load: detection and load of 10 MB in each file type (1, 2, 3, 5, 6),
//     beside iconv to UTF-8 (and nkf --guess when installed);
// and reports the peak memory of the process.
//
//   edctl_bench [WORK_FOLDER]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kzedfiles/files.h"
#include "kzedfiles/search.h"
#include "kzedtext/document.h"
#include "kzsys/files.h"
#include "kzsys/process.h"
#include "kzsys/text.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFiles = 200, kFolders = 10, kFileBytes = 1024 * 1024, kLoadBytes = 10 * 1024 * 1024;
const char kWord[] = "kzcount";

std::string sjis(const char* utf8) {
  std::string s;
  if (!kzsys::utf8_to_sjis(utf8, s)) std::exit(1);
  return s;
}

// Lines of C with Japanese comments, LF ends, size bytes.
std::string generate(size_t size, size_t seed) {
  const std::string jp[] = {sjis("カウンタを更新する"), sjis("値を加算します。表示の更新"),
                            sjis("日本語のコメント行です"), sjis("処理の説明：割り込み禁止区間")};
  std::string text;
  text.reserve(size + 256);
  char buf[160];
  for (size_t i = seed; text.size() < size; ++i) {
    switch (i % 8) {
      case 0: std::snprintf(buf, sizeof buf, "\t%s += value_%06zu; /* ", kWord, i); break;
      case 3: std::snprintf(buf, sizeof buf, "\tprint_%s(limit_%zu); // ", kWord, i % 977); break;
      default: std::snprintf(buf, sizeof buf, "static int item_%06zu = %zu; // ", i, i * 7 % 1000); break;
    }
    text += buf + jp[i % 4] + "\n";
  }
  return text;
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool have(const char* tool) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  for (size_t i = 0; i <= p.size();) {
    const size_t j = std::min(p.find(':', i), p.size());
    if (access((p.substr(i, j - i) + "/" + tool).c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

// Output goes to a file: GNU grep stops at the first match when its output
// is /dev/null (and, in a UTF-8 locale, in a "binary" code page 932 file).
std::string g_out = "/dev/null";
double time_child(const std::vector<std::string>& argv) {
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    kzsys::ProcessOptions o;
    o.stdout_path = g_out;
    o.stderr_path = g_out + ".err";
    o.env = {"LC_ALL=C"};  // bytes, not a locale's characters
    pid_t pid;
    const double t0 = now();
    if (!kzsys::spawn_process(argv, o, pid)) return -1;
    const int st = kzsys::wait_process(pid);
    if (st != 0 && st != 1) return -1;  // grep: 1 is no match
    best = std::min(best, now() - t0);
  }
  return best;
}

struct CountSink : kzedfiles::SearchSink {
  uint32_t hits = 0;
  void Hit(const std::string&, uint32_t, std::string_view) override { ++hits; }
  void Finished(const std::string&, uint32_t) override {}
  void ShowMessage(int, const std::string&, kzedtext::MessageIcon) override {}
};

struct QuietHost : kzedfiles::FileHost {
  void ShowMessage(int, const std::string&, kzedtext::MessageIcon) override {}
  kzedfiles::IllegalAnswer AskIllegalChar(uint8_t, const std::string&) override {
    return kzedfiles::IllegalAnswer::kConvertAll;
  }
  bool AskConversion(bool*, bool*) override { return false; }
  void BackupCreated(const std::string&) override {}
  void Changed() override {}
};

void line(const char* what, double ours, const char* peer, double theirs, double target) {
  if (theirs <= 0) {
    std::printf("%-22s %8.3f s   %-28s (not installed)\n", what, ours, peer);
    return;
  }
  std::printf("%-22s %8.3f s   %-28s %8.3f s   ratio %.2f (target <= %.0f)\n", what, ours, peer, theirs,
              ours / theirs, target);
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/edctl_bench.XXXXXX";
  std::string dir = argc > 1 ? argv[1] : "";
  if (dir.empty()) {
    if (!mkdtemp(tmpl)) return 1;
    dir = tmpl;
  }
  const fs::path tree = fs::path(dir) / "tree";
  fs::create_directories(tree);
  for (size_t i = 0; i < kFiles; ++i) {
    const fs::path f = tree / ("dir" + std::to_string(i % kFolders)) / ("file" + std::to_string(i) + ".c");
    fs::create_directories(f.parent_path());
    if (!kzsys::write_file_atomic(f.string(), generate(kFileBytes, i * 1000))) return 1;
  }
  g_out = dir + "/child.out";
  const double mb = double(kFiles * kFileBytes) / (1024 * 1024);

  kzedfiles::SearchSettings s;
  if (!kzedfiles::MakeSearchSettings(kWord, tree.string(), "*.c", 1, false, dir + "/FindWord.txt", &s)) return 1;
  double find = 1e9;
  uint32_t hits = 0;
  for (int k = 0; k < 3; ++k) {
    CountSink sink;
    std::atomic<bool> running{true};
    const double t0 = now();
    hits = kzedfiles::RunSearch(s, sink, running);
    find = std::min(find, now() - t0);
  }
  std::printf("find in files: %.0f MB, %u hits, %.0f MB/s\n", mb, hits, mb / find);
  line("find in files", find, "grep -rn", time_child({"grep", "-rn", kWord, tree.string()}), 2);
  line("find in files", find, "rg -n", have("rg") ? time_child({"rg", "-n", kWord, tree.string()}) : -1, 2);

  // Load in each type.
  const std::string text = generate(kLoadBytes, 7);
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  struct Type {
    uint16_t type;
    const char* name;
    std::string bytes;
    const char* from;
  } types[] = {{1, "sjis-crlf", crlf, "CP932"}, {5, "sjis-lf", text, "CP932"}, {3, "euc-lf", {}, "EUC-JP"},
               {6, "euc-crlf", {}, "EUC-JP"}, {2, "utf16", {}, "UTF-16"}};
  kzedfiles::ConvertForSave(text, kzedfiles::kEncodingEuc, true, types[2].bytes);
  kzedfiles::ConvertForSave(crlf, kzedfiles::kEncodingEuc, true, types[3].bytes);
  kzedfiles::ConvertForSave(crlf, kzedfiles::kEncodingUnicode, true, types[4].bytes);
  for (Type& t : types) {
    const std::string path = dir + "/load-" + t.name + ".txt";
    kzsys::write_file_atomic(path, t.bytes);
    double best = 1e9;
    uint16_t got = 0;
    for (int k = 0; k < 3; ++k) {
      kzedtext::EditDocument doc;
      QuietHost host;
      kzedfiles::FileIo io(doc, host, 0x0411);
      const double t0 = now();
      io.Load(path, 4, false, nullptr);
      best = std::min(best, now() - t0);
      got = io.state().file_type;
    }
    char what[48];
    std::snprintf(what, sizeof what, "load %s (type %u)", t.name, got);
    line(what, best, (std::string("iconv -f ") + t.from).c_str(),
         time_child({"iconv", "-f", t.from, "-t", "UTF-8", path}), 2);
    if (have("nkf")) line(what, best, "nkf --guess", time_child({"nkf", "--guess", path}), 2);
    if (got != t.type) std::printf("edctl_bench: %s detected as %u\n", t.name, got);
  }
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak memory: %ld MB\n", ru.ru_maxrss / 1024);
  if (argc <= 1) fs::remove_all(dir);
  return 0;
}
