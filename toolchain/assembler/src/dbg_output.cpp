// Output of the debug nodes as KV-OMF debug records: one walk over the
// statement list writing each node's record, the line table built from the
// ._LINE nodes, and the list of external, static and global debug symbols.
#include <cstring>
#include <vector>

#include "kvomf/omf.h"
#include "kzasm/dbginfo.h"
#include "kzasm/expr.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "asm_common.h"

namespace kzasm {
namespace {

std::vector<DbgSymbolEntry> g_out_symbols;

struct LineBuilder {
  std::vector<OmfLineEntry> entries;
  std::vector<OmfLineGroup> groups;
  size_t run = 0;        // index of the current line-list run
  uint32_t used = 0;     // entries taken from it
};

uint32_t section_number() {
  const AsmSection* s = SECcurrent();
  return s ? s->number : 0;
}
uint32_t location() {
  const AsmSection* s = SECcurrent();
  return s ? s->location : 0;
}

// Section number and offset of a program symbol named by a detail; error
// 629 when the source does not define it.
bool resolve(const std::string& name, uint32_t& section, uint32_t& value) {
  section = 0;
  value = 0;
  const AsmSymbol* sym = SYMfind_name(name.c_str());
  if (!sym || sym->kind < kSymAbsolute || sym->kind > kSymLabel) {
    ERreport(2, 629, "-- undefined symbol --");
    return false;
  }
  section = sym->section ? sym->section->number : 0;
  value = sym->value;
  return true;
}

void add_symbol(const std::string& name, uint8_t scope) {
  if (name.empty()) return;
  uint32_t offset = 0;
  omf_check(omf_intern_debug_name(name.c_str(), &offset));
  g_out_symbols.push_back({name, scope, static_cast<uint8_t>(DBGstate().cplusplus == 1 ? 1 : 0)});
}

void write_symbol(std::FILE* f, const DbgSymbolDesc& d) {
  OmfDebugSymbol sym{};
  sym.kind = d.kind;
  sym.type = d.type;
  sym.name = d.name.c_str();
  OmfDebugLocation loc{};
  OmfDebugGlobal global{};
  OmfDebugMember member{};
  OmfDebugExpression expression{};
  uint8_t bytes[4] = {};
  uint8_t scope = 0;
  switch (d.kind) {
    case OMF_DSYM_FUNCTION:
    case OMF_DSYM_LABEL:
      loc.storage = d.storage;
      if (d.storage == OMF_STORAGE_EXTERNAL || d.storage == OMF_STORAGE_STATIC)
        resolve(d.text, loc.section, loc.value);
      if (d.storage == OMF_STORAGE_EXTERNAL || d.storage == OMF_STORAGE_INTERNAL)
        loc.name2 = d.text.c_str();
      if (d.storage == OMF_STORAGE_EXTERNAL) scope = 1;
      if (d.storage == OMF_STORAGE_STATIC) scope = 2;
      loc.function_flag = d.function_flag;
      sym.location = &loc;
      break;
    case OMF_DSYM_VARIABLE:
    case OMF_DSYM_PARAMETER:
      loc.storage = d.storage;
      switch (d.storage) {
        case OMF_STORAGE_REGISTER:
        case OMF_STORAGE_OTHER:
          loc.name = d.text.c_str();
          break;
        case OMF_STORAGE_EXTERNAL:
          loc.name2 = d.text.c_str();
          if (resolve(d.text, loc.section, loc.value)) scope = 1;
          break;
        case OMF_STORAGE_INTERNAL:
          loc.name2 = d.text.c_str();
          break;
        case OMF_STORAGE_STATIC:
          if (resolve(d.text, loc.section, loc.value) || d.kind == OMF_DSYM_PARAMETER) scope = 2;
          break;
        case OMF_STORAGE_AUTO:
        case OMF_STORAGE_VALUE:
          if (!d.expr || AMexp_absval(d.expr, &loc.value) != 1) {
            ERreport(2, 629, "-- in expression --");
            loc.value = 0;
          }
          break;
        default:
          break;
      }
      sym.location = &loc;
      break;
    case OMF_DSYM_GLOBAL:
      global.global_class = d.global_class;
      sym.global = &global;
      scope = 3;
      break;
    case OMF_DSYM_MEMBER:
      member.form = d.form;
      member.value1 = d.first;
      member.value2 = d.second;
      member.extra = d.extra;
      member.name = d.text.c_str();
      member.value4 = d.fourth;
      sym.member = &member;
      break;
    case OMF_DSYM_EXPRESSION: {
      uint32_t value = 0;
      if (!d.expr || AMexp_absval(d.expr, &value) != 1) value = 0;
      uint32_t size = DBGtype_size(d.type);
      if (size == 0) size = 4;
      if (size == 1 || size == 2 || size == 4) {
        for (uint32_t i = 0; i < size; ++i)
          bytes[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
        expression.count = static_cast<uint8_t>(size);
        expression.bytes = bytes;
      }
      sym.expression = &expression;
      break;
    }
    default:
      break;
  }
  omf_check(omf_write_debug_info(f, &sym));
  if (scope) add_symbol(d.name, scope);
}

void write_config(std::FILE* f, const DebugNode& n) {
  OmfDebugConfig rec{};
  if (n.config_state == 1) return;
  if (n.config_state == 2) {
    rec.kind = 1;
    omf_check(omf_write_record_d2(f, &rec));
    return;
  }
  const ConfigList* block = n.config;
  if (!block || !block->end_value) {
    ERreport(2, 573, "._CONFIG E");
    return;
  }
  uint32_t number = block->value;
  rec.kind = 0;
  rec.form = n.b[0];
  rec.value = section_number();
  rec.address = location();
  if (rec.form == 1) {
    rec.count = 1;
    rec.addresses = &number;
  }
  rec.last_address = *block->end_value - location();
  omf_check(omf_write_record_d2(f, &rec));
}

void add_line(LineBuilder& lb, const DebugNode& n) {
  const auto& runs = DBGstate().line_runs;
  if (runs.empty()) return;
  if (lb.groups.empty()) {
    lb.run = 0;
    lb.used = 0;
    lb.groups.push_back({runs[0].file, 0});
  } else if (lb.used >= runs[lb.run].count) {
    if (lb.run + 1 >= runs.size()) return;  // more nodes than the list counted
    ++lb.run;
    lb.used = 0;
    lb.groups.push_back({runs[lb.run].file, 0});
  }
  // A line whose file is not its run's means the counts of the directive
  // pass and this walk differ: an internal error, not a table to write.
  if (runs[lb.run].file != n.v[0]) ERfatal(902, "line table");
  ++lb.used;
  ++lb.groups.back().count;
  OmfLineEntry e{};
  e.file = n.v[0];
  e.line = n.v[1];
  e.section = section_number();
  e.offset = location();
  lb.entries.push_back(e);
}

void write_node(std::FILE* f, const DebugNode& n, LineBuilder& lb, uint32_t unit) {
  switch (n.code) {
    case 37:
      omf_check(omf_write_record_b0(f));
      omf_check(omf_write_record_b2(f, unit, DBGstate().max_member_type));
      break;
    case 39:
      if (DBGstate().line_info) add_line(lb, n);
      break;
    case 40:
      write_config(f, n);
      break;
    case 41:
      if (n.pointer) write_symbol(f, *static_cast<const DbgSymbolDesc*>(n.pointer));
      break;
    case 43: {
      const OmfDebugBasicType rec{n.v[0], n.b[0]};
      omf_check(omf_write_record_c2(f, &rec));
      break;
    }
    case 44: {
      const OmfDebugParams rec{n.b[0], n.v[0], n.b[1]};
      omf_check(omf_write_record_d0(f, &rec));
      break;
    }
    case 45: {
      const OmfDebugQualifier rec{n.b[0]};
      omf_check(omf_write_record_ca(f, &rec));
      break;
    }
    case 47: {
      const auto* bounds = static_cast<const std::vector<uint32_t>*>(n.pointer);
      std::vector<OmfDebugArrayBound> pairs;
      if (bounds)
        for (size_t i = 0; i + 1 < bounds->size(); i += 2) pairs.push_back({(*bounds)[i], (*bounds)[i + 1]});
      OmfDebugArray rec{};
      rec.kind = 0;
      rec.value = n.v[1];
      rec.count = static_cast<uint32_t>(pairs.size());
      rec.pairs = pairs.empty() ? nullptr : pairs.data();
      omf_check(omf_write_record_c6(f, &rec));
      break;
    }
    case 48:
      for (uint32_t i = 0; i < n.v[0]; ++i) omf_check(omf_write_record_c8(f));
      break;
    case 49: {
      const OmfDebugFunction rec{n.text[0], n.text[1], n.v[0]};
      omf_check(omf_write_record_d4(f, &rec));
      break;
    }
    case 50: {
      const OmfDebugMemberType rec{n.b[0], n.v[0], n.v[1], n.b[1]};
      omf_check(omf_write_record_c3(f, &rec));
      break;
    }
    case 52: {
      const OmfDebugInclude rec{n.b[0], n.v[0], n.v[1]};
      omf_check(omf_write_record_cc(f, &rec));
      break;
    }
    case 53: {
      const OmfDebugDefine rec{n.b[0], n.v[0], n.text[0], n.text[1]};
      omf_check(omf_write_record_cd(f, &rec));
      break;
    }
    case 54: {
      const OmfDebugInherit rec{n.v[0], n.b[0], n.b[1], n.v[1]};
      omf_check(omf_write_record_c4(f, &rec));
      break;
    }
    case 55: {
      const OmfDebugAccess rec{n.b[0]};
      omf_check(omf_write_record_c1(f, &rec));
      break;
    }
    case 56: {
      const OmfDebugMemberPointer rec{n.v[0]};
      omf_check(omf_write_record_c7(f, &rec));
      break;
    }
    case 57:
      omf_check(omf_write_record_c9(f));
      break;
    case 58: {
      const OmfDebugUsing rec{n.b[0], n.text[0], n.v[0]};
      omf_check(omf_write_record_c5(f, &rec));
      break;
    }
    case 59: {
      const OmfDebugAccessDecl rec{n.text[0], n.v[0]};
      omf_check(omf_write_record_ce(f, &rec));
      break;
    }
    case 60: {
      const OmfDebugFriend rec{n.b[0], n.v[0], n.text[0]};
      omf_check(omf_write_record_cf(f, &rec));
      break;
    }
    default:
      break;
  }
}

}  // namespace

int DBGwrite_debug_records(std::FILE* f, uint32_t unit) {
  g_out_symbols.clear();
  if (!AMopt_given(kOptDebugInfo) || !f) return 0;
  // The configuration blocks need the location of their end first.
  for (StmtNode* s = STMfirst(); s; s = STMnext())
    if (s->kind == kNodeDebug && s->payload.debug) MMconfig_location(s->payload.debug);
  LineBuilder lb;
  for (StmtNode* s = STMfirst(); s; s = STMnext())
    if (s->kind == kNodeDebug && s->payload.debug) write_node(f, *s->payload.debug, lb, unit);
  if (!lb.entries.empty()) {
    OmfLineTable table{};
    table.count = static_cast<uint32_t>(lb.entries.size());
    table.group_count = static_cast<uint32_t>(lb.groups.size());
    table.entries = lb.entries.data();
    table.groups = lb.groups.data();
    omf_check(omf_write_record_d8(f, &table));
  }
  return 0;
}

const std::vector<DbgSymbolEntry>& DBGsymbols() { return g_out_symbols; }

}  // namespace kzasm
