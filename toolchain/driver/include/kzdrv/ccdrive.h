// ccdrive, the compiler driver: reads its options, checks the chip, and runs
// per source the compiler proper, asmopt and objasm, then objlink over all
// objects, each with an option file written into a private work folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kzdrv {

// Source kinds, from the file extension.
enum SourceKind : int { kSrcI = 0, kSrcIpp = 1, kSrcC = 2, kSrcCpp = 3, kSrcAsm = 4, kSrcObj = 5 };

struct DriverSettings {
  std::string error_output;  // @error_output file ("" none)
  bool at_g = false, line_comment = false, indeb = true, v30 = false, ii = false;
  std::string asmopt_m, infasm;
  bool has_asmopt_m = false;
  int16_t template_mode = -1;  // -t: -1 none, 0 NONE, 1 USED, 2 ALL, 3 LOCAL
  bool keep = false, verbose = false;
  bool pic = false, pic_only = false, pid_only = false;
  int32_t tableav = -1;
  bool E = false, P = false, S = false, c = false, cmsg = false;
  std::string output;  // -o
  bool V = false, C = false, dqerr = false, H = false, HH = false;
  std::string hf;  // @Hf
  int32_t debug = 0;
  int16_t warning = 1;
  int16_t level = 0;
  bool explicit_level0 = false, size_given = false, speed_given = false;
  // -K settings
  bool jmp = false, chgloop = false, eopt = false, alias = true, unroll = true, volatile_io = true;
  bool size = true, intlib = true, lib = false, kerniva = false, dconst = true, uchar = true;
  bool ubit = true, noinline = false, c99inline = true, a1 = true, short_code = false;
  bool short_data = false, sarg = true, cnc = false, longlong = false;
  int schedule = -1;
  int16_t language = 2;  // -J: 0 C, 1 A, 2 E
  int16_t kanji = 1;     // 0 EUC, 1 SJIS
  int16_t varorder = 1;
  int16_t align = 0;  // 0 none, else the -align keyword value
  bool srcin = false, lineno = false, stack = false, list = false, longmessage = false;
  std::string stack_name;
  int32_t xauto = 0;
  bool cwno = false;
  std::string cpu, cif, entry, startup;
  bool sectalign = false, kerniva_insnop = false, fex = false, flash = false, co = false;
  bool map = false;
  int32_t reti = 0, mul = 0, rmw = 0, div0s = 0;
  std::vector<std::pair<std::string, int>> sources;
  std::map<std::string, int> kinds;
  std::vector<std::string> includes, defines, undefines, inline_names, sections, libs, libdirs;
  std::vector<std::string> ra, ro, sc, zbe, fe_extras, at_a;
  std::vector<std::string> extras[5];  // P C S A L
  std::string tooldir[5];              // P C S A L (-Y)
};

// Index of a tool letter P, C, S, A, L (either case); -1 for another.
int tool_index(char letter);

// Thrown inside the driver to end the run with a status (never leaves
// ccdrive_main).
struct DriverExit {
  int status;
};

class Driver {
 public:
  explicit Driver(std::FILE* out = stdout) : out_(out) {}
  // Runs the whole driver; argv[0] is the program. Returns the exit status.
  int run(const std::vector<std::string>& argv);

  // Pieces, also used by the tests.
  void message(int number, const std::string& detail = std::string(), bool has_detail = false);
  void read_options(const std::vector<std::string>& argv, const std::string& default_file);
  void apply_level_defaults();
  void build_tool_lists();
  int core_kind() const { return core_kind_; }
  void set_core_kind(int k) { core_kind_ = k; }

  DriverSettings s;
  std::vector<std::string> list[5];  // P C S A L, after build_tool_lists
  std::string lib_dir, bin_dir, tool_root, work_base, work_dir, debug_db;
  bool lib604_set = false;
  bool default_mode = false, asmopt_default_mode = false;
  int status = 0;
  int language = 0;  // 0 English, 1 Shift-JIS, 2 EUC-JP

 private:
  friend class DriverSink;
  void start_up(std::vector<std::string>& argv);
  void check_cpu();
  void make_work_dir();
  void run_phases();
  void compile_source(const std::string& src, int kind);
  std::string new_work_name();
  int run_tool(const std::string& program, const std::vector<std::string>& args);
  void write_option_file(const std::string& path, const std::vector<std::string>& lines,
                         bool quoted);
  void clean_up();
  void check_stop();

  std::FILE* out_;
  int core_kind_ = 0;
  uint32_t work_counter_ = 0;
  std::vector<std::string> per_file_, link_files_, link_inputs_;
  std::vector<std::string> orig_args_;
  bool cleaned_ = false;
};

// The program's entry: runs Driver on argv and returns its exit status.
int ccdrive_main(const std::vector<std::string>& argv);

}  // namespace kzdrv
