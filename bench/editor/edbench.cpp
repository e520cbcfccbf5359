// edbench: the editor text core's benchmark. Generates a 10 MB code page
// 932 text of 200,000 lines (Japanese comments and C, bare LF, 100,000
// occurrences of one word), then times (best of three runs unless said):
//   load:   read, legal-character check, LF -> CR LF, line table and the
//           comment state of every line, beside iconv -f CP932 -t UTF-8;
//   RepAll: the 100,000 matches replaced by a longer word with undo at the
//           default stack size, beside LC_ALL=C sed 's/WORD/LONGER/g' (each
//           best of five);
// and checks that the replaced text equals sed's output; then the hostile
// cases, without targets:
//   find:   StartFind with pattern syntax for "^$", ".*" and "[z-a]" (none
//           matches) over a 2 MB text of one line, beside grep -E -c with
//           the same meaning;
//   typing: 200,000 characters typed one by one (lines of 60), beside a
//           plain append loop of the same bytes.
//
//   edbench [WORK_FOLDER]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kzedtext/document.h"
#include "kzedtext/util.h"
#include "kzsys/files.h"
#include "kzsys/process.h"
#include "kzsys/text.h"

namespace {

constexpr size_t kLines = 200000;
constexpr size_t kBytes = 10 * 1024 * 1024;
const char kWord[] = "kzcount";
const char kLonger[] = "kzcount_total";

std::string sjis(const char* utf8) {
  std::string s;
  if (!kzsys::utf8_to_sjis(utf8, s)) {
    std::fprintf(stderr, "edbench: no code page 932 conversion\n");
    std::exit(1);
  }
  return s;
}

// Even lines hold the word once; odd lines never do. Lines are padded so
// that the text comes to kBytes.
std::string generate() {
  const std::string jp[] = {sjis("カウンタを更新する"), sjis("値を加算します。表示の更新"),
                            sjis("日本語のコメント行です"), sjis("処理の説明：割り込み禁止区間")};
  std::string text;
  text.reserve(kBytes + 256);
  char buf[256];
  for (size_t i = 0; i < kLines; ++i) {
    const std::string& c = jp[i % 4];
    std::string line;
    switch (i % 8) {
      case 0:
        std::snprintf(buf, sizeof buf, "\t%s += value_%06zu; /* ", kWord, i);
        line = buf + c + " */";
        break;
      case 2:
        std::snprintf(buf, sizeof buf, "\tif (%s > limit_%zu) return; // ", kWord, i % 977);
        line = buf + c;
        break;
      case 4:
        std::snprintf(buf, sizeof buf, "\ttable[%zu] = %s; /* ", i % 4096, kWord);
        line = buf + c;  // a block comment that the next line closes
        break;
      case 5:
        line = "\t   " + c + " */ x = y + " + std::to_string(i) + ";";
        break;
      case 6:
        std::snprintf(buf, sizeof buf, "\t%s = 0; // ", kWord);
        line = buf + c;
        break;
      default:
        std::snprintf(buf, sizeof buf, "static int item_%06zu = %zu; // ", i, i * 7 % 1000);
        line = buf + c;
        break;
    }
    text += line;
    // Pad toward the mean line length the size asks for.
    const size_t want = (i + 1) * kBytes / kLines;
    if (text.size() + 1 < want) text.append(want - text.size() - 1, ' ');
    text += '\n';
  }
  return text;
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Best wall time of runs (three by default) of a child, its output to
// out_path.
double time_child(const std::vector<std::string>& argv, const std::string& out_path,
                  const std::vector<std::string>& env = {}, int runs = 3) {
  double best = 1e9;
  for (int k = 0; k < runs; ++k) {
    kzsys::ProcessOptions o;
    o.stdout_path = out_path;
    o.env = env;
    pid_t pid;
    const double t0 = now();
    if (!kzsys::spawn_process(argv, o, pid) || kzsys::wait_process(pid) != 0) {
      std::fprintf(stderr, "edbench: %s failed\n", argv[0].c_str());
      std::exit(1);
    }
    best = std::min(best, now() - t0);
  }
  return best;
}

void report(const char* ours, double t_ours, const char* theirs, double t_theirs, double target) {
  if (target > 0)
    std::printf("%-8s %8.3f s   %-36s %8.3f s   ratio %.2f (target <= %.1f)\n", ours, t_ours, theirs, t_theirs,
                t_ours / t_theirs, target);
  else
    std::printf("%-8s %8.4f s   %-36s %8.4f s   ratio %.2f\n", ours, t_ours, theirs, t_theirs, t_ours / t_theirs);
}

// Best of three of f().
template <typename F>
double best_of_three(F&& f) {
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    const double t0 = now();
    f();
    best = std::min(best, now() - t0);
  }
  return best;
}

// grep's status 1 (no line selected) is its answer here, not a failure.
double time_grep(const std::vector<std::string>& argv) {
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    kzsys::ProcessOptions o;
    o.stdout_path = "/dev/null";
    o.env = {"LC_ALL=C"};
    pid_t pid;
    const double t0 = now();
    if (!kzsys::spawn_process(argv, o, pid) || kzsys::wait_process(pid) > 1) {
      std::fprintf(stderr, "edbench: %s failed\n", argv[0].c_str());
      std::exit(1);
    }
    best = std::min(best, now() - t0);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/edbench.XXXXXX";
  std::string dir = argc > 1 ? argv[1] : "";
  if (dir.empty()) {
    if (!mkdtemp(tmpl)) return 1;
    dir = tmpl;
  }
  const std::string src = dir + "/text.c", sed_out = dir + "/sed.out";
  const std::string text = generate();
  if (!kzsys::write_file_atomic(src, text)) {
    std::fprintf(stderr, "edbench: cannot write %s\n", src.c_str());
    return 1;
  }
  std::printf("text: %zu bytes, %zu lines, %zu matches of \"%s\"\n", text.size(), kLines, kLines / 2, kWord);

  // Load.
  double load = 1e9;
  uint32_t lines = 0;
  for (int k = 0; k < 3; ++k) {
    kzedtext::EditDocument doc;
    const double t0 = now();
    std::string bytes;
    if (!kzedtext::ReadFileForEditing(src, bytes)) return 1;
    if (kzedtext::FindIllegalChar(bytes) != std::string::npos) {
      std::fprintf(stderr, "edbench: illegal character in the text\n");
      return 1;
    }
    doc.SetText(std::move(bytes));
    load = std::min(load, now() - t0);
    lines = doc.LineCount();
  }
  const double iconv = time_child({"iconv", "-f", "CP932", "-t", "UTF-8", src}, "/dev/null");
  report("load", load, "iconv -f CP932 -t UTF-8", iconv, 2);
  if (lines != kLines + 1) std::printf("edbench: %u lines read\n", lines);

  // Replace all.
  double rep = 1e9;
  std::string replaced;
  int32_t count = 0;
  // Best of five on both sides: a shared machine's noise hits single runs.
  for (int k = 0; k < 5; ++k) {
    kzedtext::EditDocument doc;
    doc.SetText(text);
    doc.SetDispFindAllResult(false);
    const double t0 = now();
    count = doc.RepAll(kWord, kLonger, 1, 1, false, true, false, false);
    rep = std::min(rep, now() - t0);
    if (k == 0) replaced = doc.Text();
  }
  const std::string expr = std::string("s/") + kWord + "/" + kLonger + "/g";
  const double sed = time_child({"sed", expr, src}, sed_out, {"LC_ALL=C"}, 5);
  report("RepAll", rep, "LC_ALL=C sed 's/WORD/LONGER/g'", sed, 0.8);
  std::string sed_text, ours;
  kzsys::read_file(sed_out, sed_text);
  kzedtext::ConvertBareLineFeeds(sed_text, ours);
  if (count != static_cast<int32_t>(kLines / 2) || ours != replaced) {
    std::printf("edbench: RepAll gave %d replacements and %s text than sed\n", count,
                ours == replaced ? "the same" : "another");
    return 1;
  }
  // Hostile searches over one 2 MB line.
  const std::string one_line(2 << 20, 'b');
  const std::string line_path = dir + "/line.txt";
  if (!kzsys::write_file_atomic(line_path, one_line + "\n")) return 1;
  struct Hostile {
    const char *pattern, *grep, *label;
  };
  const Hostile hostile[] = {{"^$", "^$", "find ^$"}, {".*", "\\.\\*", "find .*"}, {"[z-a]", "[-az]", "find [z-a]"}};
  for (const Hostile& h : hostile) {
    kzedtext::EditDocument doc;
    doc.SetText(one_line);
    int32_t found = 0;
    const double ours = best_of_three([&] { found = doc.StartFind(h.pattern, 1, 1, false, false, true, false); });
    if (found != -1) std::printf("edbench: %s found at %d\n", h.pattern, found);
    const std::string theirs = std::string("grep -E -c '") + h.grep + "'";
    report(h.label, ours, theirs.c_str(), time_grep({"grep", "-E", "-c", h.grep, line_path}), 0);
  }

  // Typing.
  std::string keys;
  for (size_t i = 0; i < 200000; ++i) keys += (i % 61 == 60) ? '\n' : static_cast<char>('a' + i % 26);
  size_t typed_len = 0;
  const double typing = best_of_three([&] {
    kzedtext::EditDocument doc;
    for (char c : keys) doc.Type(std::string_view(&c, 1));
    typed_len = doc.Length();
  });
  size_t appended_len = 0;
  const double append = best_of_three([&] {
    std::string s;
    for (char c : keys) {
      if (c == '\n') s += '\r';
      s += c;
    }
    appended_len = s.size();
  });
  if (typed_len != appended_len) std::printf("edbench: typed %zu bytes, appended %zu\n", typed_len, appended_len);
  report("typing", typing, "append loop of the same bytes", append, 0);

  if (argc <= 1) {
    unlink(line_path.c_str());
    unlink(src.c_str());
    unlink(sed_out.c_str());
    rmdir(dir.c_str());
  }
  return 0;
}
