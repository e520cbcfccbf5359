// argscan runs: the argument check's findings and the argument graph of one
// call.
#include "kzanalyser/argument_reports.h"

#include <algorithm>
#include <cstdio>

#include "kzanalyser/item_views.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/tool_job.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "report_format.h"

namespace kzanalyser {

using items::ItemList;
using items::rd32;
using items::text_at;
using report_format::fmt;

namespace {

// The database's file list: the sub-items of the "#mac" record's first
// item (id at byte 8, name at byte 12).
std::vector<std::pair<int32_t, std::string_view>> mac_files(const AnaFileEntry& f) {
  // The names are string_views, not copies, so the result can be used only while the bytes they
  // view stay in place. An empty record, or one without a first item, gives an empty list.
  std::vector<std::pair<int32_t, std::string_view>> v;
  if (f.mac_record.empty()) return v;
  ItemList top(f.mac_record, 8, false);
  std::string_view item, sub, name;
  int32_t kind;
  if (!top.next(item, kind)) return v;
  ItemList subs(item, 8, true);
  // A sub-item whose name can't be read adds nothing, so a place in the result need not equal the
  // sub-item's place in the record.
  while (subs.next(sub, kind))
    if (text_at(sub, 12, name)) v.emplace_back(rd32(sub, 8), name);
  return v;
}

void echo(AnaMessageSink& sink, const std::string& t) {
  ToolOutputCollector c(sink);
  c.AppendToolOutput(t, false);
}

}  // namespace

// Kinds 0 and 3 share a folder. With a tool_root of "/opt/kz", kind 1 gives
// "/opt/kz/lib/733/argscan"; a kind outside 0 to 4 adds no folder and gives "/opt/kz/lib/argscan".
std::string ArgScanProgram(const ArgScanSettings& s) {
  std::string folder = s.tool_root + "/lib/";
  switch (s.compiler_kind) {
    case 0:
    case 3: folder += "604/"; break;
    case 1: folder += "733/"; break;
    case 2: folder += "352/"; break;
    case 4: folder += "817/"; break;
    default: break;
  }
  return folder + "argscan";
}

// Both pointers are references, so a swap reaches the caller's variables. After a 0, selected
// calls second directly; after a -1 both are as they were. The given order is tested first, so two
// functions that call each other are not swapped.
int OrderCallPair(AnaFunction*& selected, AnaFunction*& second) {
  if (!selected || !second) return -1;
  auto calls = [](const AnaFunction* a, const AnaFunction* b) {
    return std::find(a->callees.begin(), a->callees.end(), b) != a->callees.end();
  };
  if (calls(selected, second)) return 0;
  if (calls(second, selected)) {
    std::swap(selected, second);
    return 0;
  }
  return -1;
}

// Takes the file between the quotes and the name between the second later colon and the first '-'.
// For the line "a.c":12: foo-1 the quote closes at 4, the colons are at 5 and 8, the rest starts
// at 10, and the result is file a.c and name foo.
void MarkArgumentFindings(AnalysisModel& model, std::string_view out) {
  size_t at = 0;
  while (at < out.size()) {
    const size_t lf = out.find('\n', at);
    std::string_view line = out.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
    // A last line without a line feed moves to the end of the output, which ends the loop after
    // that line.
    at = lf == std::string_view::npos ? out.size() : lf + 1;
    // The test for an empty line must come first, because line[0] is read right after it.
    if (line.empty() || line[0] == ' ') continue;
    const size_t quote = line.find('"', 1);
    std::string_view file = line.substr(1, quote == std::string_view::npos ? std::string_view::npos : quote - 1);
    const size_t from = quote == std::string_view::npos ? line.size() : quote;
    const size_t c1 = line.find(':', from);
    const size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
    // Without this bound substr could throw on a line that ends at its second colon. A line
    // exactly two bytes longer passes, but has an empty name and is skipped below.
    if (c2 == std::string_view::npos || c2 + 2 > line.size()) continue;
    std::string_view rest = line.substr(c2 + 2);
    std::string_view name = rest.substr(0, std::min(rest.size(), rest.find('-')));
    if (name.empty()) continue;
    AnaFunction* found = nullptr;
    for (auto& f : model.functions()) {
      if ((f->flags & AnaFunction::kExternal) || f->name != name) continue;
      // A function also matches through its database's file list, so the file in the output may
      // differ from its source_name. The first match in the model's order wins.
      bool here = f->source_name == file;
      if (!here && f->file)
        for (auto& [id, n] : mac_files(*f->file))
          if (n == file) here = true;
      if (here) {
        found = f.get();
        break;
      }
    }
    if (found == nullptr) return;  // the rest of the output marks nothing
    // The bit is only added here: several lines on one function do no harm, and marks from an
    // earlier check stay set.
    found->flags |= kArgumentFinding;
  }
}

// Joins in the program's own path form and converts the whole path at the end. If that conversion
// gives nothing, the unconverted path is returned, so the argument is not empty.
std::string ArgumentReports::DatabasePath(const AnaFileEntry& f) const {
  // Exactly one backslash between the folder and the database's name.
  std::string path = s_.output_folder;
  if (!HasTrailingBackslash(path)) path += '\\';
  path += kzsys::from_native(f.db_name);
  const std::string native = kzsys::to_native(path);
  return native.empty() ? path : native;
}

// Blocks until the tool has ended. The result says only whether it started; its exit status is not
// looked at, so callers judge a run by its output file.
bool ArgumentReports::Run(const std::vector<std::string>& argv, const std::string& cwd) {
  if (on_start_) on_start_(argv, cwd);
  if (s_.show_commands) {
    std::string line;
    // The separator is added before the argument, and not before the first: "argscan" and "-w"
    // become "argscan -w". This line is for display; the process gets argv itself.
    for (const std::string& a : argv) (line += line.empty() ? "" : " ") += a;
    echo(sink_, text_(2064) + line + "\r\n");
  }
  AnaToolJob job;
  kzsys::ProcessOptions o;
  o.cwd = cwd;
  const bool started = job.Start(argv, o);
  if (started) job.Wait();
  if (s_.show_commands) echo(sink_, text_(started ? 2065 : 2066));
  return started;
}

// The program and three options always fill the first four places. Both callers therefore take a
// size of 4 or less as "no database to check". The names are bare, so the tool has to run in the
// output folder.
std::vector<std::string> ArgumentReports::CheckArgs(const std::string& out) const {
  std::vector<std::string> a{ArgScanProgram(s_), "-w", "-p", "-o" + out};
  for (auto& f : model_.files())
    if (!f->is_cpp) a.push_back(f->db_name);  // C databases only
  return a;
}

// The shared end of the blocking and the background check. No path, a failed read and an empty
// output all come down to empty bytes, which give text 2063 and mark no function. Call it while
// the temporary file still exists.
std::string ArgumentReports::FinishArgumentCheck(const std::string& out) {
  std::string bytes;
  if (!out.empty()) kzsys::read_file(out, bytes);
  if (bytes.empty()) return text_(2063);
  MarkArgumentFindings(model_, bytes);
  return bytes;
}

std::string ArgumentReports::BuildArgumentCheck() {
  AnaTempFile out("qchk");
  if (!out.ok()) return text_(2063);
  std::vector<std::string> argv = CheckArgs(out.path());
  if (argv.size() <= 4) return text_(2063);  // no C database: nothing runs
  // The result can be dropped: a tool that did not start has written nothing, and
  // FinishArgumentCheck answers that with its message. The temporary file has to live until then.
  Run(argv, kzsys::to_native(s_.output_folder));
  return FinishArgumentCheck(out.path());
}

// The background form of BuildArgumentCheck: done gets the text that the other returns. The
// lambdas hold this, so the object must outlive the job and whatever was posted. The output file
// is a member because a local one would end with this call, and there is one such member, so run
// one check at a time.
void ArgumentReports::StartArgumentCheck(Post post, std::function<void(std::string)> done) {
  check_out_ = std::make_unique<AnaTempFile>("qchk");
  std::vector<std::string> argv = check_out_->ok() ? CheckArgs(check_out_->path()) : std::vector<std::string>();
  auto finish = [this, done] {
    std::string t = FinishArgumentCheck(check_out_ && check_out_->ok() ? check_out_->path() : std::string());
    // Released after its bytes were read and before done runs, so done finds no output file still
    // held.
    check_out_.reset();
    if (done) done(std::move(t));
  };
  // Covers an unusable temporary file too, as argv is then empty. Here done runs inside this call
  // and not through post, so callers must be ready for it before they return.
  if (argv.size() <= 4) {
    finish();
    return;
  }
  if (on_start_) on_start_(argv, kzsys::to_native(s_.output_folder));
  if (s_.show_commands) {
    std::string line;
    for (const std::string& a : argv) (line += line.empty() ? "" : " ") += a;
    echo(sink_, text_(2064) + line + "\r\n");
  }
  kzsys::ProcessOptions o;
  o.cwd = kzsys::to_native(s_.output_folder);
  // The job's callback does nothing but post. Marking the model, echoing and calling done all
  // happen wherever post runs its function.
  const bool started = job_.Start(argv, o, [this, post, finish](int) {
    post([this, finish] {
      if (s_.show_commands) echo(sink_, text_(2065));
      finish();
    });
  });
  // A failed start still finishes, so done gets its call with the message text.
  if (!started) {
    if (s_.show_commands) echo(sink_, text_(2066));
    finish();
  }
}

// BuildArgumentGraph runs this with an empty folder, so databases are given by path here, not by
// bare name as in CheckArgs.
std::vector<std::string> ArgumentReports::GraphArgs(const std::string& out, const AnaFunction& caller,
                                                    const AnaFunction& callee) const {
  std::vector<std::string> a{ArgScanProgram(s_), "-a", "-w", "-g", "-o" + out,
                             "-Fc", std::string(caller.source_name), caller.name,
                             "-F", std::string(callee.source_name), callee.name};
  if (caller.file) a.push_back(DatabasePath(*caller.file));
  // The same database must not be named twice when both functions live in it.
  if (callee.file && callee.file != caller.file) a.push_back(DatabasePath(*callee.file));
  return a;
}

namespace {

// A heading of the argument graph (string id with "%s ... [%s]").
void heading(std::string& report, const std::string& form, const AnaFunction& f) {
  std::vector<std::string> parts = WrapSignatureText(f.name, 80, 4);
  const std::string source(f.source_name);
  std::string line, second;
  // A name piece and source of 80 bytes together still share a line. With 60 and 30 the form is
  // split at its '[': the name line comes first, and the source follows the remaining name pieces,
  // indented by 8.
  if (parts[0].size() + source.size() < 81) {
    line = fmt(form.c_str(), parts[0].c_str(), source.c_str());
  } else {
    const size_t cut = form.find('[');
    const std::string left = form.substr(0, cut), right = cut == std::string::npos ? "" : form.substr(cut);
    line = fmt((left + "\r\n").c_str(), parts[0].c_str());
    second = "        " + right;
  }
  report += line;
  // Further pieces line up two columns after the first colon. With the colon at 4 they start at
  // column 6; without a colon they are indented by 2.
  const size_t colon = line.find(':');
  const std::string indent(colon == std::string::npos ? 2 : colon + 2, ' ');
  for (size_t i = 1; i < parts.size(); ++i) report += indent + parts[i] + "\r\n";
  if (!second.empty()) report += fmt(second.c_str(), source.c_str());
}

}  // namespace

std::string ArgumentReports::BuildArgumentGraph(const AnaFunction& caller, const AnaFunction& callee,
                                                ArgumentGraphLines* headings) {
  std::string report;
  // Byte offsets in report: callee heading from 0 to 1, parameter table to 2, caller heading to 3,
  // argscan's graph to 4, the heading of the file list to 5. Text added between two of these marks
  // changes what they enclose.
  size_t ranges[6] = {};
  // The file-number map: cross-reference file numbers to file-list places.
  std::vector<int32_t> map;
  std::vector<std::pair<int32_t, std::string_view>> files;
  // For any other callee both lists stay empty, so references print without a file mark and no
  // files are listed at the end.
  if (callee.file && (callee.flags & AnaFunction::kDefined)) {
    files = mac_files(*callee.file);
    map.assign(files.size(), 0);
    if (!callee.file->xref_record.empty()) {
      ItemList top(callee.file->xref_record, 8, false);
      std::string_view item, sub, name;
      int32_t kind;
      while (top.next(item, kind)) {
        if (kind != 1) continue;
        ItemList subs(item, 8, true, true);
        // The place i of the sub-item is the file number that references use. The bound on i keeps
        // writes inside map, which is sized by the other record's list.
        for (size_t i = 0; subs.next(sub, kind) && i < map.size(); ++i) {
          // Without the reset, a sub-item with no text would be matched under the name of the one
          // before it.
          if (!text_at(sub, 12, name)) name = {};
          size_t pos = files.size();
          for (size_t j = 0; j < files.size(); ++j)
            if (files[j].second == name) {
              pos = j;
              break;
            }
          map[i] = static_cast<int32_t>(pos);
        }
        break;
      }
    }
  }
  ranges[0] = report.size();
  heading(report, text_(2068), callee);
  ranges[1] = report.size();
  report += fmt("%-4.4s %-15.15s %-15.15s %-15.15s\r\n", text_(2004).c_str(), text_(2005).c_str(), text_(2013).c_str(),
                text_(2026).c_str());
  // The parameter rows: the function itself, then its parameters.
  if (callee.group && callee.file) {
    // The group starts with its own length in four bytes. A negative length counts as 0 and gives
    // an empty view.
    const std::string_view group(callee.group, static_cast<size_t>(std::max(rd32(std::string_view(callee.group, 4), 0), 0)));
    const std::string_view xre = callee.file->xref_record;
    ItemList subs(group, 8, true, true);
    std::string_view sub;
    int32_t kind;
    while (subs.next(sub, kind)) {
      if (kind != 84) continue;
      auto row = [&](int32_t number, int32_t offset) {
        items::XrefEntry x;
        if (!items::xref_entry_at(xre, offset, x)) return;
        // Row 0 is the function itself and may have another kind. A skipped parameter still uses
        // up its number, so the rows can run 1, 3.
        if (number > 0 && x.kind != 65) return;  // not a parameter
        const std::string_view name = x.name, type = x.type;
        std::vector<std::string> parts = WrapSignatureText(name, 95, 4);
        std::string line;
        if (parts.size() == 1) {
          line = number > 0 ? fmt(" %2d  %-15.15s ", number, parts[0].c_str()) : fmt("  -  %-15.15s ", parts[0].c_str());
        } else {
          report += number > 0 ? fmt(" %2d %s\r\n", number, parts[0].c_str()) : fmt("  -  %s\r\n", parts[0].c_str());
          for (size_t i = 1; i < parts.size(); ++i) report += fmt("     %s\r\n", parts[i].c_str());
          line = fmt("     %-15.15s ", "");
        }
        std::string shortened;
        ShortenNameToWidth(shortened, type, 100);
        if (type.size() < 16) {
          line += fmt("%-15.15s ", shortened.c_str());
        } else {
          line += shortened + "\r\n";
          report += line;
          line = fmt("     %-15.15s %-15.15s ", "", "");
        }
        report += line;
        const std::string indent(line.size(), ' ');
        // The lists start with their heading texts, so emptiness can't show whether a reference
        // was added; the any flags do that.
        std::string lists[3] = {text_(2164), text_(2165), text_(2166)};
        size_t width[3] = {0, 0, 0};
        bool any[3] = {false, false, false};
        for (int32_t i = 0; i < x.ref_count; ++i) {
          const items::XrefEntry::Ref r = x.ref(i);
          const int16_t k = r.kind;
          if (k < 1 || k > 3) continue;
          const int32_t mapped = r.file < map.size() ? map[r.file] : 0;
          const std::string ref = mapped ? fmt(" %5d[#%d]", r.line, mapped) : fmt(" %5d", r.line);
          std::string& list = lists[k - 1];
          list += ref;
          any[k - 1] = true;
          width[k - 1] += ref.size();
          // The width counts references only, not the heading. Plain ones take 6 bytes, so the
          // break comes after the eighth.
          if (width[k - 1] >= 48) {
            list += text_(2167) + indent;
            width[k - 1] = 0;
          }
        }
        // The first list printed continues the row's own line; later ones need the indent. With no
        // list at all the row's line still has to be ended.
        bool before = false;
        for (int k = 0; k < 3; ++k) {
          if (!any[k]) continue;
          if (before) report += indent;
          report += lists[k] + "\r\n";
          before = true;
        }
        if (!before) report += "\r\n";
      };
      row(0, rd32(sub, 8));
      // Read as unsigned, so a count of -1 becomes 4294967295 and not a negative one. The fits
      // test then ends the loop where the sub-item's bytes end.
      const int64_t params = static_cast<uint32_t>(rd32(sub, 12));
      for (int64_t i = 0; i < params && items::fits(sub, 16 + static_cast<size_t>(4 * i), 4); ++i)
        row(static_cast<int32_t>(i + 1), rd32(sub, 16 + static_cast<size_t>(4 * i)));
      break;
    }
  }
  report += "\r\n";
  ranges[2] = report.size();
  heading(report, text_(2070), caller);
  ranges[3] = report.size();
  // argscan's graph of the call.
  AnaTempFile out("qgrf");
  if (out.ok() && Run(GraphArgs(out.path(), caller, callee), std::string())) {
    std::string bytes;
    if (kzsys::read_file(out.path(), bytes)) {
      // Every line feed becomes a line end plus a space: "a", line feed, "b" gives "a", then " b",
      // then a line with just the space.
      size_t at = 0;
      for (size_t lf; (lf = bytes.find('\n', at)) != std::string::npos; at = lf + 1)
        report += bytes.substr(at, lf - at) + "\r\n ";
      report += bytes.substr(at) + "\r\n ";
    }
  }
  out.Remove();
  report += "\r\n";
  ranges[4] = report.size();
  report += text_(2071);
  ranges[5] = report.size();
  for (auto& [id, name] : files) {
    std::string line = id ? fmt(" [#%d]:  ", id) : std::string(8, ' ');
    // " [#3]:  " is exactly 8 bytes; a longer number is cut to 8 so that the names stay in one
    // column.
    line.resize(8);
    report += line + std::string(name) + "\r\n";
  }
  // Done last, because the offsets refer to the finished report.
  if (headings) *headings = ArgumentGraphLinesOf(report, ranges);
  return report;
}

}  // namespace kzanalyser
