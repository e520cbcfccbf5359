// The message list, the run log and the jumps to a source.
#include "kzchk/messages.h"

#include <cstdlib>
#include <fstream>

#include "kzchk/app.h"
#include "kzchk/declarations.h"
#include "kzsys/files.h"

namespace kzchk {
namespace {

// atoi stops at the first character that is no digit, so "12) : text" gives 12. Text without a
// leading number gives 0.
int number_of(const std::string& s) { return std::atoi(s.c_str()); }

}  // namespace

// --- message file lines ------------------------------------------------------------

MessageRecord ParseMessageLine(const std::string& line_in) {
  std::string l = line_in;
  while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
  // Traced for "a.c;12;E0101;text;C:\src": the loop takes the first three fields and leaves
  // "text;C:\src". The last ":" is at 6 and a ";" stands at 4, so text is "text" and folder is
  // "C:\src".
  MessageRecord r;
  size_t at = 0;
  std::string* fields[] = {&r.name, &r.line, &r.code};
  for (std::string* f : fields) {
    // With too few separators the remainder lands in the current field, and the later ones stay
    // empty.
    size_t semi = l.find(';', at);
    if (semi == std::string::npos) {
      *f = l.substr(std::min(at, l.size()));
      return r;
    }
    *f = l.substr(at, semi - at);
    at = semi + 1;
  }
  std::string rest = l.substr(at);
  // The folder is the last field. A rooted one ("\..." native or network
  // paths) or an empty one stands after the last ";"; a folder with a drive
  // letter begins one character before the last ":".
  size_t last_semi = rest.rfind(';');
  // Only the last ";" is looked at, so the message text may hold semicolons of its own.
  if (last_semi != std::string::npos &&
      (last_semi + 1 == rest.size() || rest[last_semi + 1] == '\\' || rest[last_semi + 1] == '/')) {
    r.text = rest.substr(0, last_semi);
    r.folder = rest.substr(last_semi + 1);
    return r;
  }
  size_t colon = rest.rfind(':');
  // The test for colon below 2 keeps the index from wrapping. A colon without a ";" two places
  // before it belongs to the text, and the folder then stays empty.
  if (colon == std::string::npos || colon < 2 || rest[colon - 2] != ';') {
    r.text = rest;
    return r;
  }
  r.text = rest.substr(0, colon - 2);
  r.folder = rest.substr(colon - 1);
  return r;
}

// Writes the field order that ParseMessageLine reads. An empty folder still gets its ";", which
// the parser takes as an empty last field.
std::string FormatMessageLine(const MessageRecord& r) {
  return r.name + ";" + r.line + ";" + r.code + ";" + r.text + ";" + r.folder + "\n";
}

// --- the message list --------------------------------------------------------------

bool MessageList::Read(const std::string& path, const std::function<void(MessageRecord&&)>& take) {
  std::ifstream in(native(path), std::ios::binary);
  if (!in) {
    app_.ui().MessageBox(65277, app_.String(65277), BoxIcon::none, BoxButtons::ok);
    return false;
  }
  std::string l;
  // Records reach take one at a time in file order, and blank lines make no record. A file that
  // opens but holds nothing still counts as read.
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.empty()) continue;
    take(ParseMessageLine(l));
  }
  return true;
}

// A failed read adds no rows and keeps the old file_, but the view is still told through Changed.
int MessageList::AppendMessages(const std::string& path) {
  bool ok = Read(path, [&](MessageRecord&& r) { rows_.push_back(std::move(r)); });
  if (ok) file_ = path;
  Changed();
  return ok ? 1 : 0;
}

// The rows go before the file is opened, so a path that can't be read leaves an empty list.
int MessageList::ReplaceMessages(const std::string& path) {
  rows_.clear();
  return AppendMessages(path);
}

void MessageList::AppendRecords(const std::vector<MessageRecord>& records) {
  rows_.insert(rows_.end(), records.begin(), records.end());
  Changed();
}

// Appends only the rows that pass the filter. only_selected keeps the rows with the selected
// number; otherwise the selected number joins filter_ and the rows with a listed number are left
// out. It relies on an earlier SelectRow: without a keyword no row is kept.
int MessageList::LoadFilteredMessages(const std::string& path, bool only_selected) {
  const bool selected = !keyword_.empty();
  bool full = false;
  if (selected && !only_selected) {
    // A number is added once, so hiding the same message again uses up no second place in the
    // filter.
    bool present = false;
    for (int n : filter_) present = present || n == selected_number_;
    if (!present) {
      // When the filter is full the number is not added and its rows stay visible. The user is
      // told after the load is done.
      if (filter_.size() < kFilterSize) filter_.push_back(selected_number_);
      else full = true;
    }
  }
  bool ok = Read(path, [&](MessageRecord&& r) {
    if (!selected) return;
    // Drops the leading character and reads the rest: "E0101" gives 101, the same number SelectRow
    // finds for that code.
    int n = r.code.empty() ? 0 : number_of(r.code.substr(1));
    if (only_selected) {
      if (n != selected_number_) return;
    } else {
      // The return leaves only the callback, so this row is dropped and reading goes on.
      for (int f : filter_)
        if (f == n) return;
    }
    rows_.push_back(std::move(r));
  });
  if (ok) file_ = path;
  Changed();
  if (full) app_.ui().MessageBox(65357, app_.String(65357), BoxIcon::information, BoxButtons::ok);
  return ok ? 1 : 0;
}

// The text ends in a line feed, as in the saved file. An index out of range gives an empty string.
std::string MessageList::FormatMessageRow(int index) const {
  if (index < 0 || index >= count()) return {};
  return FormatMessageLine(rows_[static_cast<size_t>(index)]);
}

int MessageList::SaveMessages(const std::string& path) const {
  // Written beside the target and renamed over it: a failed write leaves
  // the old file whole (and no part of the new one).
  std::string text;
  for (const MessageRecord& r : rows_) text += FormatMessageLine(r);
  if (!kzsys::write_file_atomic(native(path), text)) {
    app_.ui().MessageBox(65165, app_.String(65165), BoxIcon::none, BoxButtons::ok);
    return 0;
  }
  return 1;
}

// Leaves keyword_ and selected_number_ alone. ShowOnlySelected and HideSelected depend on this,
// since they clear the rows first and then filter by the selection.
void MessageList::ClearMessages(bool keep_filter) {
  rows_.clear();
  file_.clear();
  if (!keep_filter) filter_.clear();
  view_ = MessageView::none;
  Changed();
}

void MessageList::ShowAll(const std::string& saved) {
  ClearMessages();
  AppendMessages(saved);
  // Set after the load because ClearMessages resets view_ to none.
  view_ = MessageView::all;
}

void MessageList::ShowOnlySelected(const std::string& saved) {
  ClearMessages(true);
  LoadFilteredMessages(saved, true);
  view_ = MessageView::only;
}

// The filter is kept, so hidden numbers add up: hiding 101 and then 205 leaves both out. ShowAll
// empties it again.
void MessageList::HideSelected(const std::string& saved) {
  ClearMessages(true);
  LoadFilteredMessages(saved, false);
  view_ = MessageView::hide;
}

void MessageList::SelectRow(int row) {
  // Reset before the checks, so a bad row or an empty code ends with no selection instead of the
  // former one.
  selected_number_ = 0;
  keyword_.clear();
  if (row < 0 || row >= count()) return;
  const std::string& code = rows_[static_cast<size_t>(row)].code;
  if (code.empty()) return;
  // The keyword is the code with "B" in its sixth place, at most six
  // characters; the number is the value of its last four.
  keyword_ = code.substr(0, std::min<size_t>(code.size(), 5)) + "B";
  // For "E0101" the last four characters are "0101", so the number is 101.
  std::string last4 = code.size() > 4 ? code.substr(code.size() - 4) : code;
  // Blanks around the digits are cut off; four blanks give 0.
  size_t b = last4.find_first_not_of(' '), e = last4.find_last_not_of(' ');
  selected_number_ = b == std::string::npos ? 0 : number_of(last4.substr(b, e - b + 1));
}

// Jumping also selects the row, so a later filtered view works on this message.
void MessageList::JumpToRow(int row) {
  SelectRow(row);
  if (row < 0 || row >= count()) return;
  const MessageRecord& r = rows_[static_cast<size_t>(row)];
  JumpToSource(app_, r.folder + "\\" + r.name, number_of(r.line), true);
}

// --- the log -----------------------------------------------------------------------

void LogModel::AppendLine(int string_id, const std::string& text) {
  // At the limit the whole log is emptied after the message, and the new line is not stored
  // either.
  if (lines_.size() >= max_lines) {
    app_.ui().MessageBox(65351, app_.String(65351), BoxIcon::none, BoxButtons::ok);
    lines_.clear();
    ids_.clear();
    selected_ = -1;
    Changed();
    return;
  }
  lines_.push_back(text);
  // ids_ runs parallel to lines_, so each insert or erase must touch both.
  ids_.push_back(string_id);
  selected_ = static_cast<int>(lines_.size()) - 1;
  // The line must be stored by now, as UpdateLogExtent ignores an index beyond the list.
  UpdateLogExtent(selected_);
  Changed();
}

void LogModel::ClearLog() {
  lines_.clear();
  ids_.clear();
  selected_ = -1;
  Changed();
}

// Empty text clears the title and adds no line. Text made only of blanks is trimmed to nothing but
// still adds an empty line.
void LogModel::AppendFindResultLine(const std::string& text_in) {
  if (text_in.empty()) {
    title.clear();
    Changed();
    return;
  }
  std::string text = text_in;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.pop_back();
  int count = static_cast<int>(lines_.size());
  if (count >= kFindLimit) {
    // The oldest third goes (one erase: the list box deletes them one by one).
    size_t n = static_cast<size_t>(count / 3);
    // Making room here keeps the recent results. With 900 lines the first 300 would go, from both
    // vectors alike.
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(n));
    ids_.erase(ids_.begin(), ids_.begin() + static_cast<std::ptrdiff_t>(n));
  }
  AppendLine(0, text);
}

// The extent is how far a line reaches past the client area: 60 characters of width 8 in a client
// width of 400 give 80. A line that fits gives zero or less.
void LogModel::UpdateLogExtent(int index) {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  int e = static_cast<int>(lines_[static_cast<size_t>(index)].size()) * char_width_ - client_width_;
  if (e > widest_) extent_ = e;
  widest_ = std::max(widest_, e);
}

// Measures all lines anew, so unlike UpdateLogExtent it can also shrink the extent. It is 0 when
// every line fits.
void LogModel::RecalcLogExtent() {
  int extent = 0;
  for (const std::string& l : lines_) {
    int e = static_cast<int>(l.size()) * char_width_;
    if (e > client_width_ && e - client_width_ > extent) extent = e - client_width_;
  }
  extent_ = extent;
  Changed();
}

void LogModel::JumpFromLine(int index) {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  SourceJump j = ParseLogJump(lines_[static_cast<size_t>(index)]);
  // A line that is no jump is ignored silently; one that looks like a jump but yields no path gets
  // a message.
  if (!j.found) return;
  if (j.path.empty()) {
    app_.ui().MessageBox(65164, app_.String(65164), BoxIcon::exclamation, BoxButtons::ok);
    return;
  }
  JumpToSource(app_, j.path, j.line, j.set_error);
}

// --- jumps -------------------------------------------------------------------------

namespace {

// The first ":" followed by a blank (or the end) from at on.
size_t colon_blank(const std::string& l, size_t at) {
  // The blank matters: the colon in "C:\dir" is followed by a backslash and is passed over, while
  // the one in "(12) : text" matches.
  for (size_t i = at; i < l.size(); ++i)
    if (l[i] == ':' && (i + 1 == l.size() || l[i + 1] == ' ')) return i;
  return l.size();
}

}  // namespace

// found says that the line has the shape of a jump; path can still be empty when the details don't
// parse.
SourceJump ParseLogJump(const std::string& l) {
  SourceJump j;
  // Forms 1 and 2 with a drive letter, or with a rooted path.
  if (l.size() >= 6 && l[0] == '*' && (l[5] == ':' || l[4] == '\\')) {
    // *** C:\dir\file.c(12) ...: text
    j.found = true;
    j.set_error = true;
    size_t end = colon_blank(l, 4);
    size_t open = l.rfind('(', end == 0 ? 0 : end - 1);
    if (open == std::string::npos || open < 4) return j;
    j.path = l.substr(4, open - 4);
    j.line = number_of(l.substr(open + 1));
    return j;
  }
  if (l.size() >= 7 && l[0] == '*' && (l[6] == ':' || (l[4] == '"' && l[5] == '\\'))) {
    // ***  "C:\dir\file.c"(12) ...
    j.found = true;
    j.set_error = true;
    std::string t = l;
    // Turning places 3 and 4 into stars lets one search skip everything before the path, which
    // then runs to the closing quote.
    t[3] = t[4] = '*';
    size_t b = t.find_first_not_of("*\"");
    if (b == std::string::npos) return j;
    size_t e = t.find_first_of("*\"", b);
    j.path = t.substr(b, e == std::string::npos ? std::string::npos : e - b);
    // Skips the quote and the bracket after the path, so number_of starts at the first digit of
    // "12)".
    size_t open = e == std::string::npos ? e : t.find_first_not_of("*\"()", e);
    if (open != std::string::npos) j.line = number_of(t.substr(open));
    return j;
  }
  // A line that starts with an absolute path, with a drive or rooted.
  bool drive = l.size() >= 3 && l[1] == ':' && l[2] == '\\';
  bool rooted = !l.empty() && l[0] == '\\';
  if (drive || rooted) {
    j.found = true;
    // The search starts behind the drive colon, or at 0 for a rooted path. set_error is not set
    // for this form.
    size_t end = colon_blank(l, drive ? 2 : 0);
    size_t open = end == 0 ? std::string::npos : l.rfind('(', end - 1);
    if (open != std::string::npos) {
      j.path = l.substr(0, open);
      j.line = number_of(l.substr(open + 1));
    } else {
      j.path = l;
      j.line = 0;
    }
  }
  return j;
}

// The file must exist whichever editor is used. A selected external editor takes precedence, and
// set_error then has no effect because only OpenSourceAt receives it.
void JumpToSource(CheckerApp& app, const std::string& path, int line, bool set_error) {
  if (!file_exists(path)) {
    app.ui().MessageBox(65164, app.String(65164), BoxIcon::exclamation, BoxButtons::ok);
    return;
  }
  if (const kzexted::ExtEditorEntry* e = app.ext_editors.Selected()) {
    ExternalEditor ed{e->Path, e->Dir, e->CommandLine};
    app.ui().StartEditor(ExternalEditorCommand(ed, path, true, line, app.prj_open ? app.prj_path : ""), e->Dir);
    return;
  }
  app.ui().OpenSourceAt(path, line, set_error);
}

}  // namespace kzchk
