// ccdrive's option table and its handlers: every option is one row (name,
// kind, rules), and one switch turns a parsed option into the settings.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kzdrv/argparse.h"
#include "kzdrv/ccdrive.h"

namespace kzdrv {

namespace {

// An id links a row of kTable to its case in handle_option. The values are used only through these
// names, so their order is free, but -1 is taken by the row that ends the table.
enum Id {
  kErrorOutput, kAtG, kAtC, kIndeb, kXindeb, kB, kXB, kM, kV30, kV60, kXV60, kZ, kT, kInfAsm, kII,
  kDashDash, kAtA, kNoObj, kKeep, kVerbose, kZbe, kPic, kXpic, kPicOnly, kPidOnly, kTableav,
  kXTableav, kE, kP, kS, kc, kCmsg, kXcmsg, ko, kXo, kToolT, kXToolT, kY, kXY, kf, kXf, kXdf, kg,
  kXg, kI, kXI, kINF, kw, kAtV, kAtXV, kV, kXV, kC, kXC, kD, kDqerr, kXdqerr, kU, kH, kXH, kHH,
  kXHH, kHf, kK, kKanji, kO, kO0, kx, kXx, kXauto, kXXauto, kVarorder, kJ, ks, kXs, kHelp, kCwno,
  kXcwno, kCpu, kCif, kXcif, kSectalign, kXSectalign, kReti, kMul, kRmw, kDiv0s, kKernivaNop,
  kXKernivaNop, ke, kXe, kRa, kXra, kRo, kXro, km, kXm, kSc, kXsc, kl, kXl, kL, kXL, kStartup,
  kXStartup, kAlign, kXalign, kFex, kXfex, kFlash, kXflash, kCO, kXCO,
};

constexpr ArgRange kRangeG[] = {{2, 0, 1}, {0, 1, 0}};
constexpr ArgRange kRangeW[] = {{2, 0, 8}, {0, 0, 0}};
constexpr ArgRange kRangeO[] = {{2, 0, 4}, {0, 2, 0}};
constexpr ArgRange kRangeXauto[] = {{2, 0, 127}, {0, 30, 0}};
constexpr ArgRange kRangeReti[] = {{2, 0, 2}, {0, 1, 0}};
constexpr ArgRange kRange01[] = {{2, 0, 1}, {0, 1, 0}};
constexpr ArgRange kRangeTable[] = {{2, 0, 10}, {0, 0, 0}};

// The numbers are the case labels of set_k and must change together with them. Keywords that share
// 46, and also 1 and 2, have no case there: they are recognised but change nothing.
constexpr ArgKeyword kKeysK[] = {
    {"@JMP", 0}, {"@MERGESTRING", 1}, {"@MKPROT", 2}, {"@CHGLOOP", 3}, {"EOPT", 4},
    {"NOEOPT", 5}, {"ALIAS", 6}, {"NOALIAS", 7}, {"UNROLL", 8}, {"NOUNROLL", 9},
    {"VOLATILE", 10}, {"NOVOLATILE", 11}, {"SIZE", 12}, {"SPEED", 13}, {"INTLIB", 14},
    {"NOINTLIB", 15}, {"LIB", 16}, {"NOLIB", 17}, {"KERNIVA", 18}, {"NOKERNIVA", 19},
    {"FCONST", 20}, {"DCONST", 21}, {"SCHAR", 22}, {"UCHAR", 23}, {"SBIT", 24}, {"UBIT", 25},
    {"@NOINLINE", 26}, {"@INLINE", 27}, {"@C99INLINE", 28}, {"@NOC99INLINE", 29},
    {"SCHEDULE", 30}, {"NOSCHEDULE", 31}, {"A1", 32}, {"A4", 33}, {"SHORTADDRESS", 34},
    {"SHORTADDRESS=CODE", 35}, {"SHORTADDRESS=DATA", 36}, {"LONGADDRESS", 37},
    {"LONGADDRESS=CODE", 38}, {"LONGADDRESS=DATA", 39}, {"DARG", 40}, {"SARG", 41}, {"CNC", 42},
    {"NOCNC", 43}, {"LONGLONG", 44}, {"NOLONGLONG", 45}, {"@CROSSFILE", 46},
    {"@NOCROSSFILE", 46}, {"CROSSFILE", 46}, {"NOCROSSFILE", 46}, {"MEMALIAS", 46},
    {"NOMEMALIAS", 46}, {"MERGESTRING", 46}, {"NOMERGESTRING", 46}, {nullptr, 0}};
constexpr ArgKeyword kKeysT[] = {{"NONE", 0}, {"USED", 1}, {"ALL", 2}, {"LOCAL", 3}, {nullptr, 0}};
// These numbers are stored as the language that localised() tests: C gives 0 for English, A gives
// 1 for Shift-JIS and E gives 2 for EUC-JP.
constexpr ArgKeyword kKeysJ[] = {{"C", 0}, {"A", 1}, {"E", 2}, {nullptr, 0}};
constexpr ArgKeyword kKeysKanji[] = {{"EUC", 0}, {"SJIS", 1}, {nullptr, 0}};
constexpr ArgKeyword kKeysVarorder[] = {{"NORMAL", 0}, {"SORT", 1}, {nullptr, 0}};
// The number is stored in s.align as it stands. set_k writes the same field, and its 9 for SPEED
// equals FUNC4 here, so a renumbering has to cover both places.
constexpr ArgKeyword kKeysAlign[] = {{"FUNC8", 5},  {"LOOP8", 7},  {"INNERLOOP8", 8},
                                     {"FUNC4", 9},  {"LOOP4", 11}, {"INNERLOOP4", 12},
                                     {nullptr, 0}};
// Both keywords may share 0 because handle_option has no case for kV60 and never looks at the
// value.
constexpr ArgKeyword kKeysV60[] = {{"=FORCE", 0}, {"=NEVER", 0}, {nullptr, 0}};

using K = ArgKind;
// Short forms for rows that need neither a range nor a keyword list: SW for a plain switch, ST for
// an option that carries text. Other kinds are written out in full.
#define SW(n, id) {n, K::Switch, false, nullptr, nullptr, id}
#define ST(n, id) {n, K::String, false, nullptr, nullptr, id}

// Several names may share one id, as Xdf and Xdof or the three help spellings do, and then behave
// alike in handle_option. The row with a null name ends the table and must stay last.
const ArgOption kTable[] = {
    {"@error_output", K::String, true, nullptr, nullptr, kErrorOutput},
    SW("@g", kAtG), SW("@C", kAtC), SW("@indeb", kIndeb), SW("@Xindeb", kXindeb), SW("B", kB),
    SW("XB", kXB), ST("M", kM), SW("@V30", kV30),
    {"@V60", K::KeywordOpt, false, nullptr, kKeysV60, kV60}, SW("@XV60", kXV60), ST("@Z", kZ),
    {"t", K::Keyword, false, nullptr, kKeysT, kT}, ST("@INFasm", kInfAsm), SW("@ii", kII),
    ST("-", kDashDash), {"@A", K::Define, false, nullptr, nullptr, kAtA}, SW("@noobj", kNoObj),
    SW("@t", kKeep), SW("@v", kVerbose), ST("@zbe", kZbe), SW("@pic", kPic), SW("@Xpic", kXpic),
    SW("@@pic", kPicOnly), SW("@@pid", kPidOnly),
    {"@tableav", K::Number, false, kRangeTable, nullptr, kTableav}, SW("X@tableav", kXTableav),
    SW("E", kE), SW("P", kP), SW("S", kS), SW("c", kc), SW("cmsg", kCmsg), SW("Xcmsg", kXcmsg),
    ST("o", ko), SW("Xo", kXo), ST("T", kToolT), ST("XT", kXToolT), ST("Y", kY), ST("XY", kXY),
    {"f", K::OptionFile, false, nullptr, nullptr, kf},
    {"Xf", K::CancelFiles, false, nullptr, nullptr, kXf},
    {"Xdf", K::NoDefaultFile, false, nullptr, nullptr, kXdf},
    {"Xdof", K::NoDefaultFile, false, nullptr, nullptr, kXdf},
    {"g", K::NumberOpt, false, kRangeG, nullptr, kg}, SW("Xg", kXg), ST("I", kI), SW("XI", kXI),
    ST("INF", kINF), {"w", K::NumberOpt, false, kRangeW, nullptr, kw}, SW("@V", kAtV),
    SW("@XV", kAtXV), SW("V", kV), SW("XV", kXV), SW("C", kC), SW("XC", kXC),
    {"D", K::Define, false, nullptr, nullptr, kD}, SW("dqerr", kDqerr), SW("Xdqerr", kXdqerr),
    {"U", K::Ident, false, nullptr, nullptr, kU}, SW("H", kH), SW("XH", kXH), SW("HH", kHH),
    SW("XHH", kXHH), ST("@Hf", kHf), {"K", K::Keyword, false, nullptr, kKeysK, kK},
    {"kanji", K::Keyword, false, nullptr, kKeysKanji, kKanji},
    {"O", K::NumberOpt, false, kRangeO, nullptr, kO}, SW("@O0", kO0), ST("x", kx), SW("Xx", kXx),
    {"xauto", K::NumberOpt, false, kRangeXauto, nullptr, kXauto}, SW("Xxauto", kXXauto),
    {"varorder", K::Keyword, false, nullptr, kKeysVarorder, kVarorder},
    {"J", K::Keyword, false, nullptr, kKeysJ, kJ}, {"s", K::Define, false, nullptr, nullptr, ks},
    SW("Xs", kXs), SW("help", kHelp), SW("Xhelp", kHelp), SW("@help", kHelp), SW("cwno", kCwno),
    SW("Xcwno", kXcwno), ST("cpu", kCpu), ST("cif", kCif), SW("@Xcif", kXcif),
    SW("@sectalign", kSectalign), SW("X@sectalign", kXSectalign),
    {"@reti", K::NumberOpt, false, kRangeReti, nullptr, kReti},
    {"@mul", K::NumberOpt, false, kRange01, nullptr, kMul},
    {"@rmw", K::NumberOpt, false, kRange01, nullptr, kRmw},
    {"@div0s", K::NumberOpt, false, kRange01, nullptr, kDiv0s},
    SW("@kerniva_insnop", kKernivaNop), SW("@Xkerniva_insnop", kXKernivaNop), ST("e", ke),
    SW("Xe", kXe), ST("ra", kRa), SW("Xra", kXra), ST("ro", kRo), SW("Xro", kXro), SW("m", km),
    SW("Xm", kXm), ST("sc", kSc), SW("Xsc", kXsc), ST("l", kl), SW("Xl", kXl), ST("L", kL),
    SW("XL", kXL), ST("startup", kStartup), SW("Xstartup", kXStartup),
    {"align", K::Keyword, false, nullptr, kKeysAlign, kAlign}, SW("Xalign", kXalign),
    SW("@fex", kFex), SW("@Xfex", kXfex), SW("FLASH", kFlash), SW("XFLASH", kXflash),
    SW("CO", kCO), SW("XCO", kXCO),
    {nullptr, K::Switch, false, nullptr, nullptr, -1},
};
#undef SW
#undef ST

std::string upper(std::string t) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 0x7F would give where char is signed.
  for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return t;
}

// Keeps empty pieces, so "a,,b" gives "a", "" and "b", and an empty string gives one empty piece.
// The result therefore has at least one element, which add_section relies on when it reads
// parts[0].
std::vector<std::string> split(const std::string& t, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t p = t.find(sep, start);
    parts.push_back(t.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

// Accepts a letter or underscore followed by letters, digits or underscores. An empty string is
// refused before t[0] is read.
bool is_ident(const std::string& t) {
  if (t.empty() || !(std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_')) return false;
  for (unsigned char ch : t)
    if (!(std::isalnum(ch) || ch == '_')) return false;
  return true;
}

// A section address: a complete C integer, hexadecimal digits after 0x,
// otherwise decimal digits only.
bool is_address(const std::string& t) {
  if (t.empty()) return false;
  size_t i = 0;
  bool hex = false;
  // The size test demands at least one digit after the prefix. A bare "0x" is treated as decimal
  // and fails at the x; "0x1F" passes, while "1F" fails at the F.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    hex = true;
    i = 2;
  }
  for (; i < t.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(t[i]);
    if (hex ? !std::isxdigit(ch) : !std::isdigit(ch)) return false;
  }
  return true;
}

// Finds the kind from the text after the last dot, ignoring case, so "a.b.Cpp" is kSrcCpp. Returns
// -1 for an unknown extension or none at all; handle_plain turns that into an error.
int source_kind(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return -1;
  // The dot is kept in ext, which is why the names compared below start with one. A dot in a
  // folder name does no harm: "a.b/main" gives ".B/MAIN", which matches nothing.
  const std::string ext = upper(name.substr(dot));
  if (ext == ".I") return kSrcI;
  if (ext == ".IPP") return kSrcIpp;
  if (ext == ".C") return kSrcC;
  if (ext == ".CPP" || ext == ".CC" || ext == ".CXX") return kSrcCpp;
  if (ext == ".ASM") return kSrcAsm;
  if (ext == ".OBJ") return kSrcObj;
  return -1;
}

// Applies one K keyword, where k is its number in kKeysK. Changes take effect at once and in the
// order given, so a later keyword overrides an earlier one: SIZE followed by NOEOPT ends with eopt
// false.
void set_k(Driver& d, int16_t k) {
  DriverSettings& s = d.s;
  switch (k) {
    case 0: s.jmp = true; break;
    case 3: s.chgloop = true; break;
    case 4: s.eopt = true; break;
    case 5: s.eopt = false; break;
    case 6: s.alias = true; break;
    case 7: s.alias = false; break;
    case 8: s.unroll = true; break;
    case 9: s.unroll = false; break;
    case 10: s.volatile_io = true; break;
    case 11: s.volatile_io = false; break;
    case 12:
      // SIZE is a bundle: it overwrites level, unroll, eopt, the short address flags and align,
      // whatever earlier options set. Options that follow can still change each of them.
      s.size_given = true;
      // Cancels the mark left by an earlier @O0, since the level is no longer 0.
      s.explicit_level0 = false;
      s.size = true;
      s.level = 3;
      s.unroll = false;
      s.eopt = true;
      s.short_code = s.short_data = true;
      s.align = 0;
      break;
    case 13:
      // SPEED writes fewer fields than SIZE: eopt and unroll keep their values. After SIZE and
      // then SPEED, level is 4 and align 9, but unroll is still false and size_given still true.
      s.speed_given = true;
      s.explicit_level0 = false;
      s.size = false;
      s.level = 4;
      s.short_code = s.short_data = true;
      s.align = 9;
      break;
    case 14: s.intlib = true; break;
    case 15: s.intlib = false; break;
    case 16: s.lib = true; break;
    case 17: s.lib = false; break;
    case 18: s.kerniva = true; break;
    case 19: s.kerniva = false; break;
    case 20: s.dconst = false; break;
    case 21: s.dconst = true; break;
    case 22: s.uchar = false; break;
    case 23: s.uchar = true; break;
    case 24: s.ubit = false; break;
    case 25: s.ubit = true; break;
    case 26: s.noinline = true; break;
    case 27: s.noinline = false; break;
    case 28: s.c99inline = true; break;
    case 29: s.c99inline = false; break;
    case 30: s.schedule = 1; break;
    case 31: s.schedule = 0; break;
    case 32: s.a1 = true; break;
    case 33: s.a1 = false; break;
    // The plain form sets code and data together; the =CODE and =DATA forms touch one of them and
    // leave the other as it was.
    case 34: s.short_code = s.short_data = true; break;
    case 35: s.short_code = true; break;
    case 36: s.short_data = true; break;
    case 37: s.short_code = s.short_data = false; break;
    case 38: s.short_code = false; break;
    case 39: s.short_data = false; break;
    case 40: s.sarg = false; break;
    case 41: s.sarg = true; break;
    case 42: s.cnc = true; break;
    case 43: s.cnc = false; break;
    case 44: s.longlong = true; break;
    case 45: s.longlong = false; break;
    default: break;  // accepted, no effect
  }
}

// Handles one INF item. The key is compared without regard to case, and a part after '=' is used
// for STACK only.
void set_inf(Driver& d, const std::string& value) {
  DriverSettings& s = d.s;
  const size_t eq = value.find('=');
  // Without '=' eq is npos, and substr then returns the whole value as the key.
  const std::string key = upper(value.substr(0, eq));
  if (key == "SRCIN") {
    s.srcin = true;
    // srcin and lineno exclude each other: turning one on clears the other. Turning one off does
    // not bring the other back.
    s.lineno = false;
  } else if (key == "NOSRCIN") {
    s.srcin = false;
  } else if (key == "STACK") {
    s.stack = true;
    // The name keeps its case, as it is cut from value and not from key. A plain STACK clears a
    // name given earlier.
    s.stack_name = eq == std::string::npos ? "" : value.substr(eq + 1);
  } else if (key == "NOSTACK") {
    s.stack = false;
  } else if (key == "LIST") {
    s.list = true;
  } else if (key == "NOLIST") {
    s.list = false;
  } else if (key == "LINENO") {
    s.lineno = true;
    s.srcin = false;
  } else if (key == "NOLINENO") {
    s.lineno = false;
  } else if (key == "LONGMESSAGE") {
    s.longmessage = true;
  } else if (key == "SHORTMESSAGE") {
    s.longmessage = false;
  } else {
    d.message(9004, value, true);
  }
}

// -s KIND=NAME[,ATTR[,ADDRESS]].
void add_section(Driver& d, const ArgValue& v) {
  // kinds and defaults are parallel arrays: defaults[i] is the attribute used when none is given
  // for kinds[i]. INIT and INTVECT both default to DATA. A new kind needs an entry in both and a
  // higher loop bound below.
  static const char* const kinds[] = {"CODE", "DATA", "CONST", "INIT", "INTVECT", "IO"};
  static const char* const defaults[] = {"CODE", "DATA", "CONST", "DATA", "DATA", "IO"};
  static const char* const attrs[] = {"CODE",     "DATA",  "CONST", "IO",
                                      "IOCOMMON", "COMMON", "DUMMY", "STACK"};
  int kind = -1;
  for (int i = 0; i < 6; ++i)
    if (v.text == kinds[i]) kind = i;
  // Numbers from 9000 up make message() throw, so these returns leave no half-built section
  // behind.
  if (kind < 0) return d.message(9010, v.text, true);
  if (!v.has_value) return d.message(9010, v.text, true);
  const std::vector<std::string> parts = split(v.value, ',');
  if (parts.size() > 3 || !is_ident(parts[0])) return d.message(9010, v.value, true);
  std::string attr = defaults[kind];
  // An empty attribute keeps the default, which allows an address without an attribute:
  // INIT=tbl,,0x1000 becomes INIT(tbl,DATA,0x1000).
  if (parts.size() >= 2 && !parts[1].empty()) {
    bool ok = false;
    for (const char* a : attrs) ok = ok || parts[1] == a;
    if (!ok) return d.message(9010, parts[1], true);
    attr = parts[1];
  }
  std::string spec = std::string(kinds[kind]) + "(" + parts[0] + "," + attr;
  // A trailing comma also makes a third part. It is empty, so is_address refuses it.
  if (parts.size() == 3) {
    if (!is_address(parts[2])) return d.message(9010, parts[2], true);
    spec += "," + parts[2];
  }
  // Stored only once every part has passed its check; the closing bracket is added here for both
  // the two-part and three-part forms.
  d.s.sections.push_back(spec + ")");
}

}  // namespace

// Maps a tool letter of either case to its index in s.extras and s.tooldir, or -1 for an unknown
// letter. Callers must test for -1 before indexing. The T, XT, Y and XY options all use it, so
// they agree on the numbering.
int tool_index(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'P': return 0;
    case 'C': return 1;
    case 'S': return 2;
    case 'A': return 3;
    case 'L': return 4;
    default: return -1;
  }
}

// Gives code outside this file access to the table, which has internal linkage. The array is
// static, so the pointer stays valid for the whole run.
const ArgOption* driver_option_table() { return kTable; }

// Records a source twice: sources keeps every entry in the order given, while kinds holds one kind
// for each name. If a name is repeated with another kind, the later one replaces the earlier in
// kinds.
void add_source(Driver& d, const std::string& name, int kind) {
  d.s.sources.emplace_back(name, kind);
  d.s.kinds[name] = kind;
}

// Takes an argument that is not an option as a source file, with the kind found from its
// extension. Files named through @Z go straight to add_source and skip both checks made here.
void handle_plain(Driver& d, const std::string& arg) {
  const int kind = source_kind(arg);
  if (kind < 0) return d.message(9013, arg, true);
  // A source that is a folder cannot be opened: said here, before any tool
  // runs (a missing one is the tool's to name).
  struct stat st;
  if (::stat(arg.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return d.message(9009, arg, true);
  add_source(d, arg, kind);
}

// Turns one parsed option into settings. Options act in the order they arrive: a later one
// overrides an earlier one, and an X form undoes only what came before it. A wrong value reaches
// message() with a 9000 number, which throws DriverExit out of this function.
void handle_option(Driver& d, const ArgOption& o, const ArgValue& v) {
  DriverSettings& s = d.s;
  const std::string& t = v.text;
  switch (static_cast<Id>(o.id)) {
    case kErrorOutput:
      // message() reads this name at each call, so messages issued before this option is handled
      // go to out_ instead.
      s.error_output = t;
      // message() appends, so the old file is removed to keep messages of a former run out of this
      // one. The result is ignored, as the file may well not exist.
      std::remove(t.c_str());
      break;
    case kAtG: s.at_g = true; break;
    case kIndeb: s.indeb = true; break;
    case kXindeb: s.indeb = false; break;
    case kB: s.line_comment = true; break;
    case kXB: s.line_comment = false; break;
    // The flag records that M was given, even if its text is empty.
    case kM: s.asmopt_m = t; s.has_asmopt_m = true; break;
    case kV30: s.v30 = true; break;
    case kZ: {
      int kind = -1;
      // Expects a kind letter, a comma and then names. "c,foo.x,bar" adds foo.x and bar as C
      // sources, whatever their extensions. The size test protects the read of t[1].
      if (t.size() >= 2 && t[1] == ',') {
        switch (t[0]) {
          // These letters name source kinds and are separate from those of tool_index: P means C++
          // here but index 0 there.
          case 'A': case 'a': kind = kSrcAsm; break;
          case 'C': case 'c': kind = kSrcC; break;
          case 'O': case 'o': kind = kSrcObj; break;
          case 'P': case 'p': kind = kSrcCpp; break;
          default: break;
        }
      }
      if (kind < 0) return d.message(9011, t, true);
      // Empty names are skipped, so "c," is accepted and adds nothing.
      for (const std::string& part : split(t.substr(2), ','))
        if (!part.empty()) add_source(d, part, kind);
      break;
    }
    case kT: s.template_mode = v.keyword; break;
    case kInfAsm: s.infasm = t; break;
    case kII: s.ii = true; break;
    // The table name of this option is a single "-", so t lacks the leading dashes and both are
    // put back.
    case kDashDash: s.fe_extras.push_back("--" + t); break;
    // has_value, not an empty value, decides whether '=' is written: a value that is present but
    // empty gives "NAME=", an absent one just "NAME".
    case kAtA: s.at_a.push_back(v.has_value ? t + "=" + v.value : t); break;
    case kKeep: s.keep = true; break;
    case kVerbose: s.verbose = true; break;
    case kZbe: s.zbe.push_back(t); break;
    case kPic: s.pic = true; break;
    case kXpic: s.pic = false; break;
    case kPicOnly: s.pic_only = true; break;
    case kPidOnly: s.pid_only = true; break;
    case kTableav: s.tableav = v.number; break;
    // Cancelling stores -1, not 0, so it stays distinct from a given number 0.
    case kXTableav: s.tableav = -1; break;
    case kE: s.E = true; break;
    case kP: s.P = true; break;
    case kS: s.S = true; break;
    case kc: s.c = true; break;
    case kCmsg: s.cmsg = true; break;
    case kXcmsg: s.cmsg = false; break;
    case ko: s.output = t; break;
    case kXo: s.output.clear(); break;
    case kToolT: {
      const int tool = t.empty() ? -1 : tool_index(t[0]);
      if (tool < 0) return d.message(9011, t, true);
      // The text after the letter and its separator is split at commas and appended to what the
      // tool already has: "C,-a,-b" adds -a and -b to extras[1]. A letter alone adds nothing.
      if (t.size() > 2)
        for (const std::string& part : split(t.substr(2), ','))
          if (!part.empty()) s.extras[tool].push_back(part);
      break;
    }
    case kXToolT: {
      const int tool = t.empty() ? -1 : tool_index(t[0]);
      if (tool < 0) return d.message(9011, t, true);
      // Clears the list of the named tool only; the other tools keep theirs.
      s.extras[tool].clear();
      break;
    }
    case kY: {
      const int tool = t.empty() ? -1 : tool_index(t[0]);
      if (tool < 0) return d.message(9011, t, true);
      // Unlike T, the rest is taken whole, commas included, and replaces the former value: "A,bin"
      // stores "bin" in tooldir[3]. A letter alone stores an empty string, the same as XY.
      s.tooldir[tool] = t.size() > 2 ? t.substr(2) : "";
      break;
    }
    case kXY: {
      const int tool = t.empty() ? -1 : tool_index(t[0]);
      if (tool < 0) return d.message(9011, t, true);
      s.tooldir[tool].clear();
      break;
    }
    case kg: s.debug = v.number; break;
    case kXg: s.debug = 0; break;
    case kI: s.includes.push_back(t); break;
    case kXI: s.includes.clear(); break;
    case kINF: set_inf(d, t); break;
    case kw: s.warning = static_cast<int16_t>(v.number); break;
    case kV: s.V = true; break;
    case kXV: s.V = false; break;
    case kC: s.C = true; break;
    case kXC: s.C = false; break;
    case kD: s.defines.push_back(v.has_value ? t + "=" + v.value : t); break;
    case kDqerr: s.dqerr = true; break;
    case kXdqerr: s.dqerr = false; break;
    case kU: s.undefines.push_back(t); break;
    case kH: s.H = true; break;
    case kXH: s.H = false; break;
    case kHH: s.HH = true; break;
    case kXHH: s.HH = false; break;
    case kHf: s.hf = t; break;
    case kK: set_k(d, v.keyword); break;
    case kKanji: s.kanji = v.keyword; break;
    case kO:
      // Changes the level but not what SIZE or SPEED set besides it: O with 2 and then SIZE gives
      // level 3, while the reverse order gives level 2 with size still true.
      s.level = static_cast<int16_t>(v.number);
      s.explicit_level0 = false;
      break;
    case kO0:
      s.level = 0;
      // Level 0 can come from O or from @O0, and this flag is what tells them apart. A later O,
      // SIZE or SPEED clears it.
      s.explicit_level0 = true;
      break;
    case kx: s.inline_names.push_back(t); break;
    case kXx:
      s.inline_names.clear();
      // Xx also resets xauto, whereas Xxauto below leaves inline_names alone.
      s.xauto = 0;
      break;
    case kXauto: s.xauto = v.number; break;
    case kXXauto: s.xauto = 0; break;
    case kVarorder: s.varorder = v.keyword; break;
    // Takes effect at once: messages issued after this option use the new language, earlier ones
    // the old.
    case kJ: s.language = v.keyword; break;
    case ks: add_section(d, v); break;
    case kXs: s.sections.clear(); break;
    case kCwno: s.cwno = true; break;
    case kXcwno: s.cwno = false; break;
    // The CPU name is stored in upper case, so its case on the command line does not matter; the
    // cif value is kept as typed.
    case kCpu: s.cpu = upper(t); break;
    case kCif: s.cif = t; break;
    case kXcif: s.cif.clear(); break;
    case kSectalign: s.sectalign = true; break;
    case kXSectalign: s.sectalign = false; break;
    case kReti: s.reti = v.number; break;
    case kMul: s.mul = v.number; break;
    case kRmw: s.rmw = v.number; break;
    case kDiv0s: s.div0s = v.number; break;
    case kKernivaNop: s.kerniva_insnop = true; break;
    case kXKernivaNop: s.kerniva_insnop = false; break;
    case ke: s.entry = t; break;
    case kXe: s.entry.clear(); break;
    case kRa: s.ra.push_back(t); break;
    case kXra: s.ra.clear(); break;
    case kRo: s.ro.push_back(t); break;
    case kXro: s.ro.clear(); break;
    case km: s.map = true; break;
    case kXm: s.map = false; break;
    case kSc: s.sc.push_back(t); break;
    case kXsc: s.sc.clear(); break;
    case kl: s.libs.push_back(t); break;
    case kXl: s.libs.clear(); break;
    case kL: s.libdirs.push_back(t); break;
    case kXL: s.libdirs.clear(); break;
    case kStartup: s.startup = t; break;
    case kXStartup: s.startup.clear(); break;
    case kAlign: s.align = v.keyword; break;
    // 0 is none of the kKeysAlign numbers, so it marks that no alignment keyword is in force. SIZE
    // resets the field to the same value.
    case kXalign: s.align = 0; break;
    case kFex: s.fex = true; break;
    case kXfex: s.fex = false; break;
    case kFlash: s.flash = true; break;
    case kXflash: s.flash = false; break;
    case kCO: s.co = true; break;
    case kXCO: s.co = false; break;
    default: break;  // accepted without effect (@C, @V60, @noobj, help, -f, ...)
  }
}

}  // namespace kzdrv
