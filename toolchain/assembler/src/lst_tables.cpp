// The section listing and the cross-reference listing of the list file:
// one entry per section with its number, name, size and attributes, and
// one entry per symbol, sorted by name, with its attributes, value,
// definition line and the lines that refer to it.
#include <algorithm>
#include <string>
#include <vector>

#include <kzlisting/layout.h>

#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/symtab.h"
#include "kzasm/text.h"
#include "lst_internal.h"
#include "asm_common.h"

namespace kzasm {

namespace L = kzlisting;

namespace {

// The table is indexed by the section type number, so its order must follow the type constants.
// Types 0 to 16 have a name, and a larger number gives an empty string instead of a read past the
// table.
const char* type_name(uint32_t type) {
  static const char* const kNames[] = {"DUMMY",   "CODE",   "DATA",   "CONST",  "STACK",  "COMMON",
                                       "IO",      "IO CMN", "DIR",    "DIR CNS", "DIR CMN", "CO ONC",
                                       "DA ONC",  "CN ONC", "IO ONC", "DIR ONC", "DCN ONC"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "";
}

// A name with its filler of " ." behind it; a name shorter than the field
// is followed by one blank so that the filler stays apart from it.
void name_field(const std::string& name, uint32_t column, uint32_t width, uint32_t fill_count) {
  std::string fill;
  for (uint32_t i = 0; i < fill_count; ++i) fill += " .";
  LSTput(1, column, fill);
  LSTwrap(name.size() < width ? name + " " : name, column, width, 1);
}

}  // namespace

void LSTsection() {
  g_lst.part = kPartSection;
  LSTpage();
  for (AsmSection* s = SEClist(); s; s = s->next) {
    check_cancel();
    // Structures are held in the section list too, but they get no entry here; LSTcross shows them
    // as STRU/TAG.
    if (s->structure) continue;
    const std::string name = s->symbol ? TXTstr(s->symbol->name) : "";
    name_field(name, L::kSecNameColumn, L::kSecNameWidth, 16);
    if (s->type != kSecDummy) LSTput(1, L::kSecNumberColumn, LSTformat("%5u", s->number));
    LSTput(1, L::kSecAttrColumn, type_name(s->type));
    if (s->type != kSecDummy) {
      // The field start has two meanings: the alignment of a relocatable section, but the load
      // address of an absolute one. A start of 16 is therefore printed as ALIGN=16 in the first
      // case and as 00000010 after LOCATE= in the second.
      if (s->relocatable) {
        LSTput(1, L::kSecRelColumn, "REL");
        LSTput(1, L::kSecAlignColumn, LSTformat("ALIGN=%u", s->start));
      } else {
        LSTput(1, L::kSecRelColumn, "ABS");
        LSTput(1, L::kSecAlignColumn, "LOCATE=");
        LSTput(1, L::kSecLocateColumn, LSTformat("%.08X", s->start));
      }
    }
    // A size that reached 2^32 has no 32-bit value: "MAX" stands for it.
    if (s->size_overflow)
      LSTput(1, L::kSecMaxColumn, "MAX");
    else
      LSTput(1, L::kSecSizeColumn, LSTformat("%.08X", s->size));
    LSTflush();
  }
}

namespace {

// Builds the attribute text from the symbol kind, then from its section. A symbol counts as part
// of a structure when the low bit of member is set or its section is a structure. An exported
// relocatable label inside one comes out as STRU/REL/EXP. A kind without a case gives an empty
// string.
std::string attributes(const AsmSymbol* sym) {
  std::string a;
  const AsmSection* sec = sym->section;
  switch (sym->kind) {
    case kSymUndefined: a = "UNDEFINED"; break;
    case kSymAbsolute:
      a = (sym->member & 1) || (sec && sec->structure) ? "STRU/MEM" : "ABS";
      break;
    case kSymAbsLabel:
    case kSymLabel:
      if ((sym->member & 1) || (sec && sec->structure)) a = "STRU/";
      a += sym->kind == kSymAbsLabel ? "ABS" : "REL";
      break;
    case kSymImport: a = "IMP"; break;
    case kSymSection:
      if (sec && sec->structure) {
        a = "STRU/TAG";
      } else {
        a = "SECT/";
        // A section symbol with no section record is shown as DUM, like a dummy section, so sec is
        // not read when it is null.
        a += !sec || sec->type == kSecDummy ? "DUM" : sec->relocatable ? "REL" : "ABS";
      }
      break;
    case kSymRegList: a = "REGLIST"; break;
    case kSymGroup: a = "SECTION GROUP"; break;
    default: break;
  }
  // This is a range test, so it depends on the numeric order of the symbol kinds: whatever lies
  // between kSymAbsolute and kSymLabel can get the export suffix.
  if (sym->kind >= kSymAbsolute && sym->kind <= kSymLabel && (sym->flags & kSymFlagExport)) a += "/EXP";
  return a;
}

// Bytes are compared as unsigned, so names with bytes of 0x80 and above sort after ASCII ones
// whether or not char is signed. Case matters: "Z" comes before "a".
bool name_less(const AsmSymbol* a, const AsmSymbol* b) {
  const std::string x = TXTstr(a->name), y = TXTstr(b->name);
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
    return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
  });
}

}  // namespace

void LSTcross() {
  g_lst.part = kPartCross;
  // The test against 60 keeps the unsigned subtraction from wrapping on a narrow page. A result of
  // 0 makes the reference loop below do nothing, which also avoids dividing by zero there.
  const uint32_t per_line = g_lst.limit > 60 ? (g_lst.limit - 60) / L::kXrefRefWidth : 0;
  LSTpage();
  std::vector<AsmSymbol*> symbols;
  for (AsmSymbol* s = SYMfirst(); s; s = SYMnext())
    if (s->kind < kSymRegister || s->kind > kSymLocation) symbols.push_back(s);
  // Section symbols are gathered from the section list, and the kind test passes over sections
  // whose symbol is of another kind.
  for (AsmSection* s = SEClist(); s; s = s->next)
    if (s->symbol && s->symbol->kind == kSymSection) symbols.push_back(s->symbol);
  std::make_heap(symbols.begin(), symbols.end(), name_less);
  std::sort_heap(symbols.begin(), symbols.end(), name_less);
  check_cancel();
  const bool lline = AMopt_value(kOptListLline) != 0;
  for (const AsmSymbol* sym : symbols) {
    name_field(TXTstr(sym->name), L::kXrefNameColumn, L::kXrefNameWidth, 14);
    LSTput(1, L::kXrefAttrColumn, attributes(sym));
    const AsmSection* sec = sym->section;
    const bool section_value = sym->kind == kSymSection && sec && sec->type != kSecDummy && !sec->structure;
    if (sym->kind == kSymAbsolute || sym->kind == kSymAbsLabel || sym->kind == kSymLabel ||
        sym->kind == kSymRegList) {
      LSTput(1, L::kXrefValueColumn, LSTformat("%.08X", sym->kind == kSymRegList ? sym->reg_mask : sym->value));
    } else if (section_value) {
      // For a relocatable section start is an alignment, not an address, so the value is shown as
      // 00000000.
      LSTput(1, L::kXrefValueColumn, LSTformat("%.08X", sec->relocatable ? 0u : sec->start));
    }
    if (sym->kind != kSymUndefined && sym->kind != kSymImport) {
      if (lline) LSTput(1, L::kXrefDefColumn, LSTformat("%10u", sym->def_line));
      LSTput(1, L::kXrefDefMarkColumn, std::string(1, L::kXrefDefMark));
    }
    // The reference chain runs newest first; it is listed oldest first.
    std::vector<uint32_t> refs;
    for (uint32_t n = sym->refno; n != 0;) {
      uint32_t previous = 0, line = 0;
      if (!SYMRentry(n, previous, line)) break;
      refs.push_back(line);
      // Each step must lead to a smaller entry number, which guarantees that the walk ends. A
      // chain 9, 4, 0 gives two lines, since 0 marks the end.
      if (previous >= n) break;
      n = previous;
    }
    std::reverse(refs.begin(), refs.end());
    for (size_t i = 0; i < refs.size() && per_line; ++i) {
      const uint32_t line = 1 + static_cast<uint32_t>(i / per_line);
      const uint32_t col = L::kXrefRefColumn + L::kXrefRefWidth * static_cast<uint32_t>(i % per_line);
      LSTput(line, col, LSTformat("%11u", refs[i]));
    }
    LSTflush();
  }
}

}  // namespace kzasm
