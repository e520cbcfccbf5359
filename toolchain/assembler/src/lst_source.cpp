// The source listing, the second part of the list file: walks the statement
// list once more and lists each source line with its location, object code
// or directive values, line numbers and marker, followed by the messages of
// its statements. Source text is read again from the source and include
// files (one open file per include level), expansion text from the macro
// and structure expansion files, all forwards in step with the statements.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <kzlisting/layout.h>

#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/tables.h"
#include "kzasm/text.h"
#include "cap_internal.h"
#include "lst_internal.h"

namespace kzasm {

namespace L = kzlisting;

namespace {

constexpr uint32_t kNotListed = 65535;
constexpr uint32_t kIncludeStack = 16;

// What the listing needs of the current statement node.
struct Rec {
  StmtNode* node = nullptr;
  uint32_t kind = 0;  // 1 location, 2 instruction, 3 directive, 5 debug, 6 other line, 8 record
  uint32_t sub = 0;   // kind 6: 1 macro definition, 2 and 3 macro call, 4 conditional, 5 skipped, 6 error
  uint32_t lines = 0;
  uint32_t sline = 0;
  uint32_t lline = 0;
  uint32_t file = 0;
  uint32_t level = 0;
  bool macro = false, structure = false;
  bool in_exp() const { return macro || structure; }
};

// A call held back so that its line can stand beside the first object code of its expansion. Its
// line fields are copied here because the walk has moved on when place_call writes them.
struct Deferred {
  uint32_t state = 0;  // 0 none, 1 pending, 2 pending with an error in the expansion
  uint32_t lines = 0;
  uint32_t sline = 0;
  uint32_t lline = 0;
  uint32_t file = 0;
  uint32_t level = 0;
};

struct Level {
  std::unique_ptr<std::ifstream> in;
  uint32_t file = 0;
  bool known = false;
};

struct Source {
  Level stack[kIncludeStack];
  uint32_t level = 0;
  uint32_t file = 0;
  bool in_use = false;
  // The lline of the record whose source lines were read last. LSTsrclines uses it to read shared
  // lines once; it has no meaning until any_lline is set.
  uint32_t last_lline = 0;
  bool any_lline = false;
  Deferred call;
  // 0 leaves expansions out, 1 lists them line by line, 2 shows their object code beside the call.
  uint32_t mode = 2;  // expansion mode of the current record
  std::unique_ptr<std::ifstream> macro_file, struct_file;
  bool debug_on = true;              // the .DEBUG state before the current record
};
Source g_s;

Rec describe(StmtNode* n) {
  Rec r;
  r.node = n;
  r.lines = n->line_end;
  r.file = n->file;
  // Counts from 0: include levels 0 and 1 both give 0, the bottom of the stack, and 2 gives 1.
  r.level = n->include_level > 0 ? n->include_level - 1u : 0u;
  r.macro = n->reader_state[0] != 0;
  r.structure = n->reader_state[1] != 0;
  r.lline = STMlline();
  // The walk's line counter of the file: it follows #line, and an
  // expansion's statements stand at the call's last line.
  r.sline = STMfile_line_counter(n->file);
  if (r.in_exp() && r.sline > 0) --r.sline;
  switch (n->kind) {
    case kNodeLabel: r.kind = 1; break;
    case kNodeInstruction: r.kind = 2; break;
    case kNodeDirective: r.kind = 3; break;
    case kNodeDebug: r.kind = 5; break;
    case kNodeLine:
    case kNodeOther:
      // The line kinds 1 to 5 of the front end's line counters, 6 an error;
      // a deleted instruction is a plain line.
      r.kind = 6;
      r.sub = (n->item & kItemDeleted) ? 0 : n->item & 7u;
      break;
    default:
      r.kind = 6;
      r.sub = 0;
      break;
  }
  return r;
}

std::string display_name(uint32_t file) {
  if (file >= AMfile_count()) return "";
  return AMfile_name2(file);
}

// ---- Include stack ----

void close_level(uint32_t level) {
  g_s.stack[level].in.reset();
  g_s.stack[level].known = false;
}

// Closes the files above level. The one at level stays open at its read position, so reading goes
// on after the include.
void pop_to(uint32_t level) {
  while (g_s.level > level) {
    close_level(g_s.level);
    --g_s.level;
  }
}

void open_level(uint32_t level, uint32_t file) {
  Level& l = g_s.stack[level];
  l.in = std::make_unique<std::ifstream>(AMfile_name(file), std::ios::binary);
  if (!*l.in) ERfatal(902, "source file open error (LSTfnamechk())");
  l.file = file;
  l.known = true;
}

void empty_stack() {
  for (uint32_t i = 0; i < kIncludeStack; ++i) close_level(i);
  g_s.level = 0;
  g_s.in_use = false;
}

// Keeps the include stack in step with the statement's file and writes a
// banner when the file changes; the current include level.
uint32_t LSTfnamechk(const Rec& r) {
  // Levels past 15 share the top entry. As the stack rises by one, and just while l is above
  // g_s.level, the index stays within the array.
  const uint32_t l = r.level < kIncludeStack ? r.level : kIncludeStack - 1;
  if (g_s.in_use && r.file == g_s.file) return g_s.level;
  g_s.file = r.file;
  const bool named = r.file < AMfile_count() && AMfile_name(r.file) && *AMfile_name(r.file);
  if (g_s.in_use) {
    if (!named) {
      if (l < g_s.level) pop_to(l);
      return g_s.level;
    }
    if (l > g_s.level) {
      ++g_s.level;
      open_level(g_s.level, r.file);
    } else if (l == g_s.level) {
      close_level(g_s.level);
      open_level(g_s.level, r.file);
    } else {
      pop_to(l);
    }
  } else {
    if (!named) return 0;
    g_s.level = 0;
    open_level(0, r.file);
    g_s.in_use = true;
  }
  const std::string name = display_name(r.file);
  const std::string banner = "<" + (g_lst.test ? std::string(kTestModeText) + FILname(name) : name) + ">";
  const bool columns = on(kOptListFn) || on(kOptListSline) || on(kOptListLline);
  // With line fields shown, the banner is kept left of them; they go on its last line.
  const uint32_t used = LSTwrap(banner, 0, columns ? g_lst.c.F - 1 : g_lst.limit, 1);
  const uint32_t last = used ? used : 1;
  if (on(kOptListFn)) LSTput(last, g_lst.c.fn, LSTformat("%2u", r.file));
  if (on(kOptListSline)) LSTput(last, g_lst.c.sl, L::kBannerLines);
  if (on(kOptListLline)) LSTput(last, g_lst.c.ll, L::kBannerLines);
  LSTflush();
  return g_s.level;
}

// ---- Source lines ----

std::ifstream* expansion_file(bool structure) {
  // Opened at first use and kept open until the source listing ends, since each read has to start
  // where the one before stopped.
  auto& f = structure ? g_s.struct_file : g_s.macro_file;
  if (!f) {
    const char* name = AMwork_name(structure ? kSlotStructExpand : kSlotMacroExpand);
    f = std::make_unique<std::ifstream>(name ? name : "", std::ios::binary);
    if (!*f) ERfatal(902, structure ? "struct expand file open error" : "macro expand file open error");
  }
  return f.get();
}

bool read_line(std::ifstream* in, std::string& line) {
  if (!in || !std::getline(*in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Moves past lines that are not shown, so the next read meets the text of the next statement.
void drop_lines(std::ifstream* in, uint32_t count) {
  std::string line;
  for (uint32_t i = 0; i < count; ++i) read_line(in, line);
}

// Places count lines of a file from line 1 with their line fields.
void place_lines(std::ifstream* in, uint32_t count, uint32_t file, uint32_t sline, bool fixed_sline,
                 uint32_t lline, uint32_t level, char marker) {
  const LstColumns& c = g_lst.c;
  const uint32_t width = g_lst.limit > c.src ? g_lst.limit - c.src : 1;
  uint32_t at = 1;
  // at counts output lines and i source lines. A long text wraps, and the fields of the next
  // source line then start below its last piece.
  for (uint32_t i = 0; i < count; ++i) {
    if (on(kOptListFn)) {
      const std::string fn = on(kOptListFnx) ? FILbase(display_name(file)).substr(0, 2) : LSTformat("%2u", file);
      LSTput(at, c.fn, fn);
    }
    if (on(kOptListSline)) LSTput(at, c.sl, LSTformat("(%5u)", fixed_sline ? sline : sline + i));
    if (on(kOptListLline)) LSTput(at, c.ll, LSTformat("%10u", lline + i));
    if (on(kOptListLnest) && level >= 1) LSTput(at, c.nest, LSTformat("=%1u", level));
    if (marker) LSTput(at, c.mark, std::string(1, marker));
    std::string text;
    if (!read_line(in, text)) {
      const std::string name = display_name(file);
      const MsgTableEntry* e = ERmessage(904, 2, sline + i, name.c_str(), name.c_str());
      ERlist_text(e, 2, sline + i, name.c_str(), name.c_str(), text);
    }
    at += LSTwrap_tabbed(text, c.src, width, at);
  }
}

std::ifstream* current_source() {
  return g_s.in_use ? g_s.stack[g_s.level].in.get() : nullptr;
}

// Reads the call from the current source file, which must still stand at the call's first line.
// LSTsource therefore places a pending call before LSTfnamechk sees a record outside the
// expansion.
void place_call() {
  const Deferred& d = g_s.call;
  place_lines(current_source(), d.lines, d.file, d.sline, false, d.lline, d.level, 0);
}

void LSTsrclines(const Rec& given, char marker) {
  // Statements on one line have the same lline, and the first of them has read the text. Reading
  // again would take the next line of the file and put the walk out of step.
  if (g_s.any_lline && given.lline == g_s.last_lline && g_s.call.state == 0) return;
  // A record without lines of its own places those of the next record that
  // has some (the statement they share).
  Rec r = given;
  for (const StmtNode* n = r.node ? r.node->next() : nullptr; r.lines == 0 && n; n = n->next()) r.lines = n->line_end;
  std::ifstream* in = r.structure ? expansion_file(true) : r.macro ? expansion_file(false) : current_source();
  if (g_s.mode != 1 && r.in_exp()) {
    g_s.last_lline = r.lline;
    g_s.any_lline = true;
    if (g_s.call.state == 0) {
      // The lines are read away although nothing is shown, because the expansion file must stay in
      // step with the statements.
      drop_lines(in, r.lines);
    } else if (g_s.call.state == 1) {
      drop_lines(in, r.lines);
      place_call();
      g_s.call.state = 0;
    } else {
      LSTappend();
      place_call();
      LSTflush();
      g_s.call.state = 0;
      place_lines(in, r.lines, r.file, r.sline, true, r.lline, r.level, marker);
    }
    return;
  }
  if (g_s.call.state == 0) {
    g_s.last_lline = r.lline;
    g_s.any_lline = true;
    // Statements that ended no line have left their object parts in the group; going back to its
    // top sets the source text beside the first of them.
    LSToverlay();
    place_lines(in, r.lines, r.file, r.sline, r.in_exp(), r.lline, r.level, marker);
  } else {
    place_call();
    g_s.call.state = 0;
  }
}

// ---- Object part ----

void loc_sn(uint32_t line, uint32_t offset) {
  const LstColumns& c = g_lst.c;
  const AsmSection* s = SECcurrent();
  if (on(kOptListSn) && s) {
    // With snx on this is the section number, otherwise the first two characters of the section
    // name.
    const std::string sn = on(kOptListSnx) ? LSTformat("%2u", s->number)
                                           : std::string(s->symbol ? TXTstr(s->symbol->name) : "").substr(0, c.sn_w);
    LSTput(line, c.sn, sn);
  }
  LSTput(line, c.loc, LSTformat("%.08X", (s ? s->location : 0) + offset));
}

// The value of an expression for the object columns: its constant, or 0 with
// its mark for a value that is not an absolute constant.
struct Value {
  uint32_t low = 0, high = 0;
  bool wide = false;
  char mark = ' ';
};

Value value_of(ExprRecord* e) {
  Value v;
  // A missing expression, or one that fails to evaluate, shows as 0 with a blank mark.
  if (!e) return v;
  if (AMexp_eval(e) != 0) return v;
  const int kind = AMexp_kind(e);
  if (kind == kExpAbsolute) {
    const ExprItem* it = e->work ? e->work : e->items;
    // A 64-bit constant is taken from the item in two words, low in w[1] and high in w[2]; other
    // absolute values fill low alone.
    if (it && it[0].kind == kItemConst64) {
      v.wide = true;
      v.low = it[0].w[1];
      v.high = it[0].w[2];
    } else {
      AMexp_absval(e, &v.low);
    }
    return v;
  }
  v.mark = VALmark(e->flags);
  if (v.mark == ' ') v.mark = 'R';
  return v;
}

// The text of a value of e bytes, with its mark (big-endian after, little
// before).
std::string value_text(const Value& v, uint32_t e, bool with_mark) {
  std::string t;
  // Big-endian text has two digits for each byte: 0x1234 gives "1234" for e = 2, "34" for e = 1
  // and "0000000000001234" for e = 8. A wide value is returned without a mark.
  if (!g_lst.little) {
    if (v.wide) {
      t = LSTformat("%08X%08X", v.high, v.low);
      if (e < 8) t = t.substr(16 - 2 * e);
      else if (e > 8) t = std::string(2 * (e - 8), '0') + t;
      return t;
    }
    if (e > 4) t = std::string(2 * (e - 4), '0') + LSTformat("%08X", v.low);
    else t = LSTformat("%08X", v.low).substr(8 - 2 * e);
    if (with_mark) t += v.mark;
    return t;
  }
  if (with_mark && !v.wide) t += v.mark;
  const uint32_t n = e > 8 ? 8 : e;
  // The lowest byte comes first: 0x1234 with e = 2 gives "3412". Bytes 4 to 7 come from high, or
  // are 0 for a narrow value.
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t word = i < 4 ? v.low : (v.wide ? v.high : 0);
    t += LSTformat("%02X", (word >> (8 * (i % 4))) & 0xFF);
  }
  if (e > 8) t += std::string(2 * (e - 8), '0');
  return t;
}

void object_field_fill(const std::string& text) {
  const LstColumns& c = g_lst.c;
  const uint32_t w = c.obj_w;
  std::string field(w, '-');
  const uint32_t len = static_cast<uint32_t>(text.size());
  uint32_t from = 0;
  if (len < w) {
    // The text is centred in the dashes, and a dash left over goes to the right: "<P>" gets 9
    // dashes on each side in width 21, and 8 and 9 in width 20. Longer text is cut to the field.
    const uint32_t d = w % 2 == 0 ? 1 : 0;
    const int64_t f = static_cast<int64_t>(w / 2) - static_cast<int64_t>((len + d) / 2);
    from = f > 0 ? static_cast<uint32_t>(f) : 0;
  }
  field.replace(from, std::min(len, w - from), text.substr(0, w - from));
  LSTput(1, c.obj, field);
}

uint32_t data_values(DirectiveRecord* d) {
  const LstColumns& c = g_lst.c;
  const uint32_t e = static_cast<uint32_t>(d->field[1]) ? static_cast<uint32_t>(d->field[1]) : 1;
  // A cell holds two digits a byte, a mark and a blank, but is no wider than the object field. For
  // e = 4 and W = 30, cw is 10 and k is 22 / 10 = 2.
  const uint32_t cw = std::min(2 * e + 2, c.W - 9);
  const uint32_t k = std::max<uint32_t>(1, (c.W - 8) / cw);
  uint32_t line = 1, offset = 0, i = 0, row_lines = 1;
  uint32_t packed_count = 0;
  // Code 12 may have its values in a packed array instead of a chain; the loop goes by the count
  // for the one and by next for the other.
  const uint32_t* packed = d->code == 12 ? FEpacked_values(d, packed_count) : nullptr;
  auto* v = packed ? nullptr : reinterpret_cast<FeValue*>(d->field[2]);
  for (uint32_t n = 0; packed ? n < packed_count : v != nullptr; ++n, v = v ? v->next : nullptr) {
    if (i == 0) {
      // Each row starts with its own location: with e = 4 and two values a row, the second row is
      // 8 bytes on.
      loc_sn(line, offset);
      row_lines = 1;
    }
    const bool is_float = d->code == 14;
    std::string t;
    if (is_float) {
      t = LSTbin2hext(v->bytes, v->length, 1);
    } else if (packed) {
      Value constant;
      constant.low = packed[n];
      t = value_text(constant, e, true);
    } else {
      t = value_text(value_of(v->expr), e, true);
    }
    // Little-endian rows fill the field from its right end; a last value
    // that would start left of the field keeps to the field.
    int64_t col = g_lst.little ? static_cast<int64_t>(c.obj + (c.W - 9)) - static_cast<int64_t>((i + 1) * cw)
                               : static_cast<int64_t>(c.obj + i * cw);
    uint32_t width = cw;
    // With W = 28 and e = 4 the second cell would start at 19 - 20 = -1; it starts at 0 with width
    // 9 instead, just enough for the mark and 8 digits.
    if (col < 0) {
      width = static_cast<uint32_t>(std::max<int64_t>(1, cw + col));
      col = 0;
    }
    row_lines = std::max(row_lines, LSTwrap_right(t, static_cast<uint32_t>(col), width, line));
    if (++i == k) {
      i = 0;
      line += is_float ? row_lines : 1;
      offset += k * e;
    }
  }
  return 3;
}

// Reads the fields according to code, so the same field may be a number, an expression or a list
// of values. The result is 3, or kNotListed for codes 26 and 27, which act on the page and get no
// source line.
uint32_t directive_part(const Rec& r) {
  const LstColumns& c = g_lst.c;
  DirectiveRecord* d = r.node->payload.directive;
  if (!d) return 3;
  const AsmSection* s = SECcurrent();
  switch (d->code) {
    case 1: {
      auto* e = reinterpret_cast<ExprRecord*>(d->field[0]);
      if (e) {
        Value v = value_of(e);
        // A start address in a relocatable section shows as its offset.
        if (AMexp_eval(e) == 0 && AMexp_kind(e) == kExpReloc) {
          AsmSection* in = nullptr;
          uint32_t kind = 0;
          v.low = AMexp_reloc(e, &in, &kind);
        }
        LSTput(1, c.code, L::kEndStart);
        LSTput(1, c.code + 4, LSTformat("%.08X", v.low));
        LSTput(1, c.rel, std::string(1, v.mark));
      } else {
        LSTput(1, c.code, L::kEndNoStart);
      }
      break;
    }
    case 2:
      LSTput(1, 0, L::kModuleName);
      LSTwrap(g_src[1].has_text ? TXTstr(g_src[1].text) : "", L::kModuleNameColumn, c.F - 15, 1);
      break;
    case 3: {
      loc_sn(1, 0);
      const auto* sec = reinterpret_cast<const AsmSection*>(d->field[0]);
      const std::string name = sec && sec->symbol ? TXTstr(sec->symbol->name) : "";
      object_field_fill("<" + name + ">");
      break;
    }
    case 4:
    case 6: {
      // The walk has moved the location past the fill already.
      const uint32_t size = static_cast<uint32_t>(d->field[1]);
      loc_sn(1, 0);
      // Subtracting the size gives the start of the fill: a location of 0x104 after 1 byte of fill
      // gives 0x103.
      const uint32_t before = (s ? s->location : 0) - size;
      uint32_t align = 0;
      // An inserted alignment holds the number itself in field 0, the others an expression.
      if (d->code == 4)
        align = r.node->item == kItemInserted ? static_cast<uint32_t>(d->field[0])
                                              : value_of(reinterpret_cast<ExprRecord*>(d->field[0])).low;
      if (!g_lst.little) {
        std::string t = "- " + LSTformat("%.08X", before) + " " + LSTformat("[%u]", size);
        if (d->code == 4) t += " < " + LSTformat("[%u]", align);
        LSTwrap(t, c.obj, c.obj_w, 1);
      } else {
        const std::string t = LSTformat("%.08X", before) + (d->code == 6 ? " -" : "");
        const uint32_t used = LSTwrap_right(t, c.obj, c.obj_w, 1);
        const std::string u =
            d->code == 4 ? LSTformat("[%u]", align) + " > " + LSTformat("[%u]", size) : LSTformat("[%u]", size);
        // The size goes left of the address if 12 columns remain, otherwise on the next line with
        // the width of the location and section columns added. For obj_w 21 and an 8-digit
        // address, 21 - 8 - 1 = 12 just fits.
        const int64_t room = static_cast<int64_t>(c.obj_w) - static_cast<int64_t>(t.size()) - 1;
        if (room >= 12 && used == 1)
          LSTwrap(u, c.obj, static_cast<uint32_t>(room), 1);
        else
          LSTwrap(u, c.obj, c.sn_w + 8 + c.obj_w, used + 1);
      }
      break;
    }
    case 5: {
      loc_sn(1, 0);
      auto* e = reinterpret_cast<ExprRecord*>(d->field[0]);
      LSTput(1, c.rel, std::string(1, e ? value_of(e).mark : ' '));
      break;
    }
    case 10: {
      auto* e = reinterpret_cast<ExprRecord*>(d->field[1]);
      const auto* sym = reinterpret_cast<const AsmSymbol*>(d->field[0]);
      const uint32_t value = sym ? sym->value : (e ? value_of(e).low : 0);
      LSTwrap("= " + LSTformat("%.08X", value), c.code, g_lst.little ? c.sn_w + 8 + c.W - 13 : c.W - 13, 1);
      LSTput(1, c.rel, std::string(1, STMreloc_mark()));
      break;
    }
    case 11:
      LSTwrap(LSTformat("=(%.04X)    ", static_cast<uint32_t>(d->field[0])), c.code,
              g_lst.little ? c.sn_w + 8 + c.W - 13 : c.W - 12, 1);
      break;
    case 12:
    case 14:
      return data_values(d);
    case 13:
    case 15: {
      loc_sn(1, 0);
      const uint32_t e = static_cast<uint32_t>(d->field[1]) ? static_cast<uint32_t>(d->field[1]) : 1;
      const Value count = value_of(reinterpret_cast<ExprRecord*>(d->field[2]));
      const std::string ct = LSTformat("[%u]", count.low);
      std::string vt;
      char mark = ' ';
      if (d->code == 13) {
        const Value v = value_of(reinterpret_cast<ExprRecord*>(d->field[3]));
        vt = value_text(v, e, false);
        mark = v.mark;
      } else if (const auto* fv = reinterpret_cast<const FeValue*>(d->field[3])) {
        vt = LSTbin2hext(fv->bytes, fv->length, 1);
      }
      const uint32_t col = d->code == 13 ? c.code : c.obj;
      const uint32_t w = d->code == 13 ? c.W - 13 : c.W - 9;
      // Columns kept for the count. In big-endian layout this is the next even number above its
      // length, so "[3]" takes 4 and "[16]" takes 6, and at least one blank follows.
      const uint32_t room = g_lst.little ? static_cast<uint32_t>(ct.size()) + 1
                                         : static_cast<uint32_t>(ct.size() / 2 * 2 + 2);
      const bool shared = ct.size() < w && room + vt.size() <= w;
      LSTfit_right(ct, col, shared && g_lst.little ? w - static_cast<uint32_t>(vt.size()) - 1 : w, 1);
      const uint32_t vline = shared ? 1 : 2;
      LSTwrap_right_at(vt, col, shared && !g_lst.little ? room : 0, w, vline);
      if (d->code == 13) LSTput(vline, c.rel, std::string(1, mark));
      break;
    }
    case 16:
    case 17: {
      loc_sn(1, 0);
      const Value count = value_of(reinterpret_cast<ExprRecord*>(d->field[2]));
      char type = ' ';
      switch (static_cast<uint32_t>(d->field[0])) {
        case 1: type = 'I'; break;
        case kSizeB: type = 'B'; break;
        case kSizeH: type = 'H'; break;
        case kSizeExt: type = 'E'; break;
        case kSizeL: type = 'L'; break;
        case kSizeW: type = 'W'; break;
        case kSizeS: type = 'S'; break;
        case kSizeD: type = 'D'; break;
        case kSizeX: type = 'X'; break;
        default: break;
      }
      LSTfit_right(LSTformat("[%u]%c", count.low, type), c.obj, c.obj_w, 1);
      break;
    }
    case 18: {
      // Width for whole cells of two digits and a blank: W = 30 gives 21. In little-endian layout
      // the cells are set one column to the right, which puts the blank of the last cell outside
      // the field and its digits at the edge.
      const uint32_t f = 3 * ((c.W - 8) / 3);
      const uint32_t col = g_lst.little ? c.obj + (c.W - 9) - f + 1 : c.obj;
      uint32_t line = 1, offset = 0;
      for (auto* v = reinterpret_cast<FeValue*>(d->field[0]); v; v = v->next) {
        loc_sn(line, offset);
        line += LSTwrap_right(LSTstr2hext(v->bytes, v->length, 1), col, f, line);
        offset += v->length;
      }
      break;
    }
    case 19: {
      loc_sn(1, 0);
      const Value count = value_of(reinterpret_cast<ExprRecord*>(d->field[0]));
      const std::string ct = LSTformat("[%u]", count.low);
      const uint32_t used = LSTwrap_right(ct, c.obj, c.obj_w, 1);
      const uint32_t f = 3 * ((c.W - 8) / 3);
      const auto* str = reinterpret_cast<const FeValue*>(d->field[1]);
      const std::string st = str ? LSTstr2hext(str->bytes, str->length, 1) : "";
      if (!g_lst.little) {
        // The offset is the next multiple of 3 above the length of the count, so "[3]" and "[16]"
        // both give 6. It keeps the bytes in the same cells as on the lines below.
        if (used == 1)
          LSTwrap_right_at(st, c.obj, 3 * (static_cast<uint32_t>(ct.size()) / 3 + 1), f, 1);
        else
          LSTwrap_right_at(st, c.obj, 0, f, used + 1);
      } else {
        LSTwrap_right_at(st, c.obj + (c.W - 9) - f + 1, 0, f, used + 1);
      }
      break;
    }
    case 20: {
      const bool now = d->field[0] != 0;
      // debug_on still holds the state before this directive, so the text can name the change; it
      // is brought up to date after the text is made.
      const char* change = g_s.debug_on ? (now ? "Already ON" : "on  ->  OFF") : (now ? "off ->  ON" : "Already OFF");
      std::string t = std::string(AMopt_given(kOptDebugInfo) ? L::kDebugOn : L::kDebugIgnored) +
                      "   DEBUG INFORMATION  " + change;
      LSTwrap_at(t, 9, -9, c.F - 10, 1);
      g_s.debug_on = now;
      break;
    }
    case 21: {
      const uint32_t lines = static_cast<uint32_t>(d->field[2]);
      const uint32_t columns = static_cast<uint32_t>(d->field[3]);
      // A size given as an option wins over the directive. The new sizes already count for the
      // directive's own line, which is written later.
      if (d->field[0] && !AMopt_given(kOptPageLines)) g_lst.body = lines == 0 ? 0 : lines - L::kPageHeadLines;
      if (d->field[1] && !AMopt_given(kOptPageWidth)) g_lst.limit = columns - 1;
      break;
    }
    case 23:
      g_lst.source_title = std::string(STMdirective_text(d)) + "\n";
      LSTpage();
      break;
    case 26:
      // The column heading counts for 2 lines, so 3 means that something stands below it; without
      // this test, repeated directives would leave pages with a heading alone.
      if (g_lst.lines_on_page >= 3) LSTpage();
      return kNotListed;
    case 27: {
      const uint32_t n = static_cast<uint32_t>(d->field[1]);
      for (uint32_t i = 0; i < n; ++i) {
        // The blank lines stop at the end of the page and do not start another. LSTraw does not
        // count them, so the count is raised here.
        if (g_lst.body != 0 && g_lst.lines_on_page >= g_lst.body) break;
        LSTraw("\n");
        ++g_lst.lines_on_page;
      }
      return kNotListed;
    }
    default:
      break;
  }
  return 3;
}

// The object part of the current record, from line 1 of the group.
uint32_t LSTobject(const Rec& r, bool listed) {
  const LstColumns& c = g_lst.c;
  switch (r.kind) {
    case 1:
      if (r.lines) loc_sn(1, 0);
      return 1;
    case 2: {
      const InstrRecord* in = r.node->payload.instr;
      if (!(g_s.mode == 2 && r.in_exp())) {
        const char marker = MMitem_mark();
        if (marker != L::kMarkOptimised && marker != ' ') LSTput(1, c.mark, std::string(1, marker));
        if (r.node->item & 0xF0u) {
          // The source text goes out first, which empties the group for the new mnemonic and its
          // object code. LSTsource calls LSTsrclines again for this record, but its lline is then
          // the last one read, so nothing more is taken from the file.
          LSTsrclines(r, 0);
          if (listed) LSTflush(); else LSTdiscard();
          LSTput(1, c.mark, std::string(1, L::kMarkOptimised));
          const char* m = MMmnemonic();
          LSTwrap(std::string("\"") + (m ? m : "") + "\"", c.src, g_lst.limit > c.src ? g_lst.limit - c.src : 1, 1);
        }
      }
      loc_sn(1, 0);
      LSTput(1, c.rel, std::string(1, STMreloc_mark()));
      std::string bytes;
      if (const uint8_t* code = in ? INSTcode(*in) : nullptr) {
        for (uint32_t i = 0; i < in->code_length; ++i) {
          const uint32_t k = g_lst.little ? in->code_length - 1 - i : i;
          bytes += LSTformat("%02X", code[k]);
        }
      }
      LSTwrap_right(bytes, c.code, c.code_w, 1);
      return 2;
    }
    case 3:
      // Titles, page changes and spacing follow the source also where the
      // listing is off: a later page shows the heading given before it.
      return directive_part(r);
    case 6:
      return g_s.call.state ? kNotListed : 6;
    default:
      return r.kind;
  }
}

// The messages of the statement's records under its source line.
uint32_t ERout_lst(StmtNode* n, const Rec& r) {
  if (r.lines == 0) return 0;
  std::vector<StmtNode*> nodes;
  // Records before n that end no line share its source line. They are put in front one by one so
  // that the messages come out in source order.
  for (StmtNode* p = n->prev(); p && p->line_end == 0; p = p->prev()) nodes.insert(nodes.begin(), p);
  nodes.push_back(n);
  uint32_t at = 1;
  const std::string file = display_name(r.file);
  for (StmtNode* p : nodes) {
    for (const StmtMessage* m = STMmessages(p); m; m = m->next) {
      LSTline(at);
      std::string text;
      if (!ERlist_text(m->entry, m->severity, m->line, file.c_str(), m->has_text ? m->text.c_str() : nullptr,
                       text) ||
          text.empty())
        text = cap_japanese(" *リスティング内部エラー* ERout_lst()", ERtext_code());
      at += LSTwrap(text, 0, g_lst.limit, at);
    }
  }
  return at;
}

bool has_errors(const StmtNode* n) { return STMmessages(n) != nullptr; }

// The source settings for definitions, calls and conditionals can hide their lines; skipped lines
// and errors do not depend on them.
bool gated(const Rec& r) {
  if (r.kind != 6) return false;
  switch (r.sub) {
    case 1: return g_src[kSrcDef].value == 0;
    case 2:
    case 3: return g_src[kSrcCall].value == 0;
    case 4: return g_src[kSrcCond].value == 0;
    default: return false;
  }
}

}  // namespace

void LSTsource() {
  g_lst.part = kPartSource;
  LSTdiscard();
  g_s.call = Deferred{};
  g_s.any_lline = false;
  g_s.last_lline = 0;
  g_s.in_use = false;
  g_s.level = 0;
  g_s.debug_on = true;
  bool first = true;
  for (StmtNode* n = STMfirst(); n; n = STMnext()) {
    // The empty node that closes the list is no statement.
    if (n->kind == kNodeEmpty && !n->next() && !STMmessages(n)) break;
    Rec r = describe(n);
    if (first) {
      LSTpage();
      first = false;
    }
    // Settings are read anew for each record, because directives change them as the walk goes on.
    // An option that was given overrides the source setting.
    g_s.mode = AMopt_given(kOptListExpand) ? AMopt_value(kOptListExpand) : g_src[kSrcExp].value;
    bool listed = g_src[kSrcList].value != 0 && !(g_s.mode == 0 && r.in_exp()) && !gated(r);
    if (listed && r.kind == 6 && g_s.mode == 2 && !has_errors(n) &&
        (r.sub == 2 || (r.sub == 3 && !r.macro))) {
      // A call whose expansion produced nothing is listed before the next.
      if (g_s.call.state) {
        place_call();
        LSTflush();
      }
      // The position is stored, not the text. The text is read when the call is placed, so no line
      // of this file may be read in between.
      g_s.call = Deferred{1, r.lines, r.sline, r.lline, r.file, r.level};
      LSTfnamechk(r);
      continue;
    }
    if (r.kind == 6 && r.sub == 3 && r.macro && g_s.mode == 2) continue;
    if (g_s.call.state && !r.in_exp()) {
      // This must come before LSTfnamechk, which may close the file that the call is read from.
      place_call();
      LSTflush();
      g_s.call.state = 0;
    }
    const uint32_t level = LSTfnamechk(r);
    if (level > 0 && listed)
      listed = AMopt_given(kOptListInclude) ? on(kOptListInclude) : g_src[kSrcInc].value != 0;
    if (r.kind == 6 && r.sub == 5 && r.lines == 0) continue;
    if (LSTobject(r, listed) == kNotListed) listed = false;
    // An error is listed even where the listing is off or the line is gated.
    if (r.kind == 6 && has_errors(n)) {
      listed = true;
      g_s.mode = 1;
      if (g_s.call.state) g_s.call.state = 2;
    }
    const char marker = MMitem_mark();
    if (!g_s.call.state || !listed) {
      // The object part stays in the group, and that of the next statement goes below it. Both are
      // dealt with at the statement that ends the line.
      if (r.lines == 0) {
        LSTappend();
        continue;
      }
      if (r.kind == 1 && r.in_exp() && g_s.mode == 2) listed = false;
      const bool call_pending = g_s.call.state != 0;
      // Called also for a record that is not listed, since the files must move on; what it placed
      // is then thrown away by LSTdiscard.
      LSTsrclines(r, marker == ' ' ? 0 : marker);
      // A deferred call placed beside a record that is not listed is still
      // written: its line would be lost otherwise.
      if (listed || (call_pending && g_s.call.state == 0)) LSTflush(); else LSTdiscard();
    } else {
      LSTsrclines(r, g_s.call.state == 2 && marker != ' ' ? marker : 0);
      LSTflush();
    }
    // Messages form a group of their own below the source line. Without messages the result is
    // still 1, and the flush of an empty group writes nothing.
    if (ERout_lst(n, r) > 0) LSTflush();
  }
  if (g_s.call.state) {
    place_call();
    LSTflush();
    g_s.call.state = 0;
  }
  // Closing the files makes a later listing open and read them from the start.
  empty_stack();
  g_s.macro_file.reset();
  g_s.struct_file.reset();
}

}  // namespace kzasm
