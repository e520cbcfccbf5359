// anadrive's option reader: its own options, the long options of the front
// end, the sources, and the words each phase program receives.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "driver_state.h"
#include "kzana/anadrive.h"

namespace kzana::drive {
namespace {

// Long options that take the next argument v and forward option=v.
constexpr const char* kValueForwarded[] = {"--diag_error",   "--diag_remark", "--diag_suppress",
                                           "--diag_warning", "--error_limit", "--error_output",
                                           "--include_directory"};
// Long options that take the next argument; both are dropped.
constexpr const char* kValueDropped[] = {"--create_pch", "--pch_dir", "--pch_mem", "--use_pch",
                                         "--xref",       "--list",    "--ii_file", "--output"};
// Long options without a value that are accepted and not passed on. An entry here does not consume
// the following word, unlike those in kValueDropped.
constexpr const char* kDropped[] = {"--preprocess",     "--no_line_commands", "--linkfortran",
                                    "--no_complexlib",  "--pch",              "--pch_messages",
                                    "--no_pch_messages", "--comments",        "--old_line_commands",
                                    "--dependencies",   "--no_code_gen",      "--no_il_lowering",
                                    "--implicit_include", "--no_implicit_include"};

// Compares whole words, so a form such as "--diag_error=5" matches no list and reaches the front
// end unchanged through the last branch of long_option.
template <size_t N>
bool in(const char* const (&list)[N], const std::string& w) {
  for (const char* e : list)
    if (w == e) return true;
  return false;
}

// A source: a "." in the second, third or fourth place from the end.
bool is_source(const std::string& w) {
  // "a.c" matches at k = 2 and "x.cpp" at k = 4, while "x.html" does not match, its dot being
  // fifth from the end. The check on n keeps short words from being indexed before their start.
  size_t n = w.size();
  for (size_t k = 2; k <= 4; ++k)
    if (n >= k && w[n - k] == '.') return true;
  return false;
}

// 0 when p is a folder, else the error to report.
int folder_error(const std::string& p) {
  struct stat sb;
  // errno is returned at once, before another call can change it. A path that exists but is no
  // folder gives ENOTDIR.
  if (::stat(p.c_str(), &sb) != 0) return errno;
  return S_ISDIR(sb.st_mode) ? 0 : ENOTDIR;
}

// Walks the arguments once, from left to right, and writes straight into the settings, so a later
// option overrides an earlier one. The index i is shared by the methods: one that needs a value
// takes a[++i], and run then continues behind it.
struct Reader {
  Settings& s;
  const std::vector<std::string>& a;
  size_t i = 0;

  std::vector<std::string>& front() { return s.args[kFront]; }
  bool has_next() const { return i + 1 < a.size(); }

  // -W<c>,<arg>[,<arg>...]: each argument to the phase of c; "\," keeps a
  // comma inside an argument.
  void forward(const std::string& w) {
    // The caller has checked that w has at least four characters with a comma at index 3, so the
    // phase letter can be read directly. The value -1 remains for a letter that names no phase.
    int phase = -1;
    char c = w[2];
    if (c == 'e') phase = kFront;
    else if (c == 'i') phase = kConvert;
    else if (c == 'g') phase = kFlow;
    std::vector<std::string> parts;
    std::string cur;
    // Index 4 is the first character after "-We,". As an example, "-We,a\,b,c" gives the two
    // arguments "a,b" and "c".
    for (size_t k = 4; k < w.size(); ++k) {
      if (w[k] == '\\' && k + 1 < w.size() && w[k + 1] == ',') {
        cur += ',';
        ++k;
      } else if (w[k] == ',') {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += w[k];
      }
    }
    // The last argument has no comma behind it and is added here. For "-We," this adds an empty
    // one, which the next loop reports.
    parts.push_back(cur);
    // The arguments are checked before the first is forwarded, so an option with an empty part
    // changes nothing.
    for (const std::string& p : parts) {
      if (p.empty()) {
        report(s, 2, w);
        return;
      }
    }
    if (phase < 0) return;  // "-W/,...": names no phase
    for (std::string& p : parts) s.args[phase].push_back(std::move(p));
  }

  void program_folder(const std::string& w) {
    if (w.rfind("-YM", 0) == 0) return;
    size_t comma = w.find(',');
    // The comma must be there and a folder must follow it; otherwise the programs keep their
    // paths.
    if (comma == std::string::npos || comma + 1 >= w.size()) {
      report(s, 2, w);
      return;
    }
    std::string dir = w.substr(comma + 1);
    if (dir.back() != '/') dir += '/';
    // Several letters may share one folder: "-Yei,/opt/x" sets the front end and the converter to
    // programs in "/opt/x/". Letters from the list below are accepted without effect.
    for (size_t k = 2; k < comma; ++k) {
      char c = w[k];
      if (c == 'e') s.programs[kFront] = dir + phase_file(kFront);
      else if (c == 'i') s.programs[kConvert] = dir + phase_file(kConvert);
      else if (c == 'g') s.programs[kFlow] = dir + phase_file(kFlow);
      else if (!std::strchr("0FIPSablpqr", c)) {
        report(s, 2, "Y");
        return;
      }
    }
  }

  // False ends the reading of options.
  bool long_option(const std::string& w) {
    if (w == "--") {
      report(s, 12, w);
      return true;
    }
    // Takes the next word whatever it looks like, even if it starts with a dash. When there is
    // none, message 8 is shown and the option is dropped.
    auto value = [&](std::string& v) {
      if (!has_next()) {
        report(s, 8, w);
        return false;
      }
      v = a[++i];
      return true;
    };
    std::string v;
    if (in(kValueForwarded, w)) {
      if (value(v)) front().push_back(w + "=" + v);
    } else if (in(kValueDropped, w)) {
      // The value is read just to move past it; otherwise a file name given here could be taken
      // for a source.
      value(v);
    } else if (w == "--instantiate") {
      if (value(v)) {
        front().push_back("--instantiate=" + v);
        // An explicit instantiation mode replaces the default one, so the default must be switched
        // off.
        s.instantiate_used = false;
      }
    } else if (w == "--c" || w == "--old_c" || w == "--no_svr4" || w == "--svr4") {
      front().push_back(w);
      s.cpp = false;
      s.instantiate_used = false;
      // Dialect 2 stands for "--ec++", which makes no sense once the C language is chosen. The
      // other dialects stay.
      if (s.dialect == 2) s.dialect = 0;
    } else if (w == "--bool") {
      s.boolean = true;
      s.cpp = true;
    } else if (w == "--cfront_2.1" || w == "--cfront_3.0" || w == "--strict") {
      s.mode_option = w;
      s.cpp = true;
    } else if (w == "--c++" || w == "--ec++") {
      front().push_back(w);
      s.cpp = true;
    } else if (w == "--no_exceptions") {
      front().push_back(w);
      s.exceptions = false;
    } else if (!in(kDropped, w)) {
      // A long option that is not known here goes to the front end as written.
      front().push_back(w);
    }
    return true;
  }

  // False ends the reading of options.
  bool option(const std::string& w) {
    char c = w.size() > 1 ? w[1] : '\0';
    std::string rest = w.size() > 2 ? w.substr(2) : std::string();
    // These three are compared as whole words before the switch, so they do not fall into its
    // default case, which ignores what it does not know.
    if (w == "-#") { s.dry_run = true; return true; }
    if (w == "-###") { s.echo = true; return true; }
    if (w == "-$") { s.last_phase = kFront; return true; }
    if (c == '-') return long_option(w);
    switch (c) {
      case 'A':
        if (!rest.empty()) report(s, 12, w);
        return true;
      case 'B':
        front().push_back("--line_comment");
        return true;
      case 'D':
      case 'U':
        // An attached name is forwarded as one word, a separate one as two. "-I" below differs: it
        // joins a separate folder to the option.
        if (!rest.empty()) {
          front().push_back(w);
        } else if (has_next()) {
          front().push_back(w);
          front().push_back(a[++i]);
        } else {
          report(s, 8, w);
          return false;
        }
        return true;
      case 'H':
        front().push_back(rest.rfind("f=", 0) == 0 ? "--trace_includes_output=" + rest.substr(2) : w);
        return true;
      case 'I':
        if (!rest.empty()) front().push_back(w);
        else if (has_next()) front().push_back("-I" + a[++i]);
        else report(s, 8, w);
        return true;
      case 'J': {
        std::string d = rest;
        if (d.empty()) {
          if (!has_next()) {
            report(s, 8, w);
            // Message 8 returns to its caller, so the run has to be ended explicitly here.
            throw DriverExit{1};
          }
          d = a[++i];
        }
        // The first letter of the value decides. An unknown letter or an empty value leaves the
        // dialect as it was.
        switch (d.empty() ? '\0' : d[0]) {
          case 'a': s.dialect = 0; break;
          case 'c': s.dialect = 1; break;
          case 'e': s.dialect = 2; break;
          case 's': s.dialect = 3; break;
          case 't': s.dialect = 2; break;
          default: break;
        }
        return true;
      }
      case 'K': {
        std::string list = rest;
        if (list.empty()) {
          if (!has_next()) {
            report(s, 8, w);
            return true;
          }
          list = a[++i];
        }
        size_t b = 0;
        // The "<=" lets a list that ends with a comma finish with one empty entry, which matches
        // nothing.
        while (b <= list.size()) {
          size_t e = list.find(',', b);
          std::string sub = list.substr(b, e == std::string::npos ? std::string::npos : e - b);
          // The sources read so far are what counts, so "-Kmerge" has to stand before the first
          // file name. Message 15 ends the run.
          if (sub == "merge" && !s.sources.empty()) report(s, 15);
          if (sub == "cover") report(s, 12, "-Kcover");
          if (e == std::string::npos) break;
          b = e + 1;
        }
        return true;
      }
      case 'E':
      case 'P':
      case 'S':
      case 'c':
      case 'k':
        // "-kanji=" is the one form in this group that has an effect. The code name is compared by
        // its start, and an unknown one is passed over.
        if (w.rfind("-kanji=", 0) == 0) {
          std::string code = w.substr(7);
          if (code.empty()) report(s, 8, "-kanji");
          else if (code.rfind("SJIS", 0) == 0) front().push_back("-zfe=Fkanji-sjis");
          else if (code.rfind("EUC", 0) == 0) front().push_back("-zfe=Fkanji-euc");
        }
        return true;
      case 'V':
        if (!rest.empty()) {
          report(s, 12, w);
        } else {
          s.version = true;
          // The front end's version option is a small "v", that of the other two programs a
          // capital one.
          front().push_back("-v");
          s.args[kConvert].push_back("-V");
          s.args[kFlow].push_back("-V");
        }
        return true;
      case 'W':
        if (w == "-W-,-H") {
          for (const char* line : kzana::anadrive_hidden_help()) std::printf("%s\n", line);
          std::fflush(stdout);
          throw DriverExit{0};
        }
        if (w.size() >= 4 && w[3] == ',' && std::strchr("eig/", w[2])) {
          // The test above guarantees the length and the comma that forward relies on.
          forward(w);
        } else if (!(w.size() >= 4 && w[2] == '-' && w[3] == ',')) {
          report(s, 12, w);
        }
        return true;
      case 'X':
        report(s, 12, w);
        return true;
      case 'Y':
        program_folder(w);
        return true;
      case 'a':
        if (w == "-a") {
          s.mode_option = "--strict";
          s.cpp = true;
        } else if (w.rfind("-arc=", 0) == 0) {
          std::string f = w.substr(5);
          if (f == "ANSI") {
            s.family = "604";
            s.mode_option = "--strict";
            s.cpp = true;
          } else if (f.rfind("604", 0) == 0) {
            s.family = "604";
          } else {
            s.family = f;
          }
          // This writes the three program paths anew, so a "-Y" folder stays in force when it
          // comes after "-arc=".
          find_phase_programs(s);
        }
        return true;
      case 'd':
        if (w == "-d") {
          // The word after a bare "-d" is skipped so that it is not read as a source; "-o" does
          // the same.
          if (has_next()) ++i;
        } else if (w.rfind("-dir=", 0) == 0) {
          if (w.size() == 5) report(s, 8, "-dir");
          else s.output_folder = w.substr(5);
        }
        return true;
      case 'j':
      case 'm':
      case 'r':
        front().push_back(w);
        return true;
      case 'o':
        if (w == "-o" && has_next()) ++i;
        return true;
      case 'v':
        if (w == "-va=log") {
          s.logic = true;
          // The logic mode needs the third phase, so the last phase moves with it. A later "-$"
          // would set it back to the front end.
          s.last_phase = kFlow;
        } else if (w.rfind("-va", 0) == 0) {
          report(s, 2, "va");
        } else {
          s.echo = true;
        }
        return true;
      case 'w':
        // "-w0" becomes the front end's "-w", levels 1 to 8 are accepted without effect, and the
        // rest, a bare "-w" included, is reported.
        if (w == "-w0") front().push_back("-w");
        else if (!(w.size() == 3 && w[2] >= '1' && w[2] <= '8')) report(s, 2, w);
        return true;
      default:
        return true;  // accepted and ignored
    }
  }

  void run() {
    // The loop counter is the member i, not a local, because the option methods advance it past
    // the values they take.
    for (i = 0; i < a.size(); ++i) {
      std::string w = a[i];
      // "/" stands for "-" in an option; a word with a further "/" is a path.
      bool slash_option = w.size() > 1 && w[0] == '/' && w.find('/', 1) == std::string::npos;
      if (slash_option) w[0] = '-';
      if (w.size() > 1 && w[0] == '-') {
        if (!option(w)) return;
        continue;
      }
      // A word that is neither an option nor shaped like a source is skipped without a message.
      if (!is_source(w)) continue;
      SourceEntry e;
      e.name = w;
      size_t slash = w.rfind('/');
      std::string base = slash == std::string::npos ? w : w.substr(slash + 1);
      size_t dot = base.rfind('.');
      // The last dot alone is cut, so "src/a.b.c" gets the database "a.b.q". The folder of the
      // source does not carry over.
      if (dot != std::string::npos) base.erase(dot);
      e.database = base + ".q";
      s.sources.push_back(std::move(e));
    }
  }
};

}  // namespace

// Indexed by Phase, so the order of the names must follow that enum and phase must lie between 0
// and 2.
const char* phase_file(int phase) {
  static const char* const names[] = {"srcfront", "ilconv", "flowscan"};
  return names[phase];
}

// Needs root and family to be set. With root "/t/" and family "604" the front end becomes
// "/t/lib/604/srcfront".
void find_phase_programs(Settings& s) {
  for (int p = 0; p < 3; ++p) s.programs[p] = s.root + "lib/" + s.family + "/" + phase_file(p);
}

void parse_driver_options(Settings& s, const std::vector<std::string>& args) {
  Reader{s, args}.run();
  // Done after the reading because "-dir=" may follow the sources it applies to. The folder is
  // checked first, and report_system leaves by an exception, so the names are changed only for a
  // folder that exists.
  if (!s.output_folder.empty()) {
    if (int e = folder_error(s.output_folder)) report_system(3, s.output_folder, e);
    std::string prefix = s.output_folder;
    if (prefix.back() != '/') prefix += '/';
    for (SourceEntry& e : s.sources) e.database = prefix + e.database;
  }
}

}  // namespace kzana::drive
