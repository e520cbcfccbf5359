// objasm's run sequence: start-up, the option readings, the checks and
// derived names of phase IN, then PP, FE, MP, BE, OSY, OBJ, LST and DMY with
// their phase codes, timing lines and stop checks, and the end of the run.
#include "kzasm/driver.h"

#include <cstdlib>
#include <cstring>

#include "kzasm/cap.h"
#include "kzasm/cpu_options.h"
#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/phases.h"
#include "kzasm/runtime.h"
#include "kzasm/tables.h"
#include "kzcpuinfo/cpuinfo.h"
#include "kzsys/signals.h"
#include "kzsys/toolroot.h"
#include "asm_common.h"

namespace kzasm {

namespace {

// Finish hook for the CPU data. load_cpu_information registers it before the load, so it is in
// place even when the load fails and the run ends there.
void release_cpu_info() { roze_term(); }

// A name given for a derived file: the default extension added, and a name
// that ends in a folder completed with the source's base name.
std::string complete_name(const std::string& given, const std::string& base, const char* ext) {
  std::string name = FILadd_ext(given, ext);
  const size_t dot = FILext_pos(name);
  // A dot straight after a slash means that only a folder was given. With base "main", "out/" that
  // has become "out/.obj" gives "out/main.obj", while "out/x.obj" stays as it is.
  if (dot != std::string::npos && dot > 0 && name[dot - 1] == '/') name = name.substr(0, dot) + base + ext;
  return name;
}

// Hidden first arguments: "#" test mode, "@" memory statistics, "#@" both.
void take_maintenance_switch(int& argc, char** argv) {
  if (argc < 2 || !argv[1]) return;
  const std::string a = argv[1];
  const bool test = a == "#" || a == "#@";
  const bool memory = a == "@" || a == "#@";
  if (!test && !memory) return;
  if (test) {
    g_run.test_mode = true;
    g_run.fixed_clock = true;
    RUNadd_mode_bits(kModeTest);
    RUNset_no_timing(true);
  }
  if (memory) {
    RUNadd_mode_bits(kModeMemoryReport);
    RUNset_memory_statistics();
  }
  // Closes the gap in argv so that CAPmain never sees the switch. The loop runs up to argv[argc],
  // so the closing null pointer moves down as well.
  for (int i = 1; i + 1 <= argc; ++i) argv[i] = argv[i + 1];
  --argc;
}

void read_env_options() {
  const char* value = ENVget("OPT_OBJASM");
  if (!value) return;
  std::vector<std::string> words = DRVsplit_words(value);
  if (words.empty()) return;
  words.emplace_back();  // the empty word ends the arguments
  // The pointers go straight into the strings of words, so the vector must have its final size by
  // now; another emplace_back could move the strings and leave them dangling.
  std::vector<char*> vec;
  for (std::string& w : words) vec.push_back(w.data());
  vec.push_back(nullptr);
  if (CAPmain(static_cast<int>(words.size()), vec.data(), 0, nullptr, nullptr, kAsmOptionTable,
              OPTsource_file, OPTno_args, OPTcap_error, ';', nullptr) == -1)
    ERfatal(901);
  CAPfree();
}

void load_cpu_information() {
  const char* cif = AMopt_text(kOptCpuInfoFile);
  // The hook goes in first because each failure branch below reports through ERfatal.
  ERadd_finish_hook(release_cpu_info);
  const int rc = roze_load_cpu_info(kCpuFamilyKz, g_cpu.chip.c_str(), g_run.tool_root.c_str(), cif);
  switch (rc) {
    case 0:
      break;
    case -1:
    case -6:
      ERfatal(904, cif ? cif : "CPU infomation file");
    case -5:
      ERfatal(901);
    default:
      ERfatal(861, g_cpu.chip.c_str());
  }
  // The core name comes from the data just loaded, so neither this call nor the tags can be moved
  // ahead of roze_load_cpu_info.
  CPUselect_core(roze_get_core_name());
  CPUset_tags();
}

void run_phase(const AsmPhase& p) {
  check_cancel();
  // Set before the phase runs because code inside a phase asks for it: enc_reti, for one, adds its
  // NOP only for certain phase codes.
  g_run.phase = p.code;
  RUNphase_start(p.name);
  p.run();
  RUNphase_end();
  check_cancel();
}

// Trace of phase IN (-_IN with a nonzero level): the files the run will
// use. Work files made here are shown with their unique part as XXXXXX.
void trace_files() {
  auto shown = [](int slot, bool work_file) -> std::string {
    const char* name = AMwork_name(slot);
    if (!name) return "(none)";
    std::string n = name;
    if (work_file && n.size() >= 6) n.replace(n.size() - 6, 6, "XXXXXX");
    return n;
  };
  // Must agree with the last branch of the intermediate name choice in DRVderive_names, the one
  // case where the name is a work file. In the other cases the last six characters belong to a
  // real name and must stay readable.
  const bool work_intermediate = !AMopt_given(kOptPreprocOnly) && !AMopt_given(kOptPreprocFile) &&
                                 !AMopt_given(kOptNoPreproc);
  std::FILE* out = g_run.out;
  std::fprintf(out, "  IN: source file       = %s\n", AMsrc_get(1)->c_str());
  std::fprintf(out, "  IN: object file       = %s\n", shown(kSlotObject, false).c_str());
  std::fprintf(out, "  IN: list file         = %s\n", shown(kSlotList, false).c_str());
  std::fprintf(out, "  IN: intermediate file = %s\n", shown(kSlotIntermediate, work_intermediate).c_str());
  std::fprintf(out, "  IN: include list file = %s\n", shown(kSlotIncludeList, false).c_str());
  std::fprintf(out, "  IN: work directory    = %s\n", g_run.work_dir.c_str());
  for (const OptionFileRecord& r : AMoptfile_list())
    std::fprintf(out, "  IN: option file %u     = %s\n", r.level, FILtest_path(r.name).c_str());
  std::fprintf(out, "  IN: cpu               = %s (kind %u, %s)\n", g_cpu.chip.c_str(), g_cpu.kind,
               g_cpu.cpu_tag.c_str());
}

[[noreturn]] void complete_run() {
  RUNprint_total();
  g_run.phase = kPhaseEnd;
  ERfinish();
}

}  // namespace

// Splits at blanks and tabs outside double quotes. The text -o "a b" "" gives three words, the
// last one empty. A quote left open runs to the end of the text, and what was gathered still
// becomes a word.
std::vector<std::string> DRVsplit_words(const char* text) {
  std::vector<std::string> words;
  if (!text) return words;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (; *p; ++p) {
    // A backslash escapes only a backslash or a quote; before any other character it is kept as an
    // ordinary one. Looking at p[1] stays inside the string, since at worst it is the closing
    // zero.
    if (*p == '\\' && (p[1] == '\\' || p[1] == '"')) {
      word += *++p;
      in_word = true;
    } else if (*p == '"') {
      quoted = !quoted;
      // An opening quote already counts as a word, which is how "" comes out as an empty word
      // instead of vanishing.
      in_word = true;
    } else if (!quoted && (*p == ' ' || *p == '\t')) {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is cleared before the next word is
      // gathered.
      word.clear();
      in_word = false;
    } else {
      word += *p;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

void DRVsettle_directories() {
  std::string self = kzsys::program_path();
  FILset_program_path(self);
  g_run.tool_root = kzsys::tool_root();
  // The relative part is appended directly, so tool_root has to end in a separator. The option
  // file and include defaults below build on lib_dir, which fixes the order of these steps.
  g_run.lib_dir = g_run.tool_root + "lib/604/";
  const char* opt604 = ENVget("OPT604");
  g_run.default_optfile = (opt604 ? FILwith_separator(opt604) : g_run.lib_dir) + "objasm.opt";
  const char* inc604 = ENVget("INC604");
  g_run.include_dir = FILwith_separator(inc604 ? std::string(inc604) : g_run.lib_dir + "include");
}

std::string DRVdefault_workdir() {
  const char* tmp = ENVget("TMP");
  if (!tmp) return "./";
  const std::string dir = FILwith_separator(tmp);
  // Asking for a work file name tests whether the TMP folder can be used. An empty answer falls
  // back to the current folder; otherwise the probe is removed and the folder itself is returned.
  const std::string probe = FILwork_name(dir, ".tmp");
  if (probe.empty()) return "./";
  FILremove(probe.c_str());
  return dir;
}

void DRVderive_names() {
  const std::string* src = AMsrc_get(1);
  if (!src) return;
  const std::string base = FILbase(*src);
  const bool pp_only = AMopt_given(kOptPreprocOnly) || AMopt_given(kOptPreprocFile);
  // With -P or -Pf the run stops after PP, so neither an object nor a list name is set.
  if (!pp_only && AMopt_value(kOptObjectOutput) == 1) {
    const char* o = AMopt_text(kOptObjectName);
    const std::string name = o ? complete_name(o, base, ".obj") : base + ".obj";
    AMwork_setname(kSlotObject, name.c_str());
  }
  if (!pp_only) {
    // A list name is enough to set the list slot; kOptList matters only when no name was given.
    if (const char* lf = AMopt_text(kOptListName)) {
      AMwork_setname(kSlotList, complete_name(lf, base, ".lst").c_str());
    } else if (AMopt_given(kOptList)) {
      AMwork_setname(kSlotList, (base + ".lst").c_str());
    }
  }
  // The order of the tests is the precedence: -P before -Pf before -p. With -p the source itself
  // serves as the intermediate file, and with none of them a work file is made in work_dir, which
  // must be settled by then.
  if (AMopt_given(kOptPreprocOnly)) {
    AMwork_setname(kSlotIntermediate, (base + ".as").c_str());
  } else if (const char* pf = AMopt_text(kOptPreprocFile)) {
    AMwork_setname(kSlotIntermediate, complete_name(pf, base, ".as").c_str());
  } else if (AMopt_given(kOptNoPreproc)) {
    AMwork_setname(kSlotIntermediate, src->c_str());
  } else {
    const std::string tmp = FILwork_name(g_run.work_dir, ".pur");
    if (tmp.empty()) ERfatal(952, "temporary file");
    AMwork_setname(kSlotIntermediate, tmp.c_str());
  }
  if (AMopt_given(kOptIncludeFile)) {
    const char* hf = AMopt_text(kOptIncludeFile);
    if (!hf || !*hf) {
      ERerror(906, -1, nullptr, nullptr);
      // A bad name only sets the flag here. OBJASMmain tests it after the trace, so the trace
      // still shows the other names.
      g_run.option_error = true;
    } else if (hf[std::strlen(hf) - 1] == '/') {
      ERerror(955, -1, nullptr, hf);
      g_run.option_error = true;
    } else {
      AMwork_setname(kSlotIncludeList, hf);
    }
  }
}

// Answers help and banner requests. Help ends the run with status 3, while a banner request
// returns true. OBJASMmain uses the result to drop the message about a lacking source, and ignores
// it when a source is present, so the banner is then printed and assembly goes on.
bool DRVserve_requests() {
  if (AMopt_given(kOptHelp) || AMopt_given(kOptHelpAll)) {
    RUNprint_banner();
    CAPhelp(kAsmOptionTable, AMopt_given(kOptHelp) ? 0x300 : 0x1300);
    ERexit(3);
  }
  if (AMopt_given(kOptBannerLibs)) {
    RUNprint_banner();
    RUNprint_library_versions();
    return true;
  }
  if (AMopt_given(kOptBanner)) {
    RUNprint_banner();
    return true;
  }
  return false;
}

// ---- Option handlers of the driver ----

void OPTsource_file(CapArgNode*) {
  const char* given = CAPget_str();
  if (!given || !*given) return;
  const std::string name = FILadd_ext(given, ".asm");
  if (name.empty()) {
    ERerror(906, -1, nullptr, nullptr);
    g_run.option_error = true;
    return;
  }
  // One source per run: a second name is an error and the first one stays registered.
  if (AMsrc_count() >= 1) {
    ERerror(960, -1, nullptr, name.c_str());
    g_run.option_error = true;
    return;
  }
  // Opened and closed again only to find an unreadable source now, before any phase starts.
  std::FILE* fp = FILopen(name.c_str(), "r");
  if (!fp) ERfatal(952, name.c_str());
  if (FILclose(fp) != 0) ERfatal(903, name.c_str());
  AMsrc_add(name.c_str());
}

void OPTno_args() {
  // An empty command line is treated as a request for help, which DRVserve_requests then answers.
  g_opt[kOptHelp].specified = 1;
  g_opt[kOptHelp].value = 0;
}

void OPTcap_error(int error, const char* text) {
  // Indexed by the error number, with entry 0 as padding; error 3, for example, gives message 954.
  // Apart from the memory error, errors set a flag and return, so several can be reported before
  // the run stops.
  static const uint32_t kMessages[] = {0, 951, 953, 954, 955, 956, 952, 959};
  if (error == kCapErrMemory) ERfatal(901);
  if (error < 1 || error > 7) return;
  ERerror(kMessages[error], -1, nullptr, text);
  g_run.option_error = true;
}

void OPTworkdir(CapArgNode*) {
  if (const char* dir = CAPget_str()) g_run.work_dir = FILwith_separator(dir);
}

void OPTworkdir_reset(CapArgNode*) { g_run.work_dir = DRVdefault_workdir(); }

void OPTmsgcode(CapArgNode*) {
  const auto code = static_cast<int>(CAPget_key());
  CAPset_msgcode(code);
  g_opt[kOptMsgCode].specified = 1;
  g_opt[kOptMsgCode].value = static_cast<uint32_t>(code);
  // The message file is opened again after the code has changed, so that later messages follow the
  // new choice.
  ERset_text_code(code);
  ERopen_msgfile();
}

// ---- The run ----

void OBJASMmain(int argc, char** argv) {
  MEMinstall_new_handler();
  MEMkeep_heap_small();
  // Start-up: the stop event, the clock of phase IN, the message language.
  RUNcancel_watch(argc, argv, ERcancel);
  // A console interrupt stops the run at the next check point like the
  // stop event: status 3, work files removed, no object.
  kzsys::install_interrupt_handler();
  RUNphase_start("IN");
  CAPset_langenv("KVLANG");
  ERset_text_code(CAPget_msgcode());
  // Has to come before RUNsettle_version and AMrun_texts, which are called again further down once
  // the clock has been fixed by an option.
  take_maintenance_switch(argc, argv);
  RUNsettle_version();
  if (MEMpool_take_block() != 0) ERfatal(901);
  DRVsettle_directories();
  check_cancel();
  AMrun_texts();

  // Phase IN: options.
  g_run.phase = kPhaseIN;
  // The default goes in before any option is read, so that OPTworkdir can replace it.
  g_run.work_dir = DRVdefault_workdir();
  ERopen_msgfile();
  AMopt_init();
  AMopt_start();
  CPUinit_options();
  check_cancel();
  // The environment is read ahead of the command line, so the handlers run for its words first.
  read_env_options();
  if (CAPmain(argc, argv, 1, g_run.default_optfile.c_str(), nullptr, kAsmOptionTable, OPTsource_file,
              OPTno_args, OPTcap_error, ';', ".opt") == -1)
    ERfatal(901);
  CAPfree();
  g_run.command_line = CAPget_cmdline(0);
  check_cancel();

  const bool no_source = AMsrc_count() == 0;
  if (g_run.option_error || no_source) {
    const bool served = DRVserve_requests();
    if (no_source && !served) ERerror(951, -1, nullptr, nullptr);
    ERexit(3);
  }
  CPUcheck_cpu_given();
  load_cpu_information();
  DRVserve_requests();
  DRVderive_names();
  AMfile_add(AMsrc_get(1)->c_str(), 0);
  if (AMopt_value(kOptSnapIn) != 0) trace_files();
  if (g_run.option_error) ERexit(3);
  // The option is known only after the readings above, so the run texts and the version are made a
  // second time with the clock fixed.
  if (AMopt_given(kOptTestTime) || g_run.test_mode) {
    g_run.fixed_clock = true;
    AMrun_texts();
    RUNsettle_version();
  }
  g_run.timing_on = AMopt_value(kOptSnapObjasm) != 0;
  RUNphase_end();

  // Phase PP, unless -p; -P and -Pf end the run after it.
  if (!AMopt_given(kOptNoPreproc)) {
    g_run.phase = kPhasePP;
    RUNphase_start("PP");
    PPmain();
    check_cancel();
    PPend();
    check_cancel();
    RUNphase_end();
    if (AMopt_given(kOptPreprocOnly) || AMopt_given(kOptPreprocFile)) complete_run();
  }

  if (MEMpool_take_block() != 0) ERfatal(901);
  check_cancel();
  ASMprepare_back_end();
  for (const AsmPhase& p : kAsmPhases) {
    run_phase(p);
    // The object file is closed as soon as its phase is over, before the phases that follow it in
    // the table.
    if (p.code == kPhaseOBJ) OBJclose();
  }
  complete_run();
}

}  // namespace kzasm
