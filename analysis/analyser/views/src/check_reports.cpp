// The global variable report and the const, inline and static checks.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "kzanalyser/item_views.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/reports.h"
#include "kzsys/drives.h"
#include "report_format.h"

namespace kzanalyser {

using items::ItemList;
using items::rd32;
using items::text_at;
using report_format::fmt;

namespace {

// Builds the text of four reports: the global variables, and the globals and functions that could
// be const, inline or static. Each function check runs in two steps, where a Select call picks
// pointers into the model and a Build call sorts and prints them, so the model must outlive the
// picked list. Captions come from the text callback by number. A check with nothing to list
// returns one message instead of a table. The static report sorts through CompareNoCaseMb, which
// uses the lead byte test here.
bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

// Returns -1, 0 or 1. Only ASCII letters are folded, and never the second byte of a pair, since
// folding that would make two different characters equal. A string that is a prefix of the other
// comes first.
int CompareNoCaseMb(std::string_view a, std::string_view b) {
  size_t i = 0;
  while (i < a.size() && i < b.size()) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Only equal lead bytes need the second byte. If they differ, the plain comparison below
    // already decides the order.
    if (lead_byte(x) && i + 1 < a.size() && x == y) {
      // A double-byte character: both bytes as they are.
      auto x2 = static_cast<unsigned char>(a[i + 1]), y2 = static_cast<unsigned char>(b[i + 1]);
      if (x2 != y2) return x2 < y2 ? -1 : 1;
      i += 2;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
    ++i;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Walks the sub-items of the record's first item to the one with this number at offset 8 and
// returns the name from offset 12. A short record or an unknown number gives none.
std::optional<std::string_view> FileNameByNumber(int32_t number, const AnaFileEntry& file) {
  if (file.xref_record.size() < 16) return std::nullopt;
  std::string_view first;
  int32_t kind;
  ItemList top(file.xref_record, 8, false);
  if (!top.next(first, kind)) return std::nullopt;
  ItemList subs(first, 8, true, true);
  std::string_view sub, name;
  while (subs.next(sub, kind))
    if (rd32(sub, 8) == number && text_at(sub, 12, name)) return name;
  return std::nullopt;
}

// The item opens with its own length, which bounds the view for the read at offset 28. A negative
// length becomes 0, because size_t would turn it into a huge one.
int32_t FunctionEntrySize(const AnaFunction& f) {
  if (f.item == nullptr) return 0;
  const int32_t len = rd32(std::string_view(f.item, 4), 0);
  return rd32(std::string_view(f.item, static_cast<size_t>(std::max(len, 0))), 28);
}

std::string BuildGlobalVariableReport(const GlobalsIndex& globals, const ReportText& text) {
  std::string out = fmt("%-21.21s %-18.18s  %-15.15s\r\n", text(2005).c_str(), text(2013).c_str(), text(2016).c_str());
  out += text(2003);
  for (const GlobalVariable& g : globals.entries()) {
    const std::string name(g.name), type(g.type_text);
    std::string line;
    if (name.size() > 21) {
      out += name + "\r\n";
      line = fmt("%-21.21s ", "");
    } else {
      line = fmt("%-21.21s ", name.c_str());
    }
    // 18 bytes still fit. A longer type ends its line in full, and blanks on a new line keep the
    // function names in their column.
    if (type.size() < 19) {
      line += fmt("%-18.18s  ", type.c_str());
    } else {
      out += line + type + "\r\n";
      line = fmt("%-21.21s %-18.18s  ", "", "");
    }
    out += line;
    // n is 42 on each path: 21 + 1 for the name and 18 + 2 for the type. Function names are thus
    // wrapped to 58 columns.
    const size_t n = line.size();
    bool first = true;
    for (std::string_view fn : g.function_names)
      for (const std::string& part : WrapSignatureText(DemangleNameTwoStep(fn), static_cast<int>(100 - n), 4)) {
        if (!first) out += std::string(n, ' ');
        out += part + "\r\n";
        first = false;
      }
    out += "\r\n";
  }
  return out;
}

std::string BuildConstCheckReport(const GlobalsIndex& globals, const ReportText& text) {
  std::string lines;
  bool any = false;
  for (const GlobalVariable& g : globals.entries()) {
    if (g.written || g.flag3 || g.flag4) continue;
    any = true;
    std::string name;
    ShortenNameToWidth(name, g.name, 100);
    if (g.name.size() > 21) {
      lines += name + "\r\n";
      name.clear();
    }
    lines += fmt("%-21.21s ", name.c_str()) + std::string(g.type_text) + "\r\n";
  }
  if (!any) return text(2156);
  return fmt("%-21.21s %-18.18s\r\n", text(2005).c_str(), text(2013).c_str()) + text(2003) + lines;
}

// A candidate has callers, all of them other functions of the same file. Its flags must equal
// kDefined exactly, so a further flag bit rules it out, as do a call cycle and a direct call of
// _setjmp.
std::vector<AnaFunction*> SelectInlineCandidates(AnalysisModel& model) {
  std::vector<AnaFunction*> picked;
  for (auto& fp : model.functions()) {
    AnaFunction& f = *fp;
    if (f.flags != AnaFunction::kDefined || f.file == nullptr || f.file->has_kind65) continue;
    if (model.IsInCallCycle(f)) continue;
    if (std::any_of(f.callees.begin(), f.callees.end(), [](AnaFunction* c) { return c->name == "_setjmp"; })) continue;
    // all_of is true for an empty list, so without this test a function nobody calls would be
    // picked.
    if (f.callers.empty()) continue;
    if (!std::all_of(f.callers.begin(), f.callers.end(), [&](AnaFunction* c) { return c != &f && c->file == f.file; }))
      continue;
    picked.push_back(&f);
  }
  return picked;
}

std::string BuildInlineCheckReport(const std::vector<AnaFunction*>& candidates, uint32_t limit,
                                   const ReportText& text) {
  std::vector<std::pair<AnaFunction*, int32_t>> list;  // ascending size; equal sizes in selection order
  for (AnaFunction* f : candidates) {
    const int32_t size = FunctionEntrySize(*f);
    if (static_cast<uint32_t>(size) > limit) continue;
    // upper_bound goes past equal sizes and so keeps their order: 40, 12, 40 becomes 12, first 40,
    // second 40.
    auto at = std::upper_bound(list.begin(), list.end(), size,
                               [](int32_t s, const std::pair<AnaFunction*, int32_t>& n) { return s < n.second; });
    list.insert(at, {f, size});
  }
  if (list.empty()) return text(2153);
  std::string out = fmt("%-21.21s %-10.10s %-18.18s\r\n", text(2016).c_str(), text(2155).c_str(), text(2154).c_str());
  out += text(2003);
  for (auto& [f, size] : list) {
    std::vector<std::string> parts = WrapSignatureText(f->name, 100, 4);
    if (parts.size() == 1) {
      out += fmt("%-21.21s ", parts[0].c_str());
    } else {
      for (const std::string& p : parts) out += p + "\r\n";
      out += fmt("%-21.21s ", "");
    }
    out += fmt("%5d      ", size) + kzsys::shown_path_cp932(f->source_name) + "\r\n";
  }
  return out;
}

// Source names are compared here, not file pointers. A function that calls itself is not ruled
// out, since that caller has the same source name.
std::vector<AnaFunction*> SelectStaticCandidates(const AnalysisModel& model) {
  std::vector<AnaFunction*> picked;
  for (auto& fp : model.functions()) {
    AnaFunction& f = *fp;
    if (f.source_name.empty() || f.callers.empty()) continue;
    bool all = true;
    for (AnaFunction* c : f.callers)
      if (c->source_name.empty() || c->source_name != f.source_name) {
        all = false;
        break;
      }
    if (all) picked.push_back(&f);
  }
  return picked;
}

namespace {

struct Declaration {
  std::string_view text;
  int32_t line;
};

// The declaration of a function in its own main file: the type text and
// line of the first reference of the first entry of its name whose file is
// the main file; none when it is already file-local or a file is unknown.
std::optional<Declaration> find_declaration(const AnalysisModel& model, const AnaFunction& f) {
  for (auto& file : model.files()) {
    std::optional<Declaration> found;
    bool done = false;
    items::for_each_xref_entry(file->xref_record, [&](const items::XrefEntry& x) {
      // This return leaves one visit, not the walk, so done is what skips the remaining entries.
      if (done || x.name != f.raw_name || x.ref_count < 1) return;
      const items::XrefEntry::Ref first = x.ref(0);
      std::optional<std::string_view> in = FileNameByNumber(first.file, *file);
      if (in && *in != f.main_file_name) return;  // another file's: the walk goes on
      done = true;
      // A set 0x02 bit or an unknown file ends the search empty-handed; later files are not tried.
      if (in && !(x.flags6 & 0x02)) found = Declaration{x.type, first.line};
    });
    if (done) return found;
  }
  return std::nullopt;
}

}  // namespace

std::string BuildStaticCheckReport(const AnalysisModel& model, const std::vector<AnaFunction*>& candidates,
                                   const ReportText& text) {
  struct Node {
    AnaFunction* f;
    Declaration d;
  };
  std::vector<Node> list;
  for (AnaFunction* f : candidates) {
    std::optional<Declaration> d = find_declaration(model, *f);
    if (!d) continue;
    // The list stays sorted by name, then source name, so the first node not before f is its
    // duplicate or its insertion point.
    auto before = [&](const Node& n) {
      int c = CompareNoCaseMb(n.f->name, f->name);
      return c < 0 || (c == 0 && CompareNoCaseMb(n.f->source_name, f->source_name) < 0);
    };
    auto at = std::find_if_not(list.begin(), list.end(), before);
    if (at != list.end() && CompareNoCaseMb(at->f->name, f->name) == 0 &&
        CompareNoCaseMb(at->f->source_name, f->source_name) == 0)
      continue;  // the same function of the same source: once
    list.insert(at, {f, *d});
  }
  if (list.empty()) return text(2883);
  std::string out = text(2016) + "\t" + text(2195) + "\t" + text(2163) + "\r\n" +
                    "-------------------------------------------------------------------\r\n";
  for (const Node& n : list) {
    out += n.f->name;
    // A long name ends its line first, so the next tab puts the type in the second column. A long
    // type does the same with two tabs for the third.
    if (n.f->name.size() > 18) out += "\r\n";
    out += "\t";
    out += std::string(n.d.text);
    if (n.d.text.size() > 18) out += "\r\n\t";
    out += "\t" + fmt("%s(%i)\r\n", kzsys::shown_path_cp932(n.f->source_name).c_str(), n.d.line);
  }
  return out;
}

}  // namespace kzanalyser
