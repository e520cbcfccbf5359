// The five option lists ccdrive hands to the tools: the compiler proper's
// front end (P) and back end (C), asmopt (S), objasm (A) and objlink (L).
#include <cstdlib>
#include <string>

#include "kzdrv/ccdrive.h"

namespace kzdrv {

namespace {
std::vector<std::string> split_semicolons(const char* v) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = v; ; ++p) {
    if (*p == ';' || *p == '\0') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      if (!*p) break;
    } else {
      cur += *p;
    }
  }
  return out;
}
}  // namespace

std::vector<std::string> include_dirs_from_env(const std::string& tool_root) {
  const char* inc = std::getenv("INC604");
  if (inc) return split_semicolons(inc);
  return {tool_root + "lib/604/include"};
}

std::vector<std::string> lib604_dirs() {
  const char* v = std::getenv("LIB604");
  return v ? split_semicolons(v) : std::vector<std::string>{};
}

void Driver::build_tool_lists() {
  const DriverSettings& o = s;
  const bool debug = o.debug > 0 || o.at_g;
  const int level = o.level;
  const bool kz80 = core_kind_ == 5;
  const bool schedule = o.schedule == 1;
  const char* kvlang = std::getenv("KVLANG");
  const std::string lang = kvlang ? kvlang : "";
  for (auto& l : list) l.clear();

  std::vector<std::string>& p = list[0];
  p.push_back("--message_file=" + lib_dir + "/ccdrive" +
              (lang == "EUC" ? "_e.msg" : lang == "SJIS" ? "_s.msg" : "_a.msg"));
  p.push_back("--no_wrap_diagnostics");
  p.push_back(o.longmessage ? "--no_brief_diagnostics" : "--brief_diagnostics");
  if (!o.fex) p.push_back("--no_inlining");
  const bool trace = !o.hf.empty() && !o.ii;
  if (trace) p.push_back("--trace_includes_output=" + o.hf);
  if ((trace || o.HH) && !o.H && !o.E && !o.P) p.push_back("--no_preproc_only");
  p.push_back("--conform_dtor");
  p.push_back("--suppress_underscore_main");
  if (o.C) p.push_back("-C");
  if (o.H || o.HH) p.push_back("-H");
  if (o.E) p.push_back("-E");
  if (o.P) p.push_back("-P");
  p.push_back(o.kanji == 1 ? "--kanji=sjis" : "--kanji=euc");
  if (o.warning == 0) p.push_back("-w");
  if (debug) {
    p.push_back("--sdb=" + debug_db);
    if (o.at_g) p.push_back("--g=m");
    p.push_back("--dbginfo=S");
  }
  if (o.pic) {
    p.push_back("-D__PIC__=1");
    p.push_back("-D__PID__=1");
  }
  if (o.pic_only) p.push_back("-D__PIC__=1");
  if (o.pid_only) p.push_back("-D__PID__=1");
  if (level == 0) p.push_back("--no_inlining");
  p.push_back("--no_remove_unneeded_entities");
  if (!o.dconst) p.push_back("--float_constant");
  if (o.uchar) {
    p.push_back("-u");
  } else {
    p.push_back("-s");
    p.push_back("-D__SCHAR__");
  }
  p.push_back(o.ubit ? "--plain_int_bit_field_is_unsigned" : "--plain_int_bit_field_is_signed");
  p.push_back(o.longlong ? "-D__LONGLONG__" : "--llonglong");
  for (const std::string& d : o.includes) p.push_back("-I" + d);
  for (const std::string& d : include_dirs_from_env(tool_root)) p.push_back("-I" + d);
  p.push_back("-D__COMPILER_CCDRIVE__");
  p.push_back(kz80 ? "-D__CPU_KZ80__" : "-D__CPU_KZ__");
  p.push_back("-D__CPU_" + (o.cpu.empty() ? std::string("QC44010") : o.cpu) + "__");
  for (const std::string& d : o.defines) p.push_back("-D" + d);
  for (const std::string& u : o.undefines) p.push_back("-U" + u);
  for (const std::string& x : o.extras[0]) p.push_back(x);
  p.push_back("--error_output");

  std::vector<std::string>& c = list[1];
  if (o.V) c.push_back("-V");
  if (!o.indeb) c.push_back("-zmpa=pn");
  if (o.varorder == 0) c.push_back("-zbe=alloc_normal");
  if (o.tableav >= 0) c.push_back("-zfe=C" + std::to_string(o.tableav));
  if (debug) {
    c.push_back("-g");
    if (level > 0) c.push_back("-zmp=1g0");
  }
  if (o.pic) c.push_back("-zbe=picpid");
  if (o.pic_only) c.push_back("-zbe=pic");
  if (o.pid_only) c.push_back("-zbe=pid");
  if (level > 0) {
    c.push_back("-O");
    c.push_back("-K" + std::to_string(level));
    c.push_back("-zmpa=Ano_code_hoisting");
    if (!o.chgloop && !o.unroll) c.push_back("-Kloopcond");
  }
  if (o.noinline) c.push_back("-zfe=Fno-inline-function");
  if (o.eopt) c.push_back("-Keopt");
  if (!o.alias) c.push_back("-Kpopt");
  if (!o.unroll) c.push_back("-Knounroll");
  if (!o.a1) c.push_back("-Ka4");
  if (o.jmp) c.push_back("-KJMP");
  if (o.lib) c.push_back("-Klib");
  if (o.short_code) c.push_back("-zbe=sac");
  if (o.short_data) c.push_back("-zbe=sad");
  if (o.kerniva) c.push_back("-zbe=kerniva");
  if (o.align && level > 0) c.push_back(o.align <= 8 ? "-zbe=604align8" : "-zbe=604align4");
  if (!o.size) {
    c.push_back("-zbe=speed");
    c.push_back("-zmp=Areplacing_builtin_divmod");
  }
  if (!o.sarg) c.push_back("-zbe=darg");
  c.push_back(o.uchar ? "-zbe=uchar" : "-zbe=schar");
  if (!o.volatile_io) c.push_back("-zfe=Fno-volatile-io");
  if (!o.intlib) c.push_back("-zfe=F20h-no-inline");
  if (o.cnc) c.push_back("-zbe=604cnc");
  for (const std::string& x : o.sections) c.push_back("-s" + x);
  if (o.srcin) c.push_back("-zbe=srcin");
  if (o.lineno) c.push_back("-zbe=lineno");
  if (kz80) {
    if (!o.co) c.push_back("-zbe=604insert_nop_for_kz80");
    if (o.kerniva && !schedule) c.push_back("-zbe=604kerniva_nop_insert");
  }
  if (o.flash) c.push_back("-zbe=runlib");
  if (o.xauto != 0) c.push_back("-x" + std::to_string(o.xauto));
  for (const std::string& x : o.inline_names) c.push_back("-x" + x);
  if (o.sectalign) c.push_back("-zbe=604secalign");
  if (o.reti == 1) c.push_back("-zbe=604reti1");
  if (o.reti == 2) c.push_back("-zbe=604reti2");
  if (o.mul != 0) c.push_back("-zbe=604mul");
  static const char* const div_chips[] = {"QC4415B", "QC4415R", "QC4414R",
                                          "QC44V15R", "QC4472",  "QC44V72"};
  bool div_chip = false;
  for (const char* chip : div_chips) div_chip = div_chip || o.cpu == chip;
  if (o.div0s != 0 || div_chip) c.push_back("-zbe=604div");
  for (const char* x : {"-zmpb=x200", "-zmpa=x80000", "-zmpa=x1", "-zmpa=as300"}) c.push_back(x);
  for (const std::string& x : o.zbe) c.push_back("-zbe" + x);
  if (default_mode)
    for (const char* x :
         {"-zfe=Fall-volatile", "-zfe=Fcase-if-branch", "-zfe=C0", "-zfe=Fno-pragma-inline",
          "-zmpa=b10", "-zmpa=U00000048", "-zmpa=s0", "-zmpa=Anoopt-switch", "-zmpa=Wno-pos",
          "-zmpa=Anoopt_same_block_elm", "-zmpa=v8", "-zmpa=e1", "-zbe=604save_fp_rp",
          "-zfe=Fno-inline-function"})
      c.push_back(x);
  for (const std::string& x : o.extras[1]) c.push_back(x);

  std::vector<std::string>& a = list[2];
  if (o.V && !asmopt_default_mode) a.push_back("-V");
  if (o.has_asmopt_m) {
    a.push_back("-M");
    a.push_back(o.asmopt_m);
  }
  if (debug) a.push_back("-g");
  if (o.align && level > 0) {
    static const char* const names[] = {"", "", "", "", "", "func8", "", "loop8", "innerloop8",
                                        "func4", "", "loop4", "innerloop4"};
    if (o.align < 13 && names[o.align][0]) a.push_back(std::string("-align ") + names[o.align]);
  }
  if (o.size) a.push_back("-size");
  if (!o.srcin && !o.lineno) a.push_back("-C");
  if (kz80 && o.kerniva && schedule) a.push_back(o.kerniva_insnop ? "-Wz,p8" : "-Wz,p16");
  if (o.rmw != 0) {
    a.push_back("-@rmw");
    if (!schedule) {
      a.push_back("-n");
      a.push_back("-XC");
    }
  }
  a.push_back("-1");
  a.push_back("-wF");
  if (asmopt_default_mode) a.push_back("-Wz,m62n254o180");
  for (const std::string& x : o.extras[2]) a.push_back(x);

  std::vector<std::string>& as = list[3];
  if (o.V) as.push_back("-V");
  if (o.dqerr) as.push_back("-dqerr");
  if (debug) as.push_back("-g");
  if (o.co) as.push_back("-CO");
  if (!o.v30) {
    as.push_back("-cpu");
    as.push_back(o.cpu);
    as.push_back("-XUDSW");
    if (!o.cif.empty()) {
      as.push_back("-cif");
      as.push_back(o.cif);
    }
  }
  for (const std::string& x : o.extras[3]) as.push_back(x);

  std::vector<std::string>& l = list[4];
  if (o.V) l.push_back("-V");
  if (o.dqerr) l.push_back("-dqerr");
  if (debug) l.push_back("-g");
  if (o.map) {
    l.push_back("-m");
    std::string base = o.output;
    if (base.empty() && !o.sources.empty()) base = o.sources.front().first;
    extern std::string stem_of(const std::string&);
    extern std::string with_ext(const std::string&, const std::string&);
    l.push_back(with_ext(o.output.empty() ? stem_of(base) : base, "map"));
  } else {
    l.push_back("-Xm");
  }
  for (const std::string& x : o.ra) l.push_back("-ra " + x);
  for (const std::string& x : o.ro) l.push_back("-ro " + x);
  for (const std::string& x : o.sc) l.push_back("-sc " + x);
  if (o.sc.empty()) l.push_back("-sc IOPORT=0,*=0x1000");
  if (!lib604_set) {
    l.push_back("-L");
    l.push_back(lib_dir);
  }
  l.push_back(o.startup.empty() ? lib_dir + "/startup.obj" : o.startup);
  for (const std::string& d : o.libdirs) {
    l.push_back("-L");
    l.push_back(d);
  }
  for (const std::string& x : o.libs) {
    l.push_back("-l");
    l.push_back(x);
  }
  if (!o.entry.empty()) l.push_back("-e " + o.entry);
  if (!o.v30) {
    l.push_back("-cpu " + o.cpu);
    if (!o.cif.empty()) l.push_back("-cif " + o.cif);
  }
  for (const std::string& x : o.extras[4]) l.push_back(x);
}

}  // namespace kzdrv
