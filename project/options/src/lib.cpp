/*
 * Holds the librarian's switches, fills them from option text, writes them out again and builds
 * the command that runs the tool. TakeItems moves parsed text into fields, and GetOptionText
 * writes the fields either in stored form or as the option file for the tool. The command line
 * stays short and names that option file with -f. For editing, a page record gathers the settings
 * of one or more option objects, and ApplyPageData copies back just the fields marked in the
 * record's mask.
 */
#include "kzopt/lib.h"

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/paths.h"

namespace kzopt {
namespace {

using optutil::line;
using optutil::text_of;

// Only the exact value 1 counts as on, so GetOptionText brings its flags to 0 or 1 before calling.
// With s=1, d=0, r=1 and a=0 the result is "s,r".
std::string letters(int s, int d, int r, int a) {
  std::string out;
  auto add = [&](int on, const char* l) {
    if (on != 1) return;
    if (!out.empty()) out += ',';
    out += l;
  };
  add(s, "s");
  add(d, "d");
  add(r, "r");
  add(a, "a");
  return out;
}

}  // namespace

// A row's position is the id that SetItem, TakeItems and GetItemName use, so a row inserted in the
// middle would shift the ids after it. The last row has no name.
const OptionSwitchEntry CTolOptLib::kTable[kItemCount] = {
    {"a", 0x4004, nullptr, -1},   {"d", 0x4020, nullptr, -1},     {"x", 0x4020, nullptr, -1},
    {"r", 0x4020, nullptr, -1},   {"m", 0x4, nullptr, -1},        {"Xm", 0x1, nullptr, -1},
    {"dt", 0x4020, nullptr, -1},  {"pl", 0x2, nullptr, -1},       {"pw", 0x2, nullptr, -1},
    {"b", 0x1, nullptr, -1},      {"Xb", 0x1, nullptr, -1},       {"c", 0x1, nullptr, -1},
    {"O", 0x1, nullptr, -1},      {"g", 0x1, nullptr, -1},        {"Xg", 0x1, nullptr, -1},
    {"cpu", 0x10, nullptr, -1},   {"Xdof", 0x1, nullptr, -1},     {"f", 0x4, nullptr, -1},
    {"help", 0x1, nullptr, -1},   {"V", 0x1, nullptr, -1},        {"XV", 0x1, nullptr, -1},
    {"cmsg", 0x1, nullptr, -1},   {"Xcmsg", 0x1, nullptr, -1},    {"cwno", 0x1, nullptr, -1},
    {"Xcwno", 0x1, nullptr, -1},  {"cif", 0x1, nullptr, -1},      {"rp", 0x1, nullptr, -1},
    {nullptr, 0x1, nullptr, -1},
};

CTolOptLib::CTolOptLib() : CTolOptStored(kTable, kItemCount, 1) {}

CTolOptLib::~CTolOptLib() = default;

void CTolOptLib::Assign(const CTolOptLib* o) {
  if (!o || o == this) return;
  rp_available = o->rp_available, g = o->g, V = o->V, m = o->m;
  dt_s = o->dt_s, dt_d = o->dt_d, dt_r = o->dt_r, dt_a = o->dt_a, dt = o->dt;
  pl_zero = o->pl_zero, pl = o->pl, pw = o->pw, xdof = o->xdof, extra = o->extra;
}

std::string CTolOptLib::GetItemName(int id) const {
  return id >= 0 && id < kItemCount && kTable[id].name ? kTable[id].name : "";
}

// The id decides how value is read: as text for -1, for 8 and for 7 with a non-zero index, and as
// a number for the other ids that store something. A result of 1 also covers switches that are
// recognised but not kept here; 0 means the id is not handled.
int CTolOptLib::SetItem(int id, intptr_t value, int index, int) {
  const int v = static_cast<int>(value);
  switch (id) {
    case -1: SetExtraOptions(text_of(value)); return 1;
    case 4: m = v; return 1;
    case 6:
      if (index == 0) dt_s = v;
      else if (index == 1) dt_d = v;
      else if (index == 2) dt_r = v;
      else if (index == 3) dt_a = v;
      return 1;
    case 7:
      if (index == 0) pl_zero = v;
      else pl = text_of(value);
      return 1;
    case 8: pw = text_of(value); return 1;
    case 13: g = v; return 1;
    case 16: xdof = v; return 1;
    case 19: V = v; return 1;
    case 0: case 1: case 2: case 3: case 5: case 9: case 10: case 11: case 12: case 14: case 15: case 17:
    case 18: case 20: case 21: case 22: case 23: case 24:
      return 1;
    default: return 0;
  }
}

namespace {
std::string lib_tail(const std::string& option_file, const std::string& add_in, int xdof,
                     const std::string& cpu_file) {
  std::string cmd = " " + add_in + " -f \"" + option_file + "\"";
  if (xdof) cmd += " -Xdof";
  if (optutil::cif_wanted(cpu_file)) cmd += " -cif \"" + cpu_file + "\"";
  return cmd;
}
}  // namespace

// Uses the add_in text given by the caller. BuildCommandLine asks the host for it instead and
// passes it back.
int CTolOptLib::GetCommandLine(const std::string&, const std::string& option_file, const std::string& cpu_file,
                               char* buffer, const std::string& add_in, int size) {
  return optutil::put(optutil::exe(3) + lib_tail(option_file, add_in, xdof, cpu_file), buffer, size);
}

int CTolOptLib::BuildCommandLine(const std::string& source, const std::string& option_file,
                                 const std::string& cpu_file, std::string& command, std::string& add_in) {
  add_in = host().update_build_info(3, source);
  command = optutil::exe(3) + lib_tail(option_file, add_in, xdof, cpu_file);
  return 1;
}

int CTolOptLib::LoadOptionText(std::string& text, std::string& extra_text, int, int, const int32_t* abi) {
  // The pointer is kept, not the number behind it, so that number must stay alive as long as
  // GetOptionText may be called.
  abi_ = abi;
  return LoadTextOrDefault(text, extra_text, extra, 3, true);
}

// The stored form leaves out the list file name and the lines meant for the tool run, such as
// -cwno and -cpu; full adds those run lines even to stored text. With no_inputs the output library
// and object macros are dropped, unless full is set. The call also rewrites dt from the four
// flags, so dt always matches them afterwards.
std::string CTolOptLib::GetOptionText(int stored, int no_inputs, int full) {
  std::string out;
  if (m) {
    out += "-m";
    char t[260];
    if (!stored && GetListFileTemplate(t, sizeof t, 0)) out += std::string(" \"") + t + "\"";
    out += "\r\n";
  }
  dt = letters(dt_s ? 1 : 0, dt_d ? 1 : 0, dt_r ? 1 : 0, dt_a ? 1 : 0);
  if (!dt.empty()) line(out, "dt", dt);
  if (pl_zero) line(out, "pl", "0");
  else if (!pl.empty()) line(out, "pl", pl);
  if (!pw.empty()) line(out, "pw", pw);
  if (g) line(out, "g");
  if (V) line(out, "V");
  if ((stored || full) && xdof) line(out, "Xdof");
  if (!stored || full) {
    if (rp_available && abi_ && *abi_ == 1) line(out, "rp");
    line(out, "cwno");
    line(out, "cpu", "%(MCU)");
    if (!extra.empty()) out += extra + "\r\n";
    if (!no_inputs || full) {
      out += "\"%(LOADMODULEFILE)\"\r\n";
      out += "%(OBJDATA)\r\n";
    }
  }
  return out;
}

std::string CTolOptLib::Leftover(OptionParser& p) { return p.rest(); }

void CTolOptLib::TakeItems(OptionParser& p) {
  using optutil::take;
  std::string v;
  xdof = take(p, 16);
  m = take(p, 4);
  // A value of "s,r" raises dt_s and dt_r. Pieces other than the four letters are ignored.
  if (take(p, 6, &dt)) {
    std::vector<std::string> pieces;
    SplitTokens(dt, ",", pieces);
    for (const auto& piece : pieces) {
      if (piece == "s") dt_s = 1;
      else if (piece == "d") dt_d = 1;
      else if (piece == "r") dt_r = 1;
      else if (piece == "a") dt_a = 1;
    }
  }
  if (take(p, 7, &pl)) pl_zero = pl == "0";
  else pl_zero = 0;
  take(p, 8, &pw);
  g = take(p, 13);
  V = take(p, 19);
  // Taken without being kept, because GetOptionText decides on -rp anew from rp_available and
  // abi_.
  take(p, 26);
  // The words no row takes are kept; the rows of the table that the
  // librarian ignores are dropped with their values.
}

int CTolOptLib::GetOutputFileTemplate(char* buffer, int size, int kind, int) {
  if (kind == 4) return optutil::put("%(OPTPATH)\\%(PRJFILE[NAME]).opb", buffer, size);
  return optutil::put({}, buffer, size);
}

int CTolOptLib::GetListFileTemplate(char* buffer, int size, int kind) {
  if (kind == 0) return optutil::put("%(LSTPATH)\\%(LOADMODULEFILE[NAME]).mp2", buffer, size);
  return optutil::put({}, buffer, size);
}

// A field is copied only if both its own bit and the bit of its group are set. Setting kPw without
// kGroup2, for example, changes nothing.
void CTolOptLib::ApplyPageData(const CTolOptLibPageData* r) {
  if (!r || r->mask == 0) return;
  if (r->mask & CTolOptLibPageData::kGroup1) {
    if (r->mask & CTolOptLibPageData::kG) g = r->g;
    if (r->mask & CTolOptLibPageData::kV) V = r->V;
    if (r->mask & CTolOptLibPageData::kXdof) xdof = r->xdof;
  }
  if (r->mask & CTolOptLibPageData::kGroup2) {
    if (r->mask & CTolOptLibPageData::kM) m = r->m;
    if (r->mask & CTolOptLibPageData::kS) dt_s = r->s;
    if (r->mask & CTolOptLibPageData::kD) dt_d = r->d;
    if (r->mask & CTolOptLibPageData::kR) dt_r = r->r;
    if (r->mask & CTolOptLibPageData::kA) dt_a = r->a;
    if (r->mask & CTolOptLibPageData::kPlZero) {
      pl_zero = r->pl_zero;
      // Loading "-pl 0" leaves pl_zero at 1 and pl at "0". Clearing pl_zero alone would make
      // GetOptionText write -pl 0 again, so a pl that is zero or does not convert as a decimal
      // number becomes "60". A length marked with kPl still replaces it below.
      if (pl_zero == 0 && r->pl.empty()) {
        std::string t;
        if (!RadixConvertText(pl, t, 4096, 10, 10) || EqualNoCase(pl, "0")) pl = "60";
      }
    }
    if (r->mask & CTolOptLibPageData::kPl) pl = r->pl;
    if (r->mask & CTolOptLibPageData::kPw) pw = r->pw;
  }
}

std::string CTolOptLibPageData::NormalisePageLength(const std::string& text) {
  return NormaliseNumber(text, "60", true);
}

std::string CTolOptLibPageData::NormalisePageWidth(const std::string& text) {
  return NormaliseNumber(text, "80", false);
}

// The mask is cleared in every case, the rest only after a load. Values such as mcu or abi that
// were filled in before the first MergePageData therefore survive the reset which that call makes.
void CTolOptLibPageData::ResetPageData() {
  mask = 0;
  if (loaded) {
    mcu.clear(), cpu_file.clear(), target_path.clear(), list_file.clear();
    objects.clear();
    spare = 0;
    abi = -1;
    pl.clear(), pw.clear();
    loaded = 0;
  }
}

// The first object is copied as it stands and each later one is merged into it. Page length and
// width are normalised on both paths, so the merge compares like with like. rp_available comes
// from the first object alone.
void CTolOptLibPageData::MergePageData(const CTolOptLib& o) {
  if (!loaded) {
    ResetPageData();
    loaded = 1;
    g = static_cast<uint8_t>(o.g), V = static_cast<uint8_t>(o.V), xdof = static_cast<uint8_t>(o.xdof);
    m = static_cast<uint8_t>(o.m);
    s = static_cast<uint8_t>(o.dt_s), d = static_cast<uint8_t>(o.dt_d), r = static_cast<uint8_t>(o.dt_r);
    a = static_cast<uint8_t>(o.dt_a), pl_zero = static_cast<uint8_t>(o.pl_zero);
    pl = NormalisePageLength(o.pl);
    pw = NormalisePageWidth(o.pw);
    rp_available = o.rp_available;
    return;
  }
  auto byte = MergeSwitch;
  byte(g, o.g), byte(V, o.V), byte(xdof, o.xdof), byte(m, o.m);
  byte(s, o.dt_s), byte(d, o.dt_d), byte(r, o.dt_r), byte(a, o.dt_a), byte(pl_zero, o.pl_zero);
  MergeText(pl, NormalisePageLength(o.pl));
  MergeText(pw, NormalisePageWidth(o.pw));
}

std::string CTolOptLibPageData::GetObjectListText() const {
  std::string out;
  for (const auto& o : objects)
    if (!o.empty() && optutil::quotable(o)) optutil::qline(out, "a", o);
  return out;
}

// Gives nothing until MergePageData has loaded the record. Unlike GetOptionText, it writes the
// real names held here in place of macros. A name that quotable() refuses is left out of the text
// without any message.
std::string CTolOptLibPageData::GetPageDataText(int with_objects) const {
  if (!loaded) return {};
  std::string out;
  if (m == 1) {
    out += "-m";
    if (!list_file.empty() && optutil::quotable(list_file)) out += " \"" + list_file + "\"";
    out += "\r\n";
  }
  const std::string l = letters(s, d, r, a);
  if (!l.empty()) line(out, "dt", l);
  if (pl_zero == 1) line(out, "pl", "0");
  else if (!pl.empty()) line(out, "pl", pl);
  if (!pw.empty()) line(out, "pw", pw);
  if (g == 1) line(out, "g");
  if (V == 1) line(out, "V");
  if (rp_available && abi == 1) line(out, "rp");
  if (xdof == 1) line(out, "Xdof");
  line(out, "cwno");
  if (!mcu.empty()) line(out, "cpu", mcu);
  if (!cpu_file.empty() && optutil::quotable(cpu_file) && optutil::cif_wanted(cpu_file))
    optutil::qline(out, "cif", cpu_file);
  if (!target_path.empty() && optutil::quotable(target_path)) out += "\"" + target_path + "\"\r\n";
  if (with_objects) out += GetObjectListText();
  return out;
}

}  // namespace kzopt
