// The duplicate function report and the function summary.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "kzanalyser/item_views.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/reports.h"
#include "kzsys/drives.h"
#include "report_format.h"

namespace kzanalyser {

using items::rd16;
using items::rd32;
using report_format::fmt;

namespace {

// file is borrowed from the model, so these entries must not outlive it; the report builder keeps
// them only for the length of one call.
struct DupEntry {
  const AnaFileEntry* file;
  uint8_t flags6, flags7;
  std::vector<std::pair<int16_t, std::pair<uint16_t, int32_t>>> refs;  // kind, file number, line
};
struct TypeGroup {
  std::string_view type;
  std::vector<DupEntry> entries;
};
struct NameGroup {
  std::string_view name;
  std::vector<TypeGroup> types;
};

}  // namespace

// Sorts each cross-reference entry of kind 64 under its name and then its type, in the order first
// met, and prints the groups that count as duplicates. Both lookups are linear searches, so the
// time grows with the number of different names.
std::string BuildDuplicateFunctionReport(const AnalysisModel& model, const ReportText& text) {
  std::vector<NameGroup> groups;
  for (auto& file : model.files())
    items::for_each_xref_entry(file->xref_record, [&](const items::XrefEntry& x) {
      if (x.kind != 64) return;
      DupEntry e{file.get(), x.flags6, x.flags7, {}};
      for (int32_t i = 0; i < x.ref_count; ++i) {
        const items::XrefEntry::Ref r = x.ref(i);
        e.refs.push_back({r.kind, {r.file, r.line}});
      }
      auto g = std::find_if(groups.begin(), groups.end(), [&](const NameGroup& n) { return n.name == x.name; });
      if (g == groups.end()) g = groups.insert(groups.end(), NameGroup{x.name, {}});
      auto tg = std::find_if(g->types.begin(), g->types.end(), [&](const TypeGroup& t) { return t.type == x.type; });
      // A new name group gets its first type in the same step, so types[0] exists for each group
      // when the listing test below reads it.
      if (tg == g->types.end()) tg = g->types.insert(g->types.end(), TypeGroup{x.type, {}});
      tg->entries.push_back(std::move(e));
    });
  std::string body;
  for (const NameGroup& g : groups) {
    // A name is listed if it was met with two or more types, or if its single type has at least
    // two entries with bit 1 of flags7. One definition plus three prototypes of the same type is
    // left out; two definitions are listed.
    const bool listed =
        g.types.size() > 1 || std::count_if(g.types[0].entries.begin(), g.types[0].entries.end(),
                                            [](const DupEntry& e) { return e.flags7 & 1; }) >= 2;
    if (!listed) continue;
    std::vector<std::string> parts = WrapSignatureText(g.name, 100, 4);
    // line holds the output line still being built. Each step below finishes what the step before
    // left in it, so the order of the appends sets the column layout.
    std::string line;
    if (parts.size() > 1) {
      for (const std::string& p : parts) body += p + "\r\n";
      line = fmt("%-15.15s ", "");
    } else {
      line = fmt("%-15.15s ", std::string(g.name).c_str());
    }
    for (const TypeGroup& tg : g.types)
      for (const DupEntry& e : tg.entries) {
        line += "function ";
        if (e.flags6 & 1) line += "extern ";
        else if (e.flags6 & 2) line += "static ";
        if (e.flags7 & 1) line += "defintion ";
        if (e.flags7 & 2) line += "prototype ";
        if (e.flags7 & 4) line += "implicit ";
        body += line + "\r\n";
        line = fmt("%-34.34s ", "");
        // A type of up to 17 characters fits its column. A longer one gets a line of its own, and
        // the column is then filled with blanks so that the first reference still starts in the
        // right place.
        if (tg.type.size() < 18) {
          line += fmt("%-17.17s ", std::string(tg.type).c_str());
        } else {
          body += line + std::string(tg.type) + "\r\n";
          line += fmt("%-17.17s ", "");
        }
        for (size_t i = 0; i < e.refs.size(); ++i) {
          // 52 blanks and a space make 53 columns, the same as the 35 and 18 used up before the
          // first reference, so later references line up under it.
          if (i) line = fmt("%-52.52s ", "");
          const int16_t k = e.refs[i].first;
          line += k == 1 ? "(Dec) " : k == 2 ? "(Def) " : k == 3 ? "(Ref) " : "";
          // A file number outside the database's table shows no name.
          line += kzsys::shown_path_cp932(FileNameByNumber(e.refs[i].second.first, *e.file).value_or(""));
          line += fmt("(%d)\r\n", e.refs[i].second.second);
          body += line;
        }
        line = fmt("%-15.15s ", "");
      }
  }
  // With nothing to list, this text stands alone, without the column headings.
  if (body.empty()) return text(2162);
  return fmt("%-15.15s %-18.18s\r\n", text(2005).c_str(), text(2011).c_str()) +
         fmt("%-34.34s %-17.17s %-15.15s\r\n", "", text(2013).c_str(), text(2163).c_str()) + text(2003) + body;
}

namespace {

// "LABEL......VALUE": the label filled with dots to column 30 (a longer
// one cut there); a continuation line has blanks instead.
std::string summary_line(const std::string& label, const std::string& value, bool continuation = false) {
  std::string head = continuation ? std::string(30, ' ') : label.substr(0, std::min<size_t>(label.size(), 30));
  if (head.size() < 30) head += std::string(30 - head.size(), '.');
  return head + value + "\r\n";
}

}  // namespace

std::string BuildFunctionSummary(const AnaFunction& f, const ReportText& text) {
  std::string out;
  std::vector<std::string> name = WrapSignatureText(f.name, 70, 4);
  for (size_t i = 0; i < name.size(); ++i) out += summary_line(text(2093), name[i], i > 0);
  std::string source;
  FormatFunctionDisplayName(source, kzsys::shown_path_cp932(f.source_name), 100);
  out += summary_line(text(2094), source);
  // Bits 1 and 2 mean extern and static, as in flags6 of the report above, and extern wins if both
  // are set. Without a name entry neither line is written.
  const uint8_t b6 = f.name_entry ? static_cast<uint8_t>(f.name_entry[6]) : 0;
  if (b6 & 1) out += summary_line(text(2121), "extern");
  else if (b6 & 2) out += summary_line(text(2122), "static");
  std::string_view entry;
  // The item starts with its own length, which bounds the view; a negative length counts as 0.
  // Without an item the view is empty, and the reads below rely on rd32 and rd16 to cope with
  // offsets past its end.
  if (f.item) entry = std::string_view(f.item, static_cast<size_t>(std::max(rd32(std::string_view(f.item, 4), 0), 0)));
  out += summary_line(text(2098), std::to_string(rd32(entry, 24)));
  out += summary_line(text(2099), std::to_string(rd32(entry, 28)));
  auto links = [&](int label, const std::vector<AnaFunction*>& list) {
    if (list.empty()) {
      out += summary_line(text(label), text(2826));
      return;
    }
    // Cleared after the first line of the whole list, not of each function, so the label shows
    // once and all further names stand under it.
    bool first_line = true;
    for (const AnaFunction* g : list) {
      std::vector<std::string> parts = WrapSignatureText(g->name, 70, 4);
      for (size_t i = 0; i < parts.size(); ++i) {
        std::string value = parts[i];
        if (i == 0 && (g->flags & AnaFunction::kExternal)) value += text(2827);
        out += summary_line(text(label), value, !first_line);
        first_line = false;
      }
    }
  };
  links(2102, f.callees);
  links(2103, f.callers);
  // The order is that of the label texts, not of the record: text 2123 goes with offset 32, 2124
  // with 38, 2126 with 50. A new counter needs its place here, its label at the matching number
  // and the loop bound raised.
  static const int offsets[] = {32, 38, 36, 50, 34, 40, 42, 44, 46, 48, 52, 54, 56};
  for (int i = 0; i < 13; ++i) {
    const auto v = static_cast<uint16_t>(rd16(entry, static_cast<size_t>(offsets[i])));
    out += summary_line(text(2123 + i), std::to_string(v));
  }
  return out;
}

}  // namespace kzanalyser
