#include "kzopt/toolopt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/messages.h"
#include "kzopt/paths.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"

namespace kzopt {

CTolOpt::~CTolOpt() = default;
int CTolOpt::GetToolIndex() const { return -1; }
void CTolOpt::SetAbiRef(const int32_t*) {}
int CTolOpt::SetItem(int, intptr_t, int, int) { return 0; }
int CTolOpt::GetCommandLine(const std::string&, const std::string&, const std::string&, char* buffer,
                            const std::string&, int size) {
  return optutil::put({}, buffer, size);
}
int CTolOpt::BuildCommandLine(const std::string&, const std::string&, const std::string&, std::string&,
                              std::string&) {
  return 0;
}
int CTolOpt::GetDependencyCommandLine(const std::string&, const std::string&, const std::string&,
                                      const std::string&, char* buffer, int size) {
  return optutil::put({}, buffer, size);
}
std::string CTolOpt::GetDependencyOptionText() { return {}; }
int CTolOpt::LoadOptionText(std::string&, std::string&, int, int, const int32_t*) { return 1; }
std::string CTolOpt::GetOptionText(int, int, int) { return {}; }

int CTolOpt::LoadTextOrDefault(std::string& text, std::string& extra_text, std::string& extra, int tool,
                               bool empty_is_default) {
  int result = 1;
  if (empty_is_default && text.empty()) {
    text = KzFamily::GetDefaultOptionText(tool);
    extra_text.clear();
    result = 0;
  }
  if (!ParseOptionText(text)) {
    text = KzFamily::GetDefaultOptionText(tool);
    extra_text.clear();
    ParseOptionText(text);
    result = 0;
  }
  if (!extra_text.empty()) {
    if (!extra.empty()) extra += "\r\n";
    extra += extra_text;
  }
  return result;
}
std::string CTolOpt::BuildDependencyOptionText() { return {}; }
int CTolOpt::ParseOptionText(const std::string&) { return 0; }
int CTolOpt::GetOutputFileTemplate(char* buffer, int size, int, int) { return optutil::put({}, buffer, size); }
int CTolOpt::GetListFileTemplate(char* buffer, int size, int) { return optutil::put({}, buffer, size); }
int CTolOpt::GetTpiFileTemplate(char* buffer, int size) { return optutil::put({}, buffer, size); }
int CTolOpt::GetInfoFileTemplate(char* buffer, int size) { return optutil::put({}, buffer, size); }
int CTolOpt::GetOptionValue(int, std::string&) { return 0; }
namespace {
// A parser per item table and thread, reused: it keeps the table's index and
// the room of its marks between parses. A parse inside a parse of the same
// table gets a parser of its own.
class ReusedParser {
 public:
  explicit ReusedParser(const OptionSwitchEntry* table) {
    thread_local std::vector<std::pair<const OptionSwitchEntry*, std::unique_ptr<Slot>>> slots;
    for (auto& [t, slot] : slots)
      if (t == table) slot_ = slot.get();
    if (!slot_) slot_ = slots.emplace_back(table, std::make_unique<Slot>()).second.get();
    if (slot_->busy) {
      own_ = std::make_unique<OptionParser>();
      slot_ = nullptr;
    } else {
      slot_->busy = true;
    }
  }
  ~ReusedParser() {
    if (slot_) slot_->busy = false;
  }
  OptionParser& get() { return slot_ ? slot_->parser : *own_; }

 private:
  struct Slot {
    OptionParser parser;
    bool busy = false;
  };
  Slot* slot_ = nullptr;
  std::unique_ptr<OptionParser> own_;
};
}  // namespace

int CTolOptStored::ParseOptionText(const std::string& text) {
  ReusedParser reused(table_);
  OptionParser& p = reused.get();
  const int r = optutil::parse_joined(p, table_, count_, text);
  if (r == 1) return 1;
  if (r < 0) return 0;
  TakeItems(p);
  extra = optutil::trim(Leftover(p));
  p.Free();
  return 1;
}

std::string CTolOptStored::Leftover(OptionParser& p) { return p.Compose(); }

int CTolOptStored::GetOptionValue(int id, std::string& text) {
  return optutil::option_value(table_, count_, GetOptionText(0, value_no_inputs_, 0), id, text);
}
void CTolOpt::AddSectionText(const std::string&) {}
void CTolOpt::SetExtraOptions(const std::string&) {}
std::string CTolOpt::GetExtraOptions() const { return {}; }
std::string CTolOpt::GetItemName(int) const { return {}; }
int CTolOpt::GetIncludeCount() const { return -1; }
void CTolOpt::SetIncludeList(const std::vector<std::string>&) {}
void CTolOpt::SetIncludeAt(int, const std::string&) {}
std::string CTolOpt::GetIncludeAt(int) const { return {}; }
void CTolOpt::InsertIncludeAt(int, const std::string&) {}
void CTolOpt::RemoveIncludeAt(int) {}

void CTolOptSource::AppendSymbolLines(std::string& out, const int* flag) const {
  if (flag[3])
    for (const auto& d : defines) optutil::line(out, "D", d);
  if (flag[4])
    for (const auto& u : undefines) optutil::line(out, "U", u);
  if (flag[5])
    for (const auto& i : includes.items()) optutil::qline(out, "I", i);
}

int CTolOpt::WriteOptionFile(const std::string& path, const std::string& text) {
  std::string native;
  int cause = 0;
  if (kzsys::to_native(path, native) != kzsys::NativeStatus::ok) {
    cause = 3;
  } else {
    // A target that exists but may not be written is refused before the
    // rename could replace it, so that Retry and Cancel keep their sense; one
    // that may be written passes its mode on to the new file.
    struct stat st;
    int mode = -1;
    // A file that already holds the text is left as it is, so that its time
    // gives a build no reason to run a tool again.
    std::string held;
    const bool there = ::stat(native.c_str(), &st) == 0;
    if (there && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == text.size() &&
        kzsys::read_file(native, held) && held == text)
      return 1;
    if (there) {
      // No write bit at all is the read-only mark, for every user.
      if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(native.c_str(), W_OK) != 0) cause = 5;
      mode = static_cast<int>(st.st_mode & 07777);
    }
    if (!cause) {
      kzsys::OutputFile out;
      if (!out.open(native, true, mode)) {
        cause = FileCauseOfErrno(errno);
        if (!cause) cause = 1;
      } else {
        // The text goes out in one write, without a stream buffer (whose
        // allocation would ask the system for the file's block size).
        std::setvbuf(out.fp(), nullptr, _IONBF, 0);
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out.fp()) != text.size()) {
          cause = FileCauseOfErrno(errno);
          if (!cause) cause = 1;
          out.discard();
        } else if (!out.commit()) {
          cause = FileCauseOfErrno(errno);
          if (!cause) cause = 1;
        }
      }
    }
  }
  if (!cause) return 1;
  return ShowFileError(cause, "", path, false, kMbRetryCancel);
}

int CTolOpt::WriteOptionFileBelow(const std::string& folder, const std::string& path, const std::string& text) {
  std::string native, base;
  if (kzsys::to_native(path, native) != kzsys::NativeStatus::ok ||
      kzsys::to_native(folder, base) != kzsys::NativeStatus::ok)
    return kWriteByPath;
  kzsys::HeldFolder held;
  struct stat st;
  if (!held.open_beneath(base, native)) return kWriteByPath;
  const int there = held.status(st);
  // A link, or a node that is no file or folder, keeps the rules of the
  // way by path.
  if (there < 0 || (there && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) return kWriteByPath;
  // As by path: a file holding the text stays; one that may not be written
  // is refused before the rename could replace it; its mode passes on.
  if (there && held.holds(st, text)) return 1;
  int cause = 0, mode = -1;
  if (there) {
    if (S_ISDIR(st.st_mode) || !held.writable(st)) cause = 5;
    mode = static_cast<int>(st.st_mode & 07777);
  }
  if (!cause && !held.replace(text, mode, there != 0)) {
    cause = FileCauseOfErrno(errno);
    if (!cause) cause = 1;
  }
  if (!cause) return 1;
  return ShowFileError(cause, "", path, false, kMbRetryCancel);
}

namespace optutil {

std::string text_of(intptr_t value) {
  const char* s = reinterpret_cast<const char*>(value);
  return s ? std::string(s) : std::string();
}

int put(std::string_view text, char* buffer, int size) {
  if (!buffer) return 0;
  if (!text.empty() && static_cast<long>(text.size()) < size) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return 1;
  }
  if (size > 0) buffer[0] = '\0';
  return 0;
}

std::string join_lines(const std::string& text) {
  // The lines that are not empty, one blank between them.
  std::string out;
  out.reserve(text.size());
  bool first = true;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) {
      if (!first) out += ' ';
      out.append(text, start, i - start);
      first = false;
    }
    start = i + 1;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string trim(std::string text) {
  size_t a = 0, e = text.size();
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (a < e && ws(text[a])) ++a;
  while (e > a && ws(text[e - 1])) --e;
  text.erase(e);
  text.erase(0, a);
  return text;
}

std::vector<std::string> split_tabs(std::string_view value) {
  std::vector<std::string> out;
  SplitTokens(value, "\t", out);
  return out;
}

bool take_list(OptionParser& p, int id, std::vector<std::string>& list) {
  list.clear();
  std::string_view v;
  if (!take(p, id, v)) return false;
  SplitTokens(v, "\t", list);
  return true;
}

std::string exe(int tool, int converter_kind) { return KzFamily::GetToolExecutablePath(tool, converter_kind); }

std::string command_start(int tool, int converter_kind, size_t texts) {
  std::string cmd = exe(tool, converter_kind);
  // The templates and switches of a line fit in the 256 added.
  cmd.reserve(cmd.size() + texts + 256);
  return cmd;
}

void append_option_file(std::string& command, const std::string& add_in, const std::string& option_file) {
  command += ' ';
  command += add_in;
  append_quoted(command, " -f ", option_file);
}

namespace {
std::string slashed(const std::string& s) {
  std::string t = s;
  for (char& c : t)
    if (c == '/') c = '\\';
  return t;
}
}  // namespace

bool cif_wanted(const std::string& cpu_file) {
  if (host().manager_mode(kModeNoCifOption) == 0) return true;
  const std::string def = KzFamily::DefaultCpuInfoFile();
  return !EqualNoCase(slashed(cpu_file), slashed(def)) &&
         !EqualNoCase(slashed(kzsys::to_native(cpu_file)), slashed(kzsys::to_native(def)));
}

int parse_joined(OptionParser& p, const OptionSwitchEntry* table, int count, const std::string& text) {
  // A text of one line is parsed in place: joined, it is the same text
  // without its trailing blanks.
  std::string joined;
  std::string_view view;
  if (!std::memchr(text.data(), '\n', text.size()) && !std::memchr(text.data(), '\r', text.size())) {
    view = text;
    while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  } else {
    joined = join_lines(text);
    view = joined;
  }
  if (view.empty()) return 1;
  p.SetTable(table, count);
  const int r = p.Parse(view);
  if (r != 0) {
    if (r == -2) host().message_box(msg::kOutOfMemory, "", "", false, kMbOk);
    p.Free();
    return -1;
  }
  return 0;
}

int option_value(const OptionSwitchEntry* table, int count, const std::string& text, int id, std::string& out) {
  OptionParser p;
  const int r = parse_joined(p, table, count, text);
  if (r != 0) return 0;
  std::string v;
  const int st = p.GetState(id, &v);
  p.Free();
  if (st != 0) return 0;
  out = v;
  return 1;
}

}  // namespace optutil

namespace {
// An include directory without the double quotes around it.
std::string_view unquoted(std::string_view s) {
  return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
}
}  // namespace

void IncludeList::set_list(const std::vector<std::string>& list) {
  items_.clear();
  items_.reserve(list.size());
  for (const std::string& s : list) items_.emplace_back(unquoted(s));
}

void IncludeList::set_tabbed(std::string_view text) {
  items_.clear();
  SplitTokens(text, "\t", items_);
  for (std::string& s : items_)
    if (unquoted(s).size() != s.size()) s.erase(s.size() - 1).erase(0, 1);
}

void IncludeList::set_at(int index, const std::string& text) {
  if (index == -1) {
    for (const auto& x : items_)
      if (EqualNoCase(x, text)) return;
    items_.push_back(text);
    return;
  }
  if (index >= 0) {
    if (index >= count()) items_.resize(static_cast<size_t>(index) + 1);
    items_[static_cast<size_t>(index)] = text;
  }
}

std::string IncludeList::at(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : std::string();
}

void IncludeList::insert_at(int index, const std::string& text) {
  if (index >= 0 && index < count())
    items_.insert(items_.begin() + index, text);
  else
    items_.push_back(text);
}

void IncludeList::remove_at(int index) {
  if (index >= 0 && index < count()) items_.erase(items_.begin() + index);
}

void IncludeList::set_count(int n) {
  items_.clear();
  if (n > 0) items_.resize(static_cast<size_t>(n));
}

}  // namespace kzopt
