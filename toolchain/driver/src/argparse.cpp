// The option-parser interface served by the shared command-argument parser:
// the caller's table is turned into the parser's entries once per call, and
// one trampoline hands every dispatched node to the caller's sink.
#include "kzdrv/argparse.h"

#include <cstddef>
#include <cstring>

#include "kzasm/cap.h"

namespace kzdrv {

namespace {

struct Active {
  const ArgOption* table = nullptr;
  const kzasm::CapOptionEntry* entries = nullptr;
  size_t count = 0;
  ArgSink* sink = nullptr;
};
Active g_active;

void on_node(kzasm::CapArgNode* n) {
  if (!g_active.sink || !n) return;
  if (n->kind == kzasm::CAP_ARG) {
    g_active.sink->plain(n->text);
    return;
  }
  if (!n->entry) return;
  const std::ptrdiff_t i = n->entry - g_active.entries;
  if (i < 0 || static_cast<size_t>(i) >= g_active.count) return;
  ArgValue v;
  v.text = n->text;
  v.has_text = n->has_text;
  v.value = n->text2;
  v.has_value = n->has_text2;
  v.number = n->number;
  v.keyword = static_cast<int16_t>(n->key);
  v.list = n->list;
  g_active.sink->option(g_active.table[i], v);
}

void on_error(int code, const char* text) {
  if (g_active.sink) g_active.sink->error(code, text ? text : "");
}

void on_no_argument() {}

}  // namespace

int parse_arguments(const std::vector<std::string>& args, const std::string& default_file,
                    const ArgOption* table, ArgSink& sink) {
  size_t n = 0;
  while (table[n].name) ++n;
  // Rule and keyword tables in the parser's own form, kept for the call.
  std::vector<std::vector<kzasm::CapRangeRule>> ranges(n);
  std::vector<std::vector<kzasm::CapKeyword>> keywords(n);
  std::vector<kzasm::CapOptionEntry> entries(n + 1);
  for (size_t i = 0; i < n; ++i) {
    const ArgOption& o = table[i];
    kzasm::CapOptionEntry& e = entries[i];
    e.name = o.name;
    e.immediate = o.immediate ? 1 : 0;
    e.kind = static_cast<uint8_t>(o.kind);
    e.group = 1;
    if (o.ranges) {
      for (const ArgRange* r = o.ranges;; ++r) {
        ranges[i].push_back({static_cast<uint32_t>(r->rule), r->a, r->b});
        if (r->rule == 0) break;
      }
      e.ranges = ranges[i].data();
    }
    if (o.keywords) {
      for (const ArgKeyword* k = o.keywords;; ++k) {
        keywords[i].push_back({k->text, static_cast<uint32_t>(static_cast<uint16_t>(k->value))});
        if (!k->text) break;
      }
      e.keywords = keywords[i].data();
    }
    e.handler = on_node;
    e.arg_text = e.desc_text = e.default_text = "";
  }
  entries[n].name = nullptr;

  std::vector<std::string> copy(args);
  std::vector<char*> argv;
  for (std::string& s : copy) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The sink may end the run by throwing; the parser is released either way.
  struct Release {
    ~Release() {
      kzasm::CAPfree();
      g_active = {};
    }
  } release;
  g_active = {table, entries.data(), n, &sink};
  const int rc = kzasm::CAPmain(static_cast<int>(copy.size()), argv.data(), 1,
                                default_file.empty() ? nullptr : default_file.c_str(), nullptr,
                                entries.data(), on_node, on_no_argument, on_error, ';', ".opt");
  return rc;
}

}  // namespace kzdrv
