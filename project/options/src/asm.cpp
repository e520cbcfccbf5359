/*
 * Keeps the assembler options of one object and turns them into option text, command lines and
 * file name templates. SetItem and TakeItems fill the fields, the first from typed values and the
 * second from a parser; GetOptionText writes them out again as lines. The command builders add
 * what that text leaves to the command line, such as the output path, the listing path and the
 * source. Entries of flag decide which options an object accepts and writes. LoadOptionText also
 * sets uses_common and abi_, which rule_output and GetOptionText use later, so it has to run
 * before them.
 */
#include "kzopt/asm.h"

#include <cstdlib>
#include <cstring>

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/messages.h"
#include "kzopt/paths.h"

namespace kzopt {
namespace {

using optutil::line;
using optutil::text_of;
using optutil::qline;

const char* const kOnOff[] = {"ON", "OFF", nullptr};
const char* const kLexp[] = {"ON", "OFF", "OBJ", nullptr};

}  // namespace

// The position of a row is the option id used by SetItem and TakeItems: "g" is 2, "D" is 19 and
// "rp" is 43. Inserting or moving a row shifts those ids, so the case labels and take calls must
// change with it. The nameless last row makes GetItemName return an empty string for 44.
const OptionSwitchEntry CTolOptAsm::kTable[kItemCount] = {
    {"o", 0x1004, nullptr, -1},    {"Xo", 0x1, nullptr, -1},      {"g", 0x1, nullptr, -1},
    {"Xg", 0x1, nullptr, -1},      {"l", 0x1, nullptr, -1},       {"lf", 0x4, nullptr, -1},
    {"Xl", 0x1, nullptr, -1},      {"pl", 0x10, nullptr, -1},     {"pw", 0x10, nullptr, -1},
    {"linf", 0x40, kOnOff, -1},    {"lsrc", 0x40, kOnOff, -1},    {"lsec", 0x40, kOnOff, -1},
    {"lcros", 0x40, kOnOff, -1},   {"linc", 0x40, kOnOff, -1},    {"lexp", 0x40, kLexp, -1},
    {"tab", 0x10, nullptr, -1},    {"p", 0x1, nullptr, -1},       {"P", 0x1, nullptr, -1},
    {"Pf", 0x4, nullptr, -1},      {"D", 0x4010, nullptr, -1},    {"U", 0x4010, nullptr, -1},
    {"I", 0x4008, nullptr, -1},    {"H", 0x1, nullptr, -1},       {"C", 0x1, nullptr, -1},
    {"O", 0x1010, nullptr, -1},    {"FPU", 0x1010, nullptr, -1},  {"XFPU", 0x1, nullptr, -1},
    {"cpu", 0x10, nullptr, -1},    {"sa", 0x1, nullptr, -1},      {"Xsa", 0x1, nullptr, -1},
    {"Xdof", 0x1, nullptr, -1},    {"f", 0x4, nullptr, -1},       {"w", 0x1010, nullptr, -1},
    {"name", 0x10, nullptr, -1},   {"V", 0x1, nullptr, -1},       {"XV", 0x1, nullptr, -1},
    {"cmsg", 0x1, nullptr, -1},    {"Xcmsg", 0x1, nullptr, -1},   {"cwno", 0x1, nullptr, -1},
    {"Xcwno", 0x1, nullptr, -1},   {"help", 0x1, nullptr, -1},    {"@Hf", 0x4, nullptr, -1},
    {"cif", 0x1, nullptr, -1},     {"rp", 0x1, nullptr, -1},      {nullptr, 0x1, nullptr, -1},
};

CTolOptAsm::CTolOptAsm() : CTolOptSource(kTable, kItemCount, 0) {}

CTolOptAsm::CTolOptAsm(const CTolOptAsm* other) : CTolOptAsm() {
  if (other) {
    Assign(other);
    // Only construction carries abi_ over; Assign leaves the target's own pointer alone. The
    // pointer itself is copied, so both objects then read the same integer.
    abi_ = other->abi_;
  }
}

CTolOptAsm::CTolOptAsm(const CTolOptAsm& other) : CTolOptAsm(&other) {}

CTolOptAsm::~CTolOptAsm() = default;

// A field added to the class must be added here too, or copies lose it. Null and self assignment
// change nothing.
void CTolOptAsm::Assign(const CTolOptAsm* o) {
  if (!o || o == this) return;
  std::memcpy(flag, o->flag, sizeof flag);
  g = o->g, V = o->V, defines = o->defines, undefines = o->undefines, includes = o->includes;
  O = o->O, FPU = o->FPU, sa = o->sa, lf = o->lf, lf2 = o->lf2;
  linf = o->linf, lsrc = o->lsrc, lsec = o->lsec, lcros = o->lcros, linc = o->linc, lexp = o->lexp;
  pl_zero = o->pl_zero, pl = o->pl, pw = o->pw, tab = o->tab, w = o->w, xdof = o->xdof;
  extra = o->extra, uses_common = o->uses_common;
}

std::string CTolOptAsm::GetItemName(int id) const {
  return id >= 0 && id < kItemCount && kTable[id].name ? kTable[id].name : "";
}

// Returns -1 both for an empty level and for text that is not a decimal number, so callers can't
// tell the two apart. SetOLevel clears the text for a negative level, which makes -1 round-trip.
int CTolOptAsm::GetOLevel() const {
  uint32_t v;
  return O.empty() || !TextToValue(v, O, 10) ? -1 : static_cast<int>(v);
}
void CTolOptAsm::SetOLevel(int level) { O = level >= 0 ? std::to_string(level) : ""; }
// The index is one above the number in the text, because 0 is taken for "no FPU option". Text "1"
// gives 2, and SetFpuIndex(2) writes "1" back; 0 or less clears the text.
int CTolOptAsm::GetFpuIndex() const {
  uint32_t v;
  return FPU.empty() || !TextToValue(v, FPU, 10) ? 0 : static_cast<int>(v) + 1;
}
void CTolOptAsm::SetFpuIndex(int k) { FPU = k > 0 ? std::to_string(k - 1) : ""; }
int CTolOptAsm::GetWarnLevel() const {
  uint32_t v;
  return w.empty() || !TextToValue(v, w, 10) ? -1 : static_cast<int>(v);
}
void CTolOptAsm::SetWarnLevel(int level) { w = level >= 0 ? std::to_string(level) : ""; }
// The match is exact and in upper case. Anything else, empty text included, gives -1, and SetLexp
// turns a value outside 0 to 2 back into empty text.
int CTolOptAsm::GetLexp() const {
  if (lexp == "OFF") return 0;
  if (lexp == "ON") return 1;
  if (lexp == "OBJ") return 2;
  return -1;
}
void CTolOptAsm::SetLexp(int v) { lexp = v == 0 ? "OFF" : v == 1 ? "ON" : v == 2 ? "OBJ" : ""; }

// For "FOO=1" this gives FOO and 1, for "FOO" an empty value. An index out of range leaves both
// outputs empty rather than unchanged.
void CTolOptAsm::GetDefine(int i, std::string& name, std::string& value) const {
  name.clear();
  value.clear();
  if (i < 0 || i >= static_cast<int>(defines.size())) return;
  std::vector<std::string> pieces;
  SplitTokens(defines[static_cast<size_t>(i)], "=", pieces);
  if (!pieces.empty()) name = pieces[0];
  if (pieces.size() == 2) value = pieces[1];
}

// An index past the end grows the list, and the gap is filled with empty entries: setting index 3
// of an empty list leaves 0 to 2 blank.
void CTolOptAsm::SetDefine(int i, const std::string& name, const std::string& value) {
  if (i < 0) return;
  if (static_cast<size_t>(i) >= defines.size()) defines.resize(static_cast<size_t>(i) + 1);
  defines[static_cast<size_t>(i)] = value.empty() ? name : name + "=" + value;
}

// The meaning of value depends on id and index: a number, a text, a pointer to a string list or a
// pointer to a DefinePair. A caller that passes the wrong kind gets a bad cast, not an error.
// Returns 1 when the item is accepted and 0 when its flag is off or the id isn't handled. For the
// list options, index -1 sets the count, -2 replaces the whole list and 0 or more sets one entry.
int CTolOptAsm::SetItem(int id, intptr_t value, int index, int) {
  const int v = static_cast<int>(value);
  const auto* list = reinterpret_cast<const std::vector<std::string>*>(value);
  auto onoff = [&](std::string& t) { t = v ? "ON" : "OFF"; };
  switch (id) {
    case -1: SetExtraOptions(text_of(value)); return 1;
    case 2: if (!flag[1]) return 0; g = v; return 1;
    case 5:
      // With flag[9] on the value goes to lf alone, even if flag[10] is on too. rule_list reads
      // the two in the same order.
      if (flag[9]) lf = v;
      else if (flag[10]) lf2 = v;
      else return 0;
      return 1;
    case 7:
      if (!flag[17] && !flag[18]) return 0;
      // Index 0 carries the switch for a zero page length, any other index the length as text.
      if (index != 0) pl = text_of(value);
      else pl_zero = v;
      return 1;
    case 8: if (!flag[19]) return 0; pw = text_of(value); return 1;
    case 9: if (!flag[11]) return 0; onoff(linf); return 1;
    case 10: if (!flag[12]) return 0; onoff(lsrc); return 1;
    case 11: if (!flag[13]) return 0; onoff(lsec); return 1;
    case 12: if (!flag[14]) return 0; onoff(lcros); return 1;
    case 13: if (!flag[15]) return 0; onoff(linc); return 1;
    case 14: if (!flag[16]) return 0; SetLexp(v); return 1;
    case 15: if (!flag[20]) return 0; tab = text_of(value); return 1;
    case 19:
    case 20: {
      if (!flag[id == 19 ? 3 : 4]) return 0;
      auto& l = id == 19 ? defines : undefines;
      if (index == -1) {
        // Clearing before resizing means a new count gives only blank entries; old ones are not
        // kept, even when the count grows.
        l.clear();
        if (v > 0) l.resize(static_cast<size_t>(v));
      } else if (index == -2) {
        // A null list pointer empties the list.
        l = list ? *list : std::vector<std::string>();
      } else if (index >= 0) {
        if (id == 19) {
          const auto* p = reinterpret_cast<const DefinePair*>(value);
          SetDefine(index, p && p->name ? p->name : "", p && p->value ? p->value : "");
        } else {
          if (static_cast<size_t>(index) >= l.size()) l.resize(static_cast<size_t>(index) + 1);
          l[static_cast<size_t>(index)] = text_of(value);
        }
      }
      return 1;
    }
    case 21:
      if (!flag[5]) return 0;
      if (index == -1) includes.set_count(v);
      else if (index == -2) includes.set_list(list ? *list : std::vector<std::string>());
      else if (index >= 0) includes.set_at(index, text_of(value));
      return 1;
    case 24: if (!flag[6]) return 0; SetOLevel(v); return 1;
    case 25: if (!flag[7]) return 0; SetFpuIndex(v); return 1;
    case 28: if (!flag[8]) return 0; sa = v; return 1;
    case 30: if (!flag[22]) return 0; xdof = v; return 1;
    case 32: if (!flag[21]) return 0; SetWarnLevel(v); return 1;
    case 34: if (!flag[2]) return 0; V = v; return 1;
    // These ids are accepted but store nothing, so a caller that passes them sees success.
    case 1: case 3: case 4: case 6: case 16: case 17: case 18: case 22: case 23: case 26: case 27:
    case 29: case 31: case 33: case 35: case 36: case 37: case 38: case 39: case 40: case 41:
      return 1;
    default: return 0;
  }
}

void CTolOptAsm::rule_xdof(std::string& cmd) const {
  if (flag[22] && xdof) cmd += " -Xdof";
}

void CTolOptAsm::rule_output(std::string& cmd) {
  char t[260];
  if (GetOutputFileTemplate(t, sizeof t, 2, uses_common)) optutil::append_quoted(cmd, " -o ", t);
}

void CTolOptAsm::rule_list(std::string& cmd) {
  char t[260];
  // When flag[9] is on, lf alone decides: lf 0 with lf2 1 gives no listing.
  const bool want = flag[9] ? lf != 0 : (flag[10] && lf2 != 0);
  if (want && GetListFileTemplate(t, sizeof t, 0)) optutil::append_quoted(cmd, " -lf ", t);
}

void CTolOptAsm::rule_cif(std::string& cmd, const std::string& cpu_file) const {
  if (flag[24] && optutil::cif_wanted(cpu_file)) optutil::append_quoted(cmd, " -cif ", cpu_file);
}

int CTolOptAsm::BuildCommandLine(const std::string& source, const std::string& option_file,
                                 const std::string& cpu_file, std::string& command, std::string& add_in) {
  command = optutil::exe(1);
  // add_in is an output here and must be filled before the option file is appended, since that
  // step uses it. GetCommandLine instead gets the same text from its caller.
  add_in = host().update_build_info(1, source);
  optutil::append_option_file(command, add_in, option_file);
  rule_xdof(command);
  rule_output(command);
  rule_list(command);
  optutil::append_quoted(command, " ", source);
  rule_cif(command, cpu_file);
  return 1;
}

int CTolOptAsm::GetCommandLine(const std::string& source, const std::string& option_file,
                               const std::string& cpu_file, char* buffer, const std::string& add_in, int size) {
  std::string cmd = optutil::command_start(1, -1, add_in.size() + option_file.size() + source.size() + cpu_file.size());
  optutil::append_option_file(cmd, add_in, option_file);
  rule_xdof(cmd);
  rule_output(cmd);
  rule_list(cmd);
  optutil::append_quoted(cmd, " ", source);
  // This part is added only here; BuildCommandLine has no such step.
  if (flag[23]) {
    char t[260];
    if (GetTpiFileTemplate(t, sizeof t)) optutil::append_quoted(cmd, " -@Hf ", t);
  }
  rule_cif(cmd, cpu_file);
  return optutil::put(cmd, buffer, size);
}

// Builds the command that lists dependencies: it has its own option file and no -o or -lf. The
// text after -Pf is the info file template with its extension changed to .as.
int CTolOptAsm::GetDependencyCommandLine(const std::string& source, const std::string& dep_option_file,
                                         const std::string& include_list_file, const std::string& cpu_file,
                                         char* buffer, int size) {
  if (!buffer) return 0;
  std::string cmd = optutil::exe(1);
  optutil::append_quoted(cmd, " -f ", dep_option_file);
  rule_xdof(cmd);
  optutil::append_quoted(cmd, " ", source);
  cmd += " -Pf";
  char t[260];
  GetInfoFileTemplate(t, sizeof t);
  optutil::append_quoted(cmd, " ", ChangeFileExtension(t, ".as"));
  rule_cif(cmd, cpu_file);
  // The check comes before put, so on failure the user gets a message, the result is 0 and buffer
  // is still untouched.
  if (!CanWriteFile(include_list_file)) {
    host().message_box(msg::kFileCannotCreate, "", include_list_file, false, kMbOk);
    return 0;
  }
  return optutil::put(cmd, buffer, size);
}

// stored selects the text to be kept, without stored it is the text for a run, and full gives both
// sets. The common options come first in either case.
std::string CTolOptAsm::GetOptionText(int stored, int, int full) {
  std::string out;
  out.reserve(512);  // one allocation for the usual text
  if (flag[1] && g) line(out, "g");
  if (flag[2] && V) line(out, "V");
  if (flag[21] && !w.empty()) line(out, "w", w);
  AppendSymbolLines(out, flag);
  if (flag[6] && !O.empty()) line(out, "O", O);
  if (flag[7] && !FPU.empty()) line(out, "FPU", FPU);
  if (flag[8] && sa) line(out, "sa");
  const struct {
    int f;
    const char* name;
    const std::string* text;
  } lists[] = {{11, "linf", &linf}, {12, "lsrc", &lsrc}, {13, "lsec", &lsec},
               {14, "lcros", &lcros}, {15, "linc", &linc}, {16, "lexp", &lexp}};
  for (const auto& l : lists)
    if (flag[l.f] && !l.text->empty()) line(out, l.name, *l.text);
  if (flag[17] || flag[18]) {
    // The zero switch wins over the text: with pl_zero set and pl "66", the line carries 0.
    if (pl_zero) line(out, "pl", "0");
    else if (!pl.empty()) line(out, "pl", pl);
  }
  if (flag[19] && !pw.empty()) line(out, "pw", pw);
  if (flag[20] && !tab.empty()) line(out, "tab", tab);
  if (stored || full) {
    // A run gets these two from rule_list and rule_xdof on the command line, so the run text
    // leaves them out unless full is set.
    if ((flag[9] && lf) || (flag[10] && lf2)) line(out, "lf");
    if (xdof) line(out, "Xdof");
  }
  if (!stored || full) {
    // This line depends on the integer behind abi_ at the time of the call, not on a value stored
    // with the options.
    if (flag[25] && abi_ && *abi_ == 1) line(out, "rp");
    line(out, "cwno");
    line(out, "cpu", "%(MCU)");
    if (!extra.empty()) out += extra + "\r\n";
  }
  return out;
}

// Only symbols, the processor and the extra text are carried over; optimisation, FPU and listing
// choices are left out.
std::string CTolOptAsm::BuildDependencyOptionText() {
  std::string out;
  line(out, "H");
  line(out, "P");
  AppendSymbolLines(out, flag);
  line(out, "cwno");
  line(out, "cpu", "%(MCU)");
  if (!extra.empty()) out += extra + "\r\n";
  return out;
}

void CTolOptAsm::TakeItems(OptionParser& p) {
  using optutil::take;
  std::string_view v;
  xdof = take(p, 30);
  optutil::take_list(p, 19, defines);
  optutil::take_list(p, 20, undefines);
  if (take(p, 21, v)) includes.set_tabbed(v);
  else includes.clear();
  take(p, 24, &O);
  take(p, 25, &FPU);
  sa = take(p, 28);
  // Both fields take the one lf item, so whichever of flag[9] and flag[10] is on finds the value.
  lf = lf2 = take(p, 5);
  take(p, 9, &linf);
  take(p, 10, &lsrc);
  take(p, 11, &lsec);
  take(p, 12, &lcros);
  take(p, 13, &linc);
  take(p, 14, &lexp);
  // A length of "0" sets pl_zero and also stays in pl as text. GetOptionText tests pl_zero first,
  // so the line is written once.
  if (take(p, 7, &pl)) pl_zero = pl == "0";
  else pl_zero = 0;
  take(p, 8, &pw);
  take(p, 15, &tab);
  take(p, 32, &w);
  g = take(p, 2);
  V = take(p, 34);
  // The result is dropped because no field holds rp; GetOptionText works it out from abi_ each
  // time.
  take(p, 43);
}

// abi is kept as a pointer and read later, so the integer must outlive this object or be replaced
// by another load.
int CTolOptAsm::LoadOptionText(std::string& text, std::string& extra_text, int common, int,
                               const int32_t* abi) {
  uses_common = common;
  abi_ = abi;
  return LoadTextOrDefault(text, extra_text, extra, 1, true);
}

int CTolOptAsm::GetOutputFileTemplate(char* buffer, int size, int kind, int common) {
  if (kind == 2) return optutil::put("%(OBJPATH)\\%(OUTNAME).obj", buffer, size);
  // A common option file is named after the project, a separate one after the output, with
  // different extensions. The common argument has no effect on kinds other than 4.
  if (kind == 4)
    return optutil::put(common ? "%(OPTPATH)\\%(PRJFILE[NAME]).opa" : "%(OPTPATH)\\%(OUTNAME).ops", buffer, size);
  return optutil::put({}, buffer, size);
}

int CTolOptAsm::GetListFileTemplate(char* buffer, int size, int kind) {
  if (kind == 0) return optutil::put("%(LSTPATH)\\%(OUTNAME).lst", buffer, size);
  if (kind == 1) return optutil::put("%(OBJPATH)\\%(OUTNAME).stk", buffer, size);
  return optutil::put({}, buffer, size);
}

int CTolOptAsm::GetTpiFileTemplate(char* buffer, int size) {
  return optutil::put("%(OPTPATH)\\%(OUTNAME).tpi", buffer, size);
}

int CTolOptAsm::GetInfoFileTemplate(char* buffer, int size) {
  return optutil::put("%(OPTPATH)\\%(OUTNAME).oai", buffer, size);
}

KzAsmOpt::KzAsmOpt() {
  // Turns on options 1 to 24, then takes back 8 and 10. As a result SetItem refuses id 28 (sa),
  // and id 5 always lands in lf. Entry 25, which gates rp, is not set here.
  for (int f = 1; f <= 24; ++f) flag[f] = 1;
  flag[8] = 0;
  flag[10] = 0;
}

}  // namespace kzopt
