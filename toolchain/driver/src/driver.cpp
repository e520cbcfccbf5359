// ccdrive's run: start-up (stop event, signals, environment, options, chip
// check, level defaults), the private work folder, the per-source phases
// (compile, optimise, assemble, object), the link and the clean-up.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "kzcpuinfo/cpuinfo.h"
#include "kzdrv/argparse.h"
#include "kzdrv/ccdrive.h"
#include "kzsys/event.h"
#include "kzsys/process.h"
#include "kzsys/signals.h"
#include "kzsys/toolroot.h"

namespace kzdrv {

const ArgOption* driver_option_table();
void handle_plain(Driver& d, const std::string& arg);
void handle_option(Driver& d, const ArgOption& o, const ArgValue& v);
std::vector<std::string> lib604_dirs();

// The stop watcher only sets this; the main thread acts on it.
std::atomic<bool> g_stop_requested{false};

std::string unquote(const std::string& n) {
  if (n.size() >= 2 && n.front() == '"' && n.back() == '"') return n.substr(1, n.size() - 2);
  return n;
}

// name.ext: the extension (after the last '.' that no '/' follows) replaced.
std::string with_ext(const std::string& name, const std::string& ext) {
  const std::string n = unquote(name);
  const size_t dot = n.rfind('.');
  const size_t slash = n.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    return n.substr(0, dot + 1) + ext;
  return n + "." + ext;
}

std::string stem_of(const std::string& name) {
  const std::string n = unquote(name);
  const size_t slash = n.find_last_of("/\\");
  if (slash != std::string::npos) return n.substr(slash + 1);
  if (n.size() >= 2 && n[1] == ':') return n.substr(2);
  return n;
}

class DriverSink : public ArgSink {
 public:
  explicit DriverSink(Driver& d) : d_(d) {}
  void plain(const std::string& arg) override { handle_plain(d_, arg); }
  void option(const ArgOption& o, const ArgValue& v) override { handle_option(d_, o, v); }
  void error(int code, const std::string& detail) override { d_.message(code, detail, true); }

 private:
  Driver& d_;
};

void Driver::read_options(const std::vector<std::string>& argv, const std::string& default_file) {
  DriverSink sink(*this);
  if (parse_arguments(argv, default_file, driver_option_table(), sink) < 0) message(9008);
}

void Driver::apply_level_defaults() {
  if (s.level == 0) {
    s.eopt = s.lib = s.unroll = false;
    s.alias = s.volatile_io = true;
    s.inline_names.clear();
    s.xauto = 0;
  }
  if (s.level == 0 && !s.explicit_level0) {
    s.level = 3;
    default_mode = true;
    if (s.schedule != 1) asmopt_default_mode = true;
  }
}

void Driver::check_stop() {
  if (g_stop_requested.load()) throw DriverExit{3};
  // 9016 and 9019 both end the driver with status 3.
  if (kzsys::interrupted()) message(kzsys::interrupt_signal() == SIGTERM ? 9019 : 9016);
}

void Driver::check_cpu() {
  if (s.cpu.empty()) {
    message(4001);
    throw DriverExit{2};
  }
  const int rc = roze_load_cpu_info(kCpuFamilyKz, s.cpu.c_str(), tool_root.c_str(),
                                    s.cif.empty() ? nullptr : s.cif.c_str());
  switch (rc) {
    case 0: {
      if (roze_get_file_number() < 1) message(9020, roze_get_file_name(), true);
      const char* core = roze_get_core_name();
      const std::string name = core ? core : "";
      if (name == "KZ") {
        core_kind_ = 4;
      } else if (name == "KZ80") {
        core_kind_ = 5;
      } else {
        message(4003, name, true);
        throw DriverExit{2};
      }
      break;
    }
    case -1: message(4004, s.cif, true); throw DriverExit{2};
    case -3: message(4005, s.cpu, true); throw DriverExit{2};
    case -5: message(9022); break;
    case -6: message(9023, s.cif, true); break;
    default: message(9021); break;
  }
}

void Driver::make_work_dir() {
  std::string tmpl = work_base + "/qccXXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) message(9009, tmpl, true);
  work_dir = buf.data();
}

std::string Driver::new_work_name() { return work_dir + "/qcc" + std::to_string(++work_counter_); }

void Driver::write_option_file(const std::string& path, const std::vector<std::string>& lines,
                               bool quoted) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) message(9009, path, true);
  for (const std::string& l : lines) {
    std::string out;
    if (quoted) {
      out = "\"";
      for (size_t i = 0; i < l.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(l[i]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < l.size()) {
          out += l[i];
          out += l[++i];
        } else if (l[i] == '"' || l[i] == '\\') {
          out += '\\';
          out += l[i];
        } else {
          out += l[i];
        }
      }
      out += '"';
    } else {
      out = !l.empty() && l[0] == '-' ? l : "\"" + l + "\"";
    }
    std::fprintf(f, "%s\n", out.c_str());
    if (s.verbose) std::fprintf(out_, "\t%s\n", out.c_str());
  }
  std::fclose(f);
}

namespace {
bool is_program(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}
}  // namespace

// Runs a tool and waits; a stop request stops the tool before the run ends
// with status 3.
int Driver::run_tool(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::fflush(out_);
  pid_t pid = 0;
  if (!kzsys::spawn_process(argv, {}, pid)) message(9012, program, true);
  int st = 0;
  // The wait returns as soon as the tool ends; in between it looks at the
  // stop flag every 20 ms.
  while (!kzsys::wait_process_for(pid, 20, st)) {
    if (g_stop_requested.load() || kzsys::interrupted()) {
      kill(pid, SIGINT);
      kzsys::wait_process(pid);
      check_stop();
    }
  }
  // A tool ended by a signal failed fatally; asmopt's failure (16) is an error.
  int tool = st < 0 ? 3 : st == 16 ? 2 : st > 3 ? 3 : st;
  if (tool > status) status = tool;
  return tool;
}

void Driver::compile_source(const std::string& src, int kind) {
  const bool asmopt_runs = s.schedule == 1 || s.rmw != 0 || asmopt_default_mode;
  const std::string B = new_work_name();
  const std::string stem = stem_of(src);
  std::string C, A, O, I, R;
  bool has_c = false;
  if (s.P && !s.E) {
    if (!s.output.empty()) C = s.output;
    else if (kind == kSrcC) C = with_ext(stem, "i");
    else if (kind == kSrcCpp) C = with_ext(stem, "ipp");
    has_c = !C.empty();
  } else if (s.S && !s.E && !s.P) {
    const std::string fin = s.output.empty() ? with_ext(stem, "asm") : s.output;
    if (asmopt_runs) {
      C = B + ".sc";
      per_file_.push_back(C);
      A = fin;
    } else {
      C = fin;
    }
    has_c = true;
    I = with_ext(fin, "ii");
    R = with_ext(fin, "obj");
  } else if (s.E) {
    if (s.H) C = "NUL", has_c = true;
  } else if (s.H) {
    C = "/dev/null";
    has_c = true;
  } else {
    if (asmopt_runs) {
      C = B + ".sc";
      per_file_.push_back(C);
      A = s.infasm.empty() ? B + ".asm" : s.infasm;
      if (s.infasm.empty()) per_file_.push_back(A);
    } else {
      C = s.infasm.empty() ? B + ".asm" : s.infasm;
      if (s.infasm.empty()) per_file_.push_back(C);
    }
    has_c = true;
    if (s.c && !s.output.empty()) {
      O = s.output;
    } else if (s.c) {
      O = with_ext(stem, "obj");
    } else {
      O = B + ".obj";
      link_files_.push_back(O);
      link_files_.push_back(B + ".ii");
    }
    I = with_ext(O, "ii");
    R = with_ext(O, "obj");
  }
  if (C == "NUL") C = "/dev/null";
  std::string input = src;

  if (kind <= kSrcCpp) {
    if ((kind == kSrcI || kind == kSrcIpp) && (s.H || s.E || s.P)) return;
    const bool cpp = kind == kSrcIpp || kind == kSrcCpp;
    if (!s.ii && !I.empty()) std::remove(I.c_str());
    const std::string opt = B + "c.opt";
    per_file_.push_back(opt);
    const std::string program = lib_dir + "/cccore";
    if (!is_program(program)) message(9012, program, true);
    std::vector<std::string> lines = list[0];
    if (cpp) {
      for (const char* x : {"--no_guiding_decls", "--no_rtti"}) lines.push_back(x);
      if (!I.empty()) {
        lines.push_back("--ii_file");
        lines.push_back(I);
      }
      if (s.language == 0) lines.push_back("-a");
      if (s.language == 2) {
        lines.push_back("--ec++");
        lines.push_back("-D__embedded_cplusplus");
      }
      static const char* const t[] = {"-tnone", "-tused", "-tall", "-tlocal"};
      if (s.template_mode >= 0 && s.template_mode < 4) lines.push_back(t[s.template_mode]);
      for (const std::string& x : s.fe_extras) lines.push_back(x);
    } else {
      lines.push_back("-m");
      if (s.language == 0) lines.push_back("-a");
      if (s.line_comment) lines.push_back("--line_comment");
      if (s.c99inline) lines.push_back("--c99_inline");
    }
    if (s.P && !s.E && has_c) {
      lines.push_back("-o");
      lines.push_back(C);
    }
    lines.push_back(src);
    lines.push_back("--");
    lines.insert(lines.end(), list[1].begin(), list[1].end());
    if (cpp) lines.push_back(s.language == 2 ? "-zbe=cpplib=lib604e.lib" : "-zbe=cpplib=lib604p.lib");
    if (s.stack) {
      std::string name = s.stack_name;
      if (name.empty())
        name = with_ext(!s.output.empty() && (s.S || s.c) ? s.output : stem, "stk");
      std::remove(name.c_str());
      lines.push_back("-zbe=stack=" + name);
    }
    if (has_c && !(s.P && !s.E)) lines.push_back(C);
    if (s.verbose) std::fprintf(out_, "\n\"%s\" -f \"%s\"\n", program.c_str(), opt.c_str());
    write_option_file(opt, lines, true);
    const int st = run_tool(program, {"-f", opt});
    if (s.cmsg)
      std::fprintf(out_, st < 2 ? "\nCOMPLETED Compile, FOUND NO ERROR : %s\n"
                                : "\nCOMPLETED Compile, FOUND ERRORS : %s\n",
                   src.c_str());
    if (st >= 3) throw DriverExit{3};
    if (st == 2) return;
    check_stop();
    if (!s.hf.empty() && !s.ii && (s.H || s.HH)) {
      std::FILE* f = std::fopen(s.hf.c_str(), "r");
      if (!f) message(9009, s.hf, true);
      char line[256];
      while (std::fgets(line, sizeof line, f)) std::fputs(line, out_);
      std::fclose(f);
      if (s.H) return;
    }
    if (s.E || s.P) return;
    // Recompile record for the pre-linker, written into an empty .ii file.
    std::error_code ec;
    if (cpp && !I.empty() && std::filesystem::exists(I, ec) &&
        std::filesystem::file_size(I, ec) == 0) {
      std::FILE* f = std::fopen(I.c_str(), "a");
      if (!f) message(9009, I, true);
      std::string prog_dir = kzsys::program_path();
      prog_dir = prog_dir.substr(0, prog_dir.rfind('/'));
      std::string rec = "\"" + prog_dir + "/../bin/ccdrive\" -c -@ii -o \"" + R + "\"";
      for (size_t i = 0; i < orig_args_.size(); ++i) {
        const std::string& a = orig_args_[i];
        if (a == "-S" || a == "-@H" || a.rfind("-@Z", 0) == 0 || s.kinds.count(a)) continue;
        if (a == "-o") {
          ++i;
          continue;
        }
        if (a.rfind("-o", 0) == 0) continue;
        // An option holding a blank is quoted too, so that it reads back whole.
        const bool blank = a.find_first_of(" \t") != std::string::npos;
        rec += " " + (a[0] == '-' && !blank ? a : "\"" + a + "\"");
      }
      std::error_code cwd_ec;
      rec += "\n" + std::filesystem::current_path(cwd_ec).string() + "\n" + src + "\n";
      std::fputs(rec.c_str(), f);
      std::fclose(f);
    }
    input = C;

    if (asmopt_runs) {
      const std::string aopt = B + "s.opt";
      per_file_.push_back(aopt);
      const std::string dir = s.tooldir[2].empty() ? lib_dir : s.tooldir[2];
      const std::string prog = dir + "/asmopt";
      if (!is_program(prog)) message(9012, prog, true);
      if (s.verbose)
        std::fprintf(out_, "\n\"%s\" -f \"%s\" -o \"%s\" \"%s\"\n", prog.c_str(), aopt.c_str(),
                     A.c_str(), C.c_str());
      write_option_file(aopt, list[2], false);
      const int st2 = run_tool(prog, {"-f", aopt, "-o", A, C});
      if (st2 >= 3) throw DriverExit{3};
      if (st2 == 2) return;
      check_stop();
      input = A;
    }
  }

  if (kind != kSrcObj) {
    if (s.S || s.E || s.P || s.H) return;
    const std::string aopt = B + "a.opt";
    per_file_.push_back(aopt);
    std::string prog = "objasm";
    if (!s.tooldir[3].empty()) prog = s.tooldir[3] + "/objasm";
    else if (!bin_dir.empty()) prog = bin_dir + "/objasm";
    if (prog != "objasm" && !is_program(prog)) message(9012, prog, true);
    std::vector<std::string> lines = list[3];
    if (s.list) {
      lines.push_back("-lf");
      lines.push_back(with_ext(stem, "lst"));
    }
    if (s.verbose)
      std::fprintf(out_, "\n\"%s\" -f \"%s\" -o \"%s\" \"%s\"\n", prog.c_str(), aopt.c_str(),
                   O.c_str(), input.c_str());
    write_option_file(aopt, lines, true);
    const int st = run_tool(prog, {"-f", aopt, "-o", O, input});
    if (st >= 3) throw DriverExit{3};
    if (st == 2) return;
    check_stop();
    input = O;
  }
  if (s.E || s.P || s.H || s.S || s.c) return;
  link_inputs_.push_back(input);
  if (s.output.empty()) s.output = with_ext(stem_of(src), "abs");
}

void Driver::run_phases() {
  for (const auto& [name, kind0] : s.sources) {
    check_stop();
    auto it = s.kinds.find(name);
    if (it == s.kinds.end()) message(9014, name, true);
    compile_source(name, it->second);
    for (const std::string& f : per_file_) {
      if (s.keep) continue;
      if (s.verbose) std::fprintf(out_, "delete file: %s\n", f.c_str());
      std::remove(f.c_str());
    }
    per_file_.clear();
  }
  check_stop();
  if (status < 2 && !s.E && !s.P && !s.H && !s.S && !s.c && !link_inputs_.empty()) {
    const std::string out = s.output.empty() ? with_ext(stem_of(link_inputs_[0]), "abs") : s.output;
    const std::string lopt = new_work_name() + ".opt";
    link_files_.push_back(lopt);
    std::string prog = "objlink";
    if (!s.tooldir[4].empty()) prog = s.tooldir[4] + "/objlink";
    else if (!bin_dir.empty()) prog = bin_dir + "/objlink";
    if (prog != "objlink" && !is_program(prog)) message(9012, prog, true);
    std::vector<std::string> lines = list[4];
    lines.insert(lines.end(), link_inputs_.begin(), link_inputs_.end());
    if (s.verbose)
      std::fprintf(out_, "\n\"%s\" -f \"%s\" -o \"%s\"\n", prog.c_str(), lopt.c_str(), out.c_str());
    write_option_file(lopt, lines, false);
    const int st = run_tool(prog, {"-f", lopt, "-o", out});
    if (st >= 3) throw DriverExit{3};
  }
}

void Driver::clean_up() {
  if (cleaned_) return;
  cleaned_ = true;
  for (auto* l : {&per_file_, &link_files_})
    for (const std::string& f : *l) {
      if (s.keep) continue;
      if (s.verbose) std::fprintf(out_, "delete file: %s\n", f.c_str());
      std::remove(f.c_str());
    }
  if (!work_dir.empty() && !s.keep) {
    std::error_code ec;
    std::filesystem::remove_all(work_dir, ec);  // the debug database goes with it
    if (s.verbose) std::fprintf(out_, "delete dir : %s\n", work_dir.c_str());
  }
  std::fflush(out_);
}

void Driver::start_up(std::vector<std::string>& argv) {
  const char* kvlang = std::getenv("KVLANG");
  const std::string lang = kvlang ? kvlang : "";
  language = lang == "EUC" ? 2 : lang == "SJIS" ? 1 : 0;
  if (argv.size() > 1 && argv[1].rfind("$$$", 0) == 0) {
    std::string name = argv[1].substr(3, 255);
    if (name.empty()) name = "VeltrixCtrlC";
    argv.erase(argv.begin() + 1);
    std::shared_ptr<kzsys::NamedEvent> ev(kzsys::NamedEvent::open(name).release());
    if (ev) {
      std::thread([ev] {
        while (!ev->wait(-1)) {
        }
        g_stop_requested.store(true);
      }).detach();
    }
  }
  kzsys::install_interrupt_handler();
  const char* tmp = std::getenv("TMP");
  work_base = tmp && *tmp ? tmp : ".";
  s.libdirs = lib604_dirs();
  lib604_set = std::getenv("LIB604") != nullptr;
  tool_root = kzsys::tool_root();
  const char* kvtool = std::getenv("KVTOOL");
  lib_dir = tool_root + "lib/604";
  if (kvtool && *kvtool) bin_dir = tool_root + "bin";
}

int Driver::run(const std::vector<std::string>& argv_in) {
  std::vector<std::string> argv(argv_in);
  if (argv.size() == 2 && (argv[1] == "-help" || argv[1] == "--help")) {
    std::fputs(
        "usage: ccdrive [-option ...] source-file ...\n"
        "  C and C++ sources go through the compiler proper, assembler sources through objasm,\n"
        "  and the objects through objlink.\n"
        "  -cpu name      target chip (required)    -o file     output file\n"
        "  -c  -S  -E  -P stop after the object, the assembly, the preprocessing\n"
        "  -g             debugging information     -O level    optimisation\n"
        "  -I dir         include folder            -D name[=value]  macro\n"
        "  -f file        options from a file       -help       this text\n",
        stdout);
    return 0;
  }
  try {
    start_up(argv);
    orig_args_.assign(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
    const char* opt604 = std::getenv("OPT604");
    const std::string def = opt604 && *opt604 ? std::string(opt604) + "/ccdrive.opt"
                                              : tool_root + "lib/604/ccdrive.opt";
    read_options(argv, def);
    make_work_dir();
    debug_db = new_work_name() + ".dwf";
    check_stop();
    if (!s.sources.empty() && !s.v30) check_cpu();
    apply_level_defaults();
    if (s.sources.empty()) {
      clean_up();
      return 0;
    }
    if (s.schedule == -1) {
      if ((s.size_given || s.speed_given) && s.explicit_level0) s.schedule = 1;
      else s.schedule = s.level > 0 ? 1 : 0;
    }
    if (!s.tooldir[1].empty()) lib_dir = s.tooldir[1];
    if (core_kind_ == 0) message(9021);
    build_tool_lists();
    run_phases();
  } catch (const DriverExit& e) {
    clean_up();
    return e.status;
  }
  clean_up();
  if (status >= 2) return status;
  return status == 1 && s.cwno ? 1 : 0;
}

int ccdrive_main(const std::vector<std::string>& argv) {
  Driver d;
  return d.run(argv);
}

}  // namespace kzdrv
