/*
 * Keeps the options of the load module converter and turns them into option text, command lines
 * and output names, and also holds the page record used to edit them. The number kind, 0 to 7,
 * selects the program, the output extension and which format options apply. GetOptionText and the
 * page preview share format_lines, so both follow the same rules. LoadOptionText must supply kind,
 * because the text doesn't contain it. On the page side, objects are merged in one by one, and
 * ApplyPageData copies back the fields whose mask bits are set.
 */
#include "kzopt/cnv.h"

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/paths.h"

namespace kzopt {
namespace {

using optutil::line;
using optutil::text_of;

// The "-p" line of a fill value text (only values up to 0xFF have one).
bool fill_line(const std::string& fill, std::string& out) {
  uint32_t v;
  if (fill.empty() || !TextToValue(v, fill, 16) || v > 0xFF) return false;
  std::string t;
  RadixConvertTextAppend(fill, t, 40, -1, 16);
  // Only the last two digits of the converted number are kept, so the conversion has to yield at
  // least two characters. A plain byte such as FF gives "-p 0xFF".
  out += "-p 0x" + t.substr(t.size() - 2) + "\r\n";
  return true;
}

void range_line(const std::string& range, std::string& out) {
  if (range.empty()) return;
  std::vector<std::string> pieces;
  SplitTokens(range, ",", pieces);
  std::string a, b;
  // The line is written only for exactly two parts that both format as hexadecimal. Anything else,
  // such as a lone start address, gives no line and no error.
  if (pieces.size() == 2 && FormatOptionValue(pieces[0], a, -1, 16) && FormatOptionValue(pieces[1], b, -1, 16))
    out += "-ran " + a + "," + b + "\r\n";
}

// S1 to S3 belong to kind 0, I16 to I32 and entry to kind 3, and adjust to both. Fill and range
// are written only under adjust: kind 0 with srec 2 and adjust 0 gives just the S2 line. The tests
// for exactly 1 also keep mixed page values, which are 2, out of the text.
void format_lines(std::string& out, int kind, int srec, int hex, int entry, int adjust, const std::string& fill,
                  const std::string& range) {
  static const char* const kS[] = {nullptr, "S1", "S2", "S3"};
  static const char* const kI[] = {nullptr, "I16", "I20", "I32"};
  if (kind == 0 && srec >= 1 && srec <= 3) line(out, kS[srec]);
  if (kind == 3) {
    if (hex >= 1 && hex <= 3) line(out, kI[hex]);
    if (entry == 1) line(out, "entry");
  }
  if ((kind == 0 || kind == 3) && adjust == 1) {
    line(out, "adjust");
    fill_line(fill, out);
    range_line(range, out);
  }
}

}  // namespace

// Row positions are the ids used by SetItem and TakeItems. S1 to S3 must stay together from 11 and
// I16 to I32 from 14, because TakeItems reaches them by adding a loop index.
const OptionSwitchEntry CTolOptCnv::kTable[kItemCount] = {
    {"o", 0x4, nullptr, -1},     {"p", 0x10, nullptr, -1},    {"Xdof", 0x1, nullptr, -1},
    {"f", 0x4, nullptr, -1},     {"help", 0x1, nullptr, -1},  {"V", 0x1, nullptr, -1},
    {"XV", 0x1, nullptr, -1},    {"cmsg", 0x1, nullptr, -1},  {"Xcmsg", 0x1, nullptr, -1},
    {"cwno", 0x1, nullptr, -1},  {"Xcwno", 0x1, nullptr, -1}, {"S1", 0x1, nullptr, -1},
    {"S2", 0x1, nullptr, -1},    {"S3", 0x1, nullptr, -1},    {"I16", 0x1, nullptr, -1},
    {"I20", 0x1, nullptr, -1},   {"I32", 0x1, nullptr, -1},   {"adjust", 0x1, nullptr, -1},
    {"entry", 0x1, nullptr, -1}, {"ran", 0x10, nullptr, -1},  {nullptr, 0x1, nullptr, -1},
};

const char* CTolOptCnv::ProgramOfKind(int kind) {
  static const char* const k[] = {"objtosrec",  "objtoihex",  "objtoehex",  "objtohex",
                                  "srectoihex", "srectoehex", "ihextosrec", "ehextosrec"};
  return kind >= 0 && kind <= 7 ? k[kind] : "";
}

const char* CTolOptCnv::ExtensionOfKind(int kind) {
  // Runs parallel to the program list above, so index 3 pairs objtohex with .hex. Several kinds
  // share an extension.
  static const char* const k[] = {".mhx", ".ihx", ".ehx", ".hex", ".ihx", ".ehx", ".mhx", ".mhx"};
  return kind >= 0 && kind <= 7 ? k[kind] : "";
}

CTolOptCnv::CTolOptCnv() : CTolOptStored(kTable, kItemCount, 1) {}

CTolOptCnv::~CTolOptCnv() = default;

void CTolOptCnv::Assign(const CTolOptCnv* o) {
  if (!o || o == this) return;
  V = o->V, kind = o->kind, xdof = o->xdof, extra = o->extra, srec_form = o->srec_form;
  hex_form = o->hex_form, adjust = o->adjust, fill = o->fill, entry = o->entry, range = o->range;
}

std::string CTolOptCnv::GetItemName(int id) const {
  return id >= 0 && id < kItemCount && kTable[id].name ? kTable[id].name : "";
}

// Only the extra text, Xdof and V can be set this way. Ids 11 to 19, which cover the formats,
// adjust, entry and range, return 0; those fields are set by TakeItems or from page data. The
// other accepted ids, such as the fill value at 1, store nothing.
int CTolOptCnv::SetItem(int id, intptr_t value, int, int) {
  switch (id) {
    case -1: SetExtraOptions(text_of(value)); return 1;
    case 2: xdof = static_cast<int>(value); return 1;
    case 5: V = static_cast<int>(value); return 1;
    case 0: case 1: case 3: case 4: case 6: case 7: case 8: case 9: case 10: return 1;
    default: return 0;
  }
}

// The source and the processor file are ignored, since the input and output names are lines of the
// option text.
int CTolOptCnv::GetCommandLine(const std::string&, const std::string& option_file, const std::string&,
                               char* buffer, const std::string& add_in, int size) {
  std::string cmd = optutil::command_start(4, kind, add_in.size() + option_file.size());
  optutil::append_option_file(cmd, add_in, option_file);
  if (xdof) cmd += " -Xdof";
  return optutil::put(cmd, buffer, size);
}

int CTolOptCnv::BuildCommandLine(const std::string& source, const std::string& option_file,
                                 const std::string&, std::string& command, std::string& add_in) {
  command = optutil::exe(4, kind);
  // The source is used only for this call; it never reaches the command itself.
  add_in = host().update_build_info(4, source);
  optutil::append_option_file(command, add_in, option_file);
  if (xdof) command += " -Xdof";
  return 1;
}

int CTolOptCnv::LoadOptionText(std::string& text, std::string& extra_text, int, int converter_kind,
                               const int32_t*) {
  kind = converter_kind;
  return LoadTextOrDefault(text, extra_text, extra, 4, false);
}

std::string CTolOptCnv::GetOptionText(int stored, int no_inputs, int full) {
  std::string out;
  if (V) line(out, "V");
  format_lines(out, kind, srec_form, hex_form, entry, adjust, fill, range);
  if ((stored || full) && xdof) line(out, "Xdof");
  if (!stored || full) {
    line(out, "cwno");
    if (!extra.empty()) out += extra + "\r\n";
    char t[260];
    // A kind outside 0 to 7 makes the template call return 0, and the output line is then left
    // out.
    if (GetOutputFileTemplate(t, sizeof t, 1, 1)) optutil::qline(out, "o", t);
    // no_inputs drops only this line; the output line above stays.
    if (!no_inputs) out += "\"%(LOADMODULEFILE)\"\r\n";
  }
  return out;
}

void CTolOptCnv::TakeItems(OptionParser& p) {
  using optutil::take;
  xdof = take(p, 2);
  V = take(p, 5);
  for (int i = 0; i < 3; ++i)
    if (take(p, 11 + i)) srec_form = i + 1;
  for (int i = 0; i < 3; ++i)
    if (take(p, 14 + i)) hex_form = i + 1;
  entry = take(p, 18);
  adjust = take(p, 17);
  std::string v;
  bool has = false;
  // A state of 0 means the option is present; any other state leads to the default below.
  if (p.GetState(1, &v, &has) == 0) {
    uint32_t n;
    if (has && TextToValue(n, v, 16) && n > 0xFF) {
      // A fill value the converter cannot take as a byte stays as the
      // user wrote it, for the tool itself to judge.
      fill.clear();
    } else {
      fill = v;
      // Once the value is held in fill, the parser's entry is cleared. The branch above skips this
      // on purpose, so an oversized value such as 1FF stays with the parser.
      p.ClearEntry(1);
    }
  } else {
    // Without a fill option the default is 0xFF, which format_lines considers only when adjust is
    // on.
    fill = "0xFF";
  }
  take(p, 19, &range);
}

int CTolOptCnv::GetOutputFileTemplate(char* buffer, int size, int tkind, int) {
  // This check covers every tkind, the option file name included, and leaves buffer untouched.
  if (kind < 0 || kind > 7) return 0;
  if (tkind == 1)
    return optutil::put(std::string("%(ABSPATH)\\%(LOADMODULEFILE[NAME])") + ExtensionOfKind(kind), buffer, size);
  if (tkind == 4) return optutil::put("%(OPTPATH)\\%(PRJFILE[NAME]).opv", buffer, size);
  return optutil::put({}, buffer, size);
}

// Returns 0 only when the fill value is above 0xFF; that field then keeps its old value, while the
// others are still applied. Fields are copied as they stand, so a bit must not be set for one that
// still holds a mixed marker such as "*****".
int CTolOptCnv::ApplyPageData(const CTolOptCnvPageData* r) {
  if (!r || !(r->mask & CTolOptCnvPageData::kChanged)) return 1;
  int ok = 1;
  if (r->mask & CTolOptCnvPageData::kV) V = r->V;
  if (r->mask & CTolOptCnvPageData::kXdof) xdof = r->xdof;
  if (r->mask & CTolOptCnvPageData::kExtra) extra = r->extra;
  if (r->mask & CTolOptCnvPageData::kKind) kind = r->kind;
  if (r->mask & CTolOptCnvPageData::kSrec) srec_form = r->srec_form;
  if (r->mask & CTolOptCnvPageData::kHex) hex_form = r->hex_form;
  if (r->mask & CTolOptCnvPageData::kAdjust) adjust = r->adjust;
  if (r->mask & CTolOptCnvPageData::kFill) {
    uint32_t n;
    if (TextToValue(n, r->fill, 16) && n > 0xFF)
      ok = 0;
    else
      fill = r->fill;
  }
  if (r->mask & CTolOptCnvPageData::kEntry) entry = r->entry;
  if (r->mask & CTolOptCnvPageData::kRange) range = r->range;
  return ok;
}

void CTolOptCnvPageData::ResetPageData() {
  mask = 0;
  if (loaded) {
    target_path.clear();
    extra.clear();
    fill.clear();
    range.clear();
    spare = 0;
    loaded = 0;
  }
}

// For the first object this must run before MergePageData, which sets loaded; the flag is then
// stored rather than compared. Flags 1 and then 0 give 2, and GetPageDataText returns nothing for
// that.
void CTolOptCnvPageData::MergeConvertFlag(uint8_t flag) {
  if (!loaded)
    convert = flag;
  else if (convert != flag)
    convert = 2;
}

void CTolOptCnvPageData::MergePageData(const CTolOptCnv& o) {
  // Kind -1 counts as 1, so such an object merges with a real kind 1 without a difference.
  const int32_t okind = o.kind == -1 ? 1 : o.kind;
  if (!loaded) {
    // Also clears mask, so changes marked before the first object is merged are lost.
    ResetPageData();
    loaded = 1;
    V = static_cast<uint8_t>(o.V), xdof = static_cast<uint8_t>(o.xdof), extra = o.extra, kind = okind;
    srec_form = o.srec_form, hex_form = o.hex_form, adjust = static_cast<uint8_t>(o.adjust), fill = o.fill;
    entry = static_cast<uint8_t>(o.entry), range = o.range;
    return;
  }
  MergeSwitch(V, o.V);
  MergeSwitch(xdof, o.xdof);
  MergeText(extra, o.extra);
  MergeNumber(kind, okind);
  MergeNumber(srec_form, o.srec_form);
  MergeNumber(hex_form, o.hex_form);
  MergeSwitch(adjust, o.adjust);
  MergeText(fill, o.fill);
  MergeSwitch(entry, o.entry);
  // The marker has no comma, so range_line finds one part and writes nothing for a mixed range. It
  // also differs from real ranges, so later merges keep it.
  if (range != o.range) range = "*****";
}

std::string CTolOptCnvPageData::GetPageDataText() const {
  if (!loaded) return {};
  std::string out;
  if (convert != 1) return out;
  if (V == 1) line(out, "V");
  format_lines(out, kind, srec_form, hex_form, entry, adjust, fill, range);
  if (xdof == 1) line(out, "Xdof");
  line(out, "cwno");
  if (!extra.empty()) out += extra + "\r\n";
  if (!target_path.empty() && optutil::quotable(target_path)) {
    // The output name is the target path with the extension of the kind: "a.abs" with kind 0 gives
    // "a.mhx". A kind outside 0 to 7 drops this line but keeps the input line.
    if (kind >= 0 && kind <= 7)
      optutil::qline(out, "o", ChangeFileExtension(target_path, CTolOptCnv::ExtensionOfKind(kind)));
    out += "\"" + target_path + "\"\r\n";
  }
  return out;
}

}  // namespace kzopt
