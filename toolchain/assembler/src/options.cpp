// The option value table, the source setting table, their text and list
// values, the -D definitions, and the generic option handlers.
#include "kzasm/options.h"

#include "kzasm/messages.h"
#include "kzasm/tables.h"

namespace kzasm {

OptionSlot g_opt[kOptionSlots];
OptionSlot g_src[kSourceSettingSlots];

namespace {

uint32_t g_seed[kOptionSlots];

struct Definition {
  std::string name;
  std::string value;
};
std::vector<Definition> g_defines;

OptionSlot* slot_of(int table, int slot) {
  if (table == kOptionTable) return slot >= 0 && slot < kOptionSlots ? &g_opt[slot] : nullptr;
  return slot >= 0 && slot < kSourceSettingSlots ? &g_src[slot] : nullptr;
}

void clear_slot(OptionSlot& s) {
  TXTfree(s.text);
  s = OptionSlot{};
}

uint32_t current_option() { return CAPget_optno() & 0xFF; }

}  // namespace

void AMopt_init(const CapOptionEntry* table) {
  for (OptionSlot& s : g_opt) clear_slot(s);
  for (OptionSlot& s : g_src) clear_slot(s);
  for (uint32_t& s : g_seed) s = 0;
  g_defines.clear();
  for (const CapOptionEntry* e = table; e && e->name; ++e) {
    if (e->kind < CAP_SWITCH || e->kind > CAP_KEY_OPT || e->number == 0 || e->immediate) continue;
    g_seed[e->number] = e->defval;
  }
  g_seed[kOptObjectOutput] = 1;
  for (int i = 0; i < kOptionSlots; ++i) g_opt[i].value = g_seed[i];
  AMinclude_reset();
  AMline_set_total(1);
}

void AMopt_start() {
  CAPset_langenv("KVLANG");
  g_opt[kOptMsgCode].specified = 1;
  g_opt[kOptMsgCode].value = static_cast<uint32_t>(CAPget_msgcode());
}

void AMopt_setstr(int table, int slot, const char* text) {
  OptionSlot* s = slot_of(table, slot);
  if (!s) return;
  s->specified = 1;
  if (text) {
    TXTset(s->text, 0, text);
    s->has_text = true;
  }
}

void AMopt_addlist(int table, int slot, const char* text) {
  OptionSlot* s = slot_of(table, slot);
  if (!s) return;
  s->specified = 1;
  if (text) s->list.emplace_back(text);
}

uint32_t AMopt_count(int table, int slot) {
  OptionSlot* s = slot_of(table, slot);
  return s ? static_cast<uint32_t>(s->list.size()) : 0;
}

const std::string* AMopt_item(int table, int slot, uint32_t n) {
  OptionSlot* s = slot_of(table, slot);
  if (!s || n == 0 || n > s->list.size()) return nullptr;
  return &s->list[n - 1];
}

void AMopt_set(int item, int kind, const void* ptr) {
  OptionSlot* s = slot_of(kSourceSettingTable, item);
  if (!s || !ptr) return;
  switch (kind) {
    case 0:
    case 1:
    case 5:
      s->value = *static_cast<const uint32_t*>(ptr);
      break;
    case 2: {
      const auto* from = static_cast<const TextObject*>(ptr);
      TXTfree(s->text);
      TXTset(s->text, 0, TXTstr(*from));
      s->has_text = true;
      break;
    }
    default:
      break;
  }
}

void AMopt_clearstr(int slot) {
  OptionSlot* s = slot_of(kOptionTable, slot);
  if (!s) return;
  s->specified = 0;
  TXTfree(s->text);
  s->has_text = false;
}

const char* AMopt_text(uint32_t n) {
  if (n >= kOptionSlots || !g_opt[n].has_text) return nullptr;
  return TXTstr(g_opt[n].text);
}

void AMopt_define(const char* name, const char* value) {
  g_defines.push_back({name ? name : "", value ? value : ""});
  g_opt[kOptDefine].specified = 1;
}

uint32_t AMopt_defcount() { return static_cast<uint32_t>(g_defines.size()); }

int AMopt_defitem(uint32_t n, std::string& name, std::string& value) {
  if (n == 0 || n > g_defines.size()) return -1;
  name = g_defines[n - 1].name;
  value = g_defines[n - 1].value;
  return 0;
}

void AMopt_debug(uint32_t value) {
  g_src[2].specified = 1;
  g_src[2].value = value == 1 ? 1 : 0;
}

void AMopt_form(const uint32_t* lines, const uint32_t* columns) {
  if (lines) {
    g_src[3].specified = 1;
    g_src[3].value = *lines;
  }
  if (columns) {
    g_src[4].specified = 1;
    g_src[4].value = *columns;
  }
}

void AMopt_listsw(uint32_t bits) {
  // {item, "on" bit, "off" bit}; both bits of item 10 together give 2.
  static const int kSwitches[][3] = {{6, 16, 24}, {7, 17, 25}, {8, 18, 26}, {9, 19, 27},
                                     {10, 20, 28}, {11, 21, 29}, {12, 23, 31}};
  for (const auto& sw : kSwitches) {
    const bool on = bits >> sw[1] & 1, off = bits >> sw[2] & 1;
    OptionSlot& s = g_src[sw[0]];
    if (on) {
      s.specified = 1;
      s.value = 1;
    }
    if (off) {
      s.specified = 1;
      s.value = 0;
    }
    if (sw[0] == 10 && on && off) s.value = 2;
  }
}

uint32_t AMopt_seed(uint32_t n) { return n < kOptionSlots ? g_seed[n] : 0; }

void AMopt_reset(uint32_t n) {
  if (n >= kOptionSlots) return;
  g_opt[n].specified = 0;
  g_opt[n].value = g_seed[n];
}

// ---- Generic handlers ----

void OPTswitch(CapArgNode*) {
  const uint32_t n = current_option();
  g_opt[n].specified = 1;
  g_opt[n].value = CAPget_optdef();
}

void OPTnumber(CapArgNode*) {
  const uint32_t n = current_option();
  g_opt[n].specified = 1;
  g_opt[n].value = static_cast<uint32_t>(CAPget_num());
}

void OPTkeyword(CapArgNode*) {
  const uint32_t n = current_option();
  g_opt[n].specified = 1;
  g_opt[n].value = CAPget_key();
}

void OPTstring(CapArgNode*) {
  AMopt_setstr(kOptionTable, static_cast<int>(current_option()), CAPget_str());
  const uint32_t d = CAPget_optdef();
  if (d != 0 && d < kOptionSlots) {
    g_opt[d].specified = 1;
    g_opt[d].value = 1;
  }
}

void OPToptfile(CapArgNode*) {
  AMoptfile_add(CAPget_str(), static_cast<uint32_t>(CAPget_optfile_nest()));
}

void OPTdefine(CapArgNode*) { AMopt_define(CAPget_defname(), CAPget_defval()); }
void OPTinclude(CapArgNode*) { AMopt_addlist(kOptionTable, kOptInclude, CAPget_str()); }
void OPTundefine(CapArgNode*) { AMopt_addlist(kOptionTable, kOptUndef, CAPget_str()); }

void OPTno_object(CapArgNode*) {
  AMopt_clearstr(kOptObjectName);
  g_opt[kOptObjectOutput].specified = 1;
  g_opt[kOptObjectOutput].value = 0;
}

void OPTno_list(CapArgNode*) {
  AMopt_reset(kOptList);
  AMopt_clearstr(kOptListName);
}

void OPTno_preproc(CapArgNode*) {
  AMopt_reset(kOptPreprocOnly);
  AMopt_reset(kOptNoPreproc);
  AMopt_clearstr(kOptPreprocFile);
}

void OPTpreproc(CapArgNode* node) {
  const uint32_t n = current_option();
  OPTno_preproc(node);
  g_opt[n].specified = 1;
  g_opt[n].value = 0;
}

void OPTpreproc_file(CapArgNode*) {
  AMopt_reset(kOptPreprocOnly);
  AMopt_reset(kOptNoPreproc);
  AMopt_setstr(kOptionTable, kOptPreprocFile, CAPget_str());
}

void OPTreset_banner(CapArgNode*) {
  AMopt_reset(kOptBanner);
  AMopt_reset(kOptBannerLibs);
}

}  // namespace kzasm
