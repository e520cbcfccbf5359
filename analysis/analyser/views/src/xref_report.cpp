// The cross reference of one function: identifiers, types, macros and files
// of its database, as rows of text segments at fixed columns.
#include <algorithm>

#include "kzanalyser/item_views.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/reports.h"
#include "kzsys/drives.h"
#include "report_format.h"

namespace kzanalyser {

using items::fits;
using items::ItemList;
using items::rd16;
using items::rd32;
using items::rd8;
using items::text_at;
using report_format::fmt;

namespace {

// A row: segments, each written on a line of its own from its start column.
struct Row {
  // The column counts from 0 and becomes that many blanks in front of the text when the row is
  // written.
  struct Segment {
    size_t column;
    std::string text;
  };
  std::vector<Segment> segments;
  void start(size_t column, std::string text) { segments.push_back({column, std::move(text)}); }
  // Pads the current segment with blanks up to the column and appends.
  void pad_to(size_t column, const std::string& text) {
    // A segment must have been started first, as back() needs a non-empty list. Text that already
    // reaches the column gets no blanks and the new text follows at once. A segment at column 1
    // holding "abc" ends at 4, so pad_to(21, "") adds 17 blanks.
    Segment& p = segments.back();
    if (p.column + p.text.size() < column) p.text.append(column - p.column - p.text.size(), ' ');
    p.text += text;
  }
  // The column just after the last segment's text; the use locations of a macro are fitted into
  // the row by it.
  size_t end() const { return segments.back().column + segments.back().text.size(); }
  std::string write() const {
    std::string s;
    for (const Segment& p : segments) s += std::string(p.column, ' ') + p.text + "\r\n";
    return s;
  }
};

// Rows ascending by their first segment's text; a new row goes in front of
// an equal one.
void insert_row(std::vector<Row>& rows, Row row) {
  // lower_bound relies on the rows being sorted already, so new rows must come in through here and
  // not by push_back. It yields the first row that is not smaller, which puts a new row before its
  // equals.
  auto at = std::lower_bound(rows.begin(), rows.end(), row,
                             [](const Row& a, const Row& b) { return a.segments[0].text < b.segments[0].text; });
  rows.insert(at, std::move(row));
}

// Each shortened text raises the count; Build shows one box at its end however many there were.
std::string cut(std::string_view text, size_t most, int& truncations) {
  if (text.size() <= most) return std::string(text);
  ++truncations;
  return std::string(text.substr(0, most));
}

// One file under both of its numbers: file_id from the "#mac" list, and xref_id from the "#xre"
// list, which stays 0 until an entry of the same name is met. The name is a view into the database
// record and owns nothing.
struct FileNode {
  std::string_view name;
  int32_t file_id;
  int32_t xref_id = 0;
};

// The "#mac" file list's id of a cross-reference file number (0 when none).
int32_t legend(const std::vector<FileNode>& nodes, int32_t xref_number) {
  for (auto n = nodes.rbegin(); n != nodes.rend(); ++n)  // newest first
    if (n->xref_id == xref_number) return n->file_id;
  return 0;
}

// Box 2709, its placeholder filled with the program's title.
void OutOfMemoryBox(const ReportText& text, AnaPrompts& prompts) {
  constexpr int kMsgOutOfMemory = 2709, kTextAppTitle = 2000;
  std::string message = text(kMsgOutOfMemory);
  if (const size_t hole = message.find("%s"); hole != std::string::npos) message.replace(hole, 2, text(kTextAppTitle));
  prompts.Box(0x30, kMsgOutOfMemory, message);
}

// A table's line list. When memory runs out while a line is added, box
// 2709 is shown and the table stops growing: it keeps its whole lines.
class LineList {
 public:
  LineList(std::vector<std::string>& lines, const ReportText& text, AnaPrompts& prompts)
      : lines_(lines), text_(text), prompts_(prompts) {}
  bool full() const { return full_; }
  // Runs step, which adds lines; an allocation failure inside it closes the
  // list (the lines added before stay).
  template <typename Step>
  void guarded(Step step) {
    // Once the list is full, later steps are skipped altogether, so the box appears once per
    // table. Only bad_alloc is caught here; anything else passes on to the caller.
    if (full_) return;
    try {
      step();
    } catch (const std::bad_alloc&) {
      full_ = true;
      OutOfMemoryBox(text_, prompts_);
    }
  }
  void add(std::string line) {
    if (full_) return;
    lines_.push_back(std::move(line));
  }
  void add_table(const std::string& heading, const std::vector<Row>& rows) {
    // Without rows nothing is added, not even the heading, so the table stays empty. Called from
    // inside another guarded step, this inner guard catches the failure first and the outer one
    // returns normally.
    guarded([&] {
      if (rows.empty()) return;
      add(heading);
      for (const Row& r : rows) add(r.write());
      add("\r\n");
    });
  }

 private:
  std::vector<std::string>& lines_;
  const ReportText& text_;
  AnaPrompts& prompts_;
  bool full_ = false;
};

std::optional<CrossReference> Build(const AnaFunction& f, const ReportText& text, AnaPrompts& prompts) {
  if (!(f.flags & AnaFunction::kDefined) || f.file == nullptr || f.item == nullptr) {
    prompts.Box(0x30, 2136, text(2136));
    return std::nullopt;
  }
  const AnaFileEntry& db = *f.file;
  // The function's key in the cross reference, read from its item; a reference belongs to this
  // function when its function field equals it.
  const int32_t key = rd32(std::string_view(f.item, 12), 8);
  CrossReference x;
  std::vector<FileNode> nodes;

  // The file list: the "#mac" record's first item, 16 bytes into the record.
  const std::string_view mac = db.mac_record;
  size_t p = 16;
  std::vector<std::pair<int32_t, std::string_view>> files;
  // Each entry starts with its own length, which includes the 12 bytes before the name; the id is
  // at offset 8. A length of 0 ends the list.
  while (fits(mac, p, 4)) {
    const int32_t len = rd32(mac, p);
    if (len == 0) break;
    // The length is checked against the rest of the record before the entry is cut out. A bad one
    // gives up the whole report, here without a box.
    if (len < 12 || static_cast<uint32_t>(len) > mac.size() - p) return std::nullopt;
    std::string_view sub = mac.substr(p, static_cast<size_t>(len)), name;
    if (!text_at(sub, 12, name)) name = {};
    files.emplace_back(rd32(sub, 8), name);
    p += static_cast<size_t>(len);
  }
  // The first entry must carry id 0: its path goes on the heading line, and the loop below starts
  // at index 1.
  if (files.empty() || files[0].first != 0) return std::nullopt;
  // The place of the closing zero length, from which the macro entries are found.
  const size_t zero = p;
  nodes.reserve(files.size());
  for (const auto& [id, name] : files) nodes.push_back({name, id});
  LineList file_lines(x.tables[CrossReference::kFiles], text, prompts);
  file_lines.guarded([&] {
    file_lines.add(text(2137) + "        " + kzsys::shown_path_cp932(files[0].second) + "\r\n");
    for (size_t i = 1; i < files.size(); ++i) {
      std::string line = fmt(" [#%ld]:  ", static_cast<long>(files[i].first));
      // Makes the label 8 characters wide whatever the id, in line with the 8 blanks of the
      // heading. " [#3]:  " fits exactly, while " [#12]:  " has 9 and loses one trailing blank.
      line.resize(8);
      file_lines.add(line + kzsys::shown_path_cp932(files[i].second) + "\r\n");
    }
  });

  // Macros: the entries from 16 bytes after the file list's end.
  LineList macro_lines(x.tables[CrossReference::kMacros], text, prompts);
  macro_lines.guarded([&] {
  // The rows live inside the guarded step and are turned into lines only at its end. If memory
  // runs out while they are collected, the table is left with no lines.
  std::vector<Row> macros;
  for (size_t at = zero + 16; fits(mac, at, 4);) {
    const int32_t len = rd32(mac, at);
    // A bad length ends the macros, since the next entry could not be found. A bad name length
    // further down drops its own entry alone, because the position has already moved on.
    if (len < 20 || static_cast<uint32_t>(len) > mac.size() - at) break;
    const std::string_view e = mac.substr(at, static_cast<size_t>(len));
    at += static_cast<size_t>(len);
    // Held in 64 bits so that 20 + n cannot overflow for a length near the 32-bit limit.
    const int64_t n = rd32(e, 8);
    if (n < 0 || 20 + n > static_cast<int64_t>(e.size())) continue;
    std::string_view name = e.substr(20, static_cast<size_t>(n));
    name = name.substr(0, std::min(name.size(), name.find('\0')));
    const int32_t file_id = rd32(e, 12);
    const long line = rd32(e, 16);
    const uint8_t flags = rd8(e, 6);
    const std::string loc = file_id ? fmt("%6ld[#%d]  ", line, file_id) : fmt("%6ld      ", line);
    if (rd16(e, 4) == 32) {
      if (flags & 2) continue;  // not listed
      std::string_view value = e.substr(static_cast<size_t>(20 + n));
      value = value.substr(0, std::min(value.size(), value.find('\0')));
      Row r;
      const std::string nm = cut(name, 1020, x.truncations);
      // A name of up to 19 characters keeps at least one blank before the value at column 21. With
      // 20 it gets a line of its own, closed by a blank, because the search for a use's row looks
      // for the name followed by a blank.
      if (1 + nm.size() + 1 <= 21) {
        r.start(1, nm);
        r.pad_to(21, "");
      } else {
        r.start(1, nm + " ");
        r.start(21, "");
      }
      const std::string val = cut(value, 1000, x.truncations);
      r.pad_to(21, val);
      // A value of 36 characters ends at 57 and leaves one blank before column 58. With 37 it
      // would touch the location, which then starts a new line.
      if (val.size() < 37) r.pad_to(58, "");
      else r.start(58, "");
      r.pad_to(58, (flags & 1) ? text(2138) : loc);
      Row::Segment& last = r.segments.back();
      // Cuts the last line at column 70: a segment from column 1 keeps 69 characters, one from
      // column 58 keeps 12.
      if (last.column + last.text.size() > 70) last.text.resize(last.column < 70 ? 70 - last.column : 0);
      insert_row(macros, std::move(r));
    } else {
      // A use: its location after the definition row of the name.
      const std::string key_text = std::string(name) + " ";
      Row* def = nullptr;
      // The rows are sorted and a blank sorts before the characters of a name, so "FOO ..." stands
      // ahead of "FOOBAR ...". The first row that is greater than the name without starting with
      // name and blank ends the search.
      for (Row& r : macros) {
        const Row::Segment& first = r.segments[0];
        if (first.text.compare(0, std::string::npos, std::string(name)) > 0 && first.text.rfind(key_text, 0) != 0) break;
        if (first.column <= 1 && first.text.rfind(key_text, 0) == 0) {
          def = &r;
          break;
        }
      }
      // The limit is tested before the location is added, so a row may run past it. A definition
      // row ending at 70 takes one 12-character location, reaches 82 and is then full.
      if (def && def->end() < 76) {
        def->segments.back().text += loc;
      } else {
        // No row, or no room: a row of the name alone takes this and later uses.
        Row r;
        r.start(1, key_text + loc);
        insert_row(macros, std::move(r));
      }
    }
  }
  macro_lines.add_table(
            fmt("%s %-19.19s %-39.39s %-11.11s %-8.8s\r\n%s", text(2139).c_str(), text(2007).c_str(),
                text(2021).c_str(), text(2022).c_str(), text(2023).c_str(), text(2003).c_str()),
            macros);
  });

  // "#xre": the file numbers, the types and the identifiers.
  if (db.xref_record.empty()) return std::nullopt;
  std::vector<Row> types, identifiers;
  LineList type_lines(x.tables[CrossReference::kTypes], text, prompts);
  LineList identifier_lines(x.tables[CrossReference::kIdentifiers], text, prompts);
  ItemList top(db.xref_record, 8, false);
  std::string_view item, sub;
  int32_t kind;
  // The file numbers (kind 1) have to come before the types and identifiers in the record, as
  // legend looks up what they set. The inner loops overwrite kind, which does no harm: the branch
  // is already chosen and next sets it again.
  while (top.next(item, kind)) {
    if (kind == 1) {
      ItemList subs(item, 8, true);
      std::string_view name;
      // Files are matched by exact name, and the first node of that name takes the number.
      while (subs.next(sub, kind))
        if (text_at(sub, 12, name))
          for (FileNode& n : nodes)
            if (n.name == name) {
              n.xref_id = rd32(sub, 8);
              break;
            }
    } else if (kind == 49) {
      type_lines.guarded([&] {
      ItemList subs(item, 8, true);
      while (subs.next(sub, kind)) {
        if (kind >= 52 && kind <= 54) continue;
        const int64_t n = rd32(sub, 8);
        if (n < 0 || 20 + n > static_cast<int64_t>(sub.size())) continue;
        std::string_view name = sub.substr(20, static_cast<size_t>(n));
        name = name.substr(0, std::min(name.size(), name.find('\0')));
        std::string_view type = sub.substr(static_cast<size_t>(20 + n));
        type = type.substr(0, std::min(type.size(), type.find('\0')));
        Row r;
        const std::string nm = cut(name, 1020, x.truncations);
        r.start(1, nm);
        // The same rule as for macros: 23 characters end at 24 and leave a blank before column 25,
        // 24 characters do not. The type behind it follows suit, 31 characters being the most that
        // fit before column 73.
        if (nm.size() >= 24) r.start(25, "");
        r.pad_to(25, kind == 48 ? "Structure Tag   " : kind == 49 ? "Union Tag       " : kind == 50 ? "Enumeration Tag "
                                                                                                 : "Typedef         ");
        const std::string ty = cut(type, 980, x.truncations);
        r.pad_to(41, ty);
        if (ty.size() >= 32) r.start(73, "");
        r.pad_to(73, fmt("%6ld", static_cast<long>(rd32(sub, 16))));
        // The entry holds the "#xre" file number; legend turns it into the id printed in the file
        // table.
        if (const int32_t number = rd32(sub, 12); number != 0)
          r.pad_to(79, fmt("[#%ld]", static_cast<long>(legend(nodes, number))));
        insert_row(types, std::move(r));
      }
      });
    } else if (kind == 50) {
      identifier_lines.guarded([&] {
      ItemList subs(item, 8, true);
      items::XrefEntry e;
      while (subs.next(sub, kind)) {
        if (!items::read_xref_entry(sub, e)) continue;
        std::vector<items::XrefEntry::Ref> refs;
        for (int32_t i = 0; i < e.ref_count; ++i)
          if (e.ref(i).function == key) refs.push_back(e.ref(i));
        // Identifiers that this function never refers to are left out before any text is cut, so
        // they cannot raise the truncation count.
        if (refs.empty()) continue;
        Row r;
        // The name's display lines in one segment, each but the first after a blank.
        const std::string shown = (e.kind == 64 || e.kind == 70) ? DemangleNameTwoStep(e.name) : std::string(e.name);
        // All parts go into the first segment because insert_row compares that one alone; the row
        // is thus sorted by the whole name.
        std::string name_segment;
        const std::vector<std::string> parts = WrapSignatureText(shown, 100, 4);
        for (size_t i = 0; i < parts.size(); ++i) name_segment += (i ? " " : "") + parts[i] + "\r\n";
        r.start(1, name_segment);
        std::string k;
        // Here every word brings its own leading blank, so that they can be joined in any number.
        // Kind 70 with flag 2 gives " static member function", or " static constructor" when
        // special is 1.
        if (e.kind >= 69 && e.kind <= 71) {
          const uint8_t special = rd8(sub, e.tail + 18);
          if ((e.flags6 & 2) || rd8(sub, e.tail + 13) || (rd8(sub, e.tail + 17) & 2)) k += " static";
          if (special == 1 || special == 3 || special == 4) k += " constructor";
          else if (special == 2 || special == 5) k += " destructor";
          else if (special == 7) k += " conversion";
          else if (special == 6) k += " operator";
          if (e.kind == 70 && (special < 1 || special > 7)) k += " member function";
          else if (e.kind == 69) k += " data member";
          else if (e.kind == 71) k += " class object";
        } else {
          k = e.kind == 64 ? "Function" : e.kind == 65 ? "Parameter" : e.kind == 66 ? "Variable"
              : e.kind == 67 ? "Struct Member" : "Enumerator";
          if (e.flags6 & 1) k += " Extern";
          else if (e.flags6 & 2) k += " Static";
          if (e.kind == 64) {
            if (e.flags7 & 1) k += " Defintion";
            if (e.flags7 & 2) k += " Prototype";
            if (e.flags7 & 4) k += " Implicit";
          }
        }
        r.start(17, k);
        const std::string ty = cut(e.type, 1020, x.truncations);
        std::string type_prefix;
        // A type below 16 characters is filled up to 16 and waits to share a line with the first
        // label: from column 34 it ends at 50, where the labels of the other lists start. A longer
        // type gets its own line.
        if (ty.size() < 16) type_prefix = ty + std::string(16 - ty.size(), ' ');
        else r.start(34, ty);
        bool first_list = true;
        // One list for each reference kind, labelled with texts 2164 to 2166; a kind without
        // references gets no label.
        for (int16_t rk = 1; rk <= 3; ++rk) {
          int slots = 0;
          bool any = false;
          for (const auto& ref : refs) {
            if (ref.kind != rk) continue;
            if (!any) {
              const std::string label = text(2163 + rk);
              if (first_list && !type_prefix.empty()) r.start(34, type_prefix + label);
              else r.start(50, label);
              first_list = false;
              any = true;
            }
            const int32_t lg = legend(nodes, ref.file);
            // A line has six slots of 6 characters. A plain line number takes one and a number
            // with a file id two, so after three of the latter the fourth goes to a new line at
            // column 55.
            const int need = lg ? 2 : 1;
            if (slots + need > 6) {
              r.start(55, "");
              slots = 0;
            }
            std::string t = lg ? fmt("%6ld[#%d]", static_cast<long>(ref.line), lg) : fmt("%6ld", static_cast<long>(ref.line));
            // Keeps a long file id within its two slots.
            if (t.size() > 12) t.resize(12);
            r.segments.back().text += t;
            slots += need;
          }
        }
        insert_row(identifiers, std::move(r));
      }
      });
    }
  }
  type_lines.add_table(
            fmt("%s%-23.23s %-15.15s %-34.34s %-15.15s\r\n%s", text(2140).c_str(), text(2005).c_str(),
                text(2009).c_str(), text(2013).c_str(), text(2024).c_str(), text(2003).c_str()),
            types);
  identifier_lines.add_table(
            fmt("%s %-15.15s %-15.15s\r\n%-33.33s %-15.15s %-15.15s\r\n%s", text(2141).c_str(), text(2005).c_str(),
                text(2011).c_str(), " ", text(2013).c_str(), text(2026).c_str(), text(2003).c_str()),
            identifiers);
  // Without identifiers there is no report, even if the other tables have lines. That is the case
  // when the function has no references or when memory ran out before the identifiers' heading was
  // added.
  if (x.tables[CrossReference::kIdentifiers].empty()) return std::nullopt;
  if (x.truncations) prompts.Box(0x30, 2142, text(2142));
  return x;
}

}  // namespace

// Takes the allocation failures that no guarded step has caught.
std::optional<CrossReference> BuildCrossReference(const AnaFunction& f, const ReportText& text, AnaPrompts& prompts) {
  try {
    return Build(f, text, prompts);
  } catch (const std::bad_alloc&) {
    // Out of memory outside a table's lines: no report.
    OutOfMemoryBox(text, prompts);
    return std::nullopt;
  }
}

// Appends the chosen tables in a fixed order of their own; shown is indexed by table constant. A
// hidden or empty table adds no range to headings, so a range's index does not tell its table.
std::string ShowCrossReference(const CrossReference& x, const bool shown[4], std::vector<TextRange>* headings) {
  std::string s;
  if (headings) headings->clear();
  for (int t : {CrossReference::kIdentifiers, CrossReference::kTypes, CrossReference::kMacros, CrossReference::kFiles}) {
    if (!shown[t]) continue;
    const std::vector<std::string>& lines = x.tables[t];
    for (size_t i = 0; i < lines.size(); ++i) {
      // The heading node's text up to and including its first line feed
      // is drawn in the heading format.
      if (i == 0 && headings) {
        // Must run before the line is appended, as s.size() is the start offset of the heading.
        const size_t lf = lines[0].find('\n');
        headings->push_back({s.size(), s.size() + (lf == std::string::npos ? lines[0].size() : lf + 1)});
      }
      s += lines[i];
    }
  }
  return s;
}

}  // namespace kzanalyser
