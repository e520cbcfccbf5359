// Writing and reading the tool option data file.
#include "kzprj/datfile.h"

#include <sys/stat.h>

#include <algorithm>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "kzopt/paths.h"
#include "kzopt/toolopt.h"
#include "kzprj/message.h"
#include "kzprj/prjfile.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/save.h"

namespace kzprj {
namespace {

const char kBackupId[] = "YIMDAT";
const char kSeries[] = "$CPUSERIES-";
const char kSeriesEnd[] = "$CPUSERIESEND";

// Earlier writers opened this module's block with the family name instead
// of the series the project file holds; such a block is read and replaced as
// this module's own when the file has none under the series.
const char kEarlierSeries[] = "KZ";

const std::string& series_text() { return ProjectCpuSeries(); }

bool starts(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// A content line that would read as a structural one gets one more "$".
void append_content(std::string& out, const std::string& text) {
  if (text.empty()) return;
  size_t b = 0;
  while (b < text.size()) {
    size_t e = text.find('\n', b);
    const bool last = e == std::string::npos;
    if (last) e = text.size();
    std::string line = text.substr(b, e - b);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '$') out += '$';
    out += line;
    out += "\r\n";
    b = e + 1;
  }
}

// The position of a whole line equal to line in text at or after from.
size_t find_line(const std::string& text, const std::string& line, size_t from) {
  for (size_t p = text.find(line, from); p != std::string::npos; p = text.find(line, p + 1)) {
    const bool at_start = p == 0 || text[p - 1] == '\n';
    const size_t e = p + line.size();
    const bool at_end = e == text.size() || text[e] == '\r' || text[e] == '\n';
    if (at_start && at_end) return p;
  }
  return std::string::npos;
}

size_t after_line(const std::string& text, size_t p) {
  const size_t e = text.find('\n', p);
  return e == std::string::npos ? text.size() : e + 1;
}

std::string trimmed_block(const std::string& t) {
  const size_t b = t.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = t.find_last_not_of(" \t\r\n");
  return t.substr(b, e - b + 1) + "\r\n";
}

std::string config_macros(const std::string& text, CPrjConfig* c) {
  std::string out = text;
  std::string dir = c->GetConfigDirPath(1);
  kzopt::DropTrailingBackslash(dir);
  const struct {
    const char* macro;
    std::string value;
  } kMacros[] = {{"%(CONFIGPATH)", dir}, {"%(PRJCONFIG)", c->GetConfigName(1)}};
  for (const auto& m : kMacros)
    for (size_t p = 0; (p = out.find(m.macro, p)) != std::string::npos; p += m.value.size())
      out.replace(p, std::strlen(m.macro), m.value);
  return out;
}

void append_entry(std::string& out, CPrjProject* project, CPrjConfig* c, const CPrjToolOptionData* r, bool series) {
  out += '$';
  if (r->member) out += (series ? r->member->GetItemPathText() : r->member->GetItemFullPath()) + ",";
  out += std::to_string(r->tool) + "\r\n";
  append_content(out, series ? r->optionText : config_macros(r->optionText, c));
  out += "$other\r\n";
  append_content(out, series ? r->extraText : config_macros(r->extraText, c));
  out += "$time\r\n";
  char t[32];
  std::snprintf(t, sizeof t, "%" PRId64, r->updateTime);
  out += t;
  out += "\r\n$end\r\n";
  (void)project;
}

bool read_file(const std::string& win_path, std::string& text, int& err) {
  std::string native;
  if (kzsys::to_native(win_path, native) != kzsys::NativeStatus::ok) {
    err = ENOENT;
    return false;
  }
  std::ifstream f(kzsys::match_name_case(native), std::ios::binary);
  if (!f) {
    err = errno ? errno : ENOENT;
    return false;
  }
  struct stat st;
  if (::stat(kzsys::match_name_case(native).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    err = EISDIR;
    return false;
  }
  std::stringstream s;
  s << f.rdbuf();
  text = s.str();
  return true;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t b = 0;
  while (b < text.size()) {
    size_t e = text.find('\n', b);
    if (e == std::string::npos) e = text.size();
    std::string l = text.substr(b, e - b);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(std::move(l));
    b = e + 1;
  }
  return out;
}

bool escaped(const std::string& l) { return l.size() >= 2 && l[0] == '$' && l[1] == '$'; }
std::string unescape(const std::string& l) { return escaped(l) ? l.substr(1) : l; }
bool structural(const std::string& l) { return !l.empty() && l[0] == '$' && !escaped(l); }

bool parse_time(const std::string& t, int64_t& out) {
  if (t.empty()) return false;
  char* end;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (end == t.c_str() || *end || errno) return false;
  out = v;
  return true;
}

// One entry's body from lines[i] up to "$end" (i moves past it).
struct Body {
  std::string option, second, time;
};
Body read_body(const std::vector<std::string>& lines, size_t& i) {
  Body b;
  bool in_second = false;
  int second_lines = 0;
  auto second_line = [&](const std::string& l) {
    if (second_lines++) b.second += "\r\n";
    b.second += l;
  };
  bool seen_time = false;
  while (i < lines.size()) {
    const std::string& l = lines[i++];
    if (l == "$end") break;
    if (l == "$other" || l == "$") {
      if (!in_second) in_second = true;
      else second_line(l);
      continue;
    }
    if (l == "$time") {
      if (seen_time) {
        second_line("$time");
        if (!b.time.empty()) second_line(b.time);
        b.time.clear();
      }
      seen_time = true;
      if (i >= lines.size()) break;
      const std::string& next = lines[i++];
      if (next == "$end") break;
      b.time = next;
      continue;
    }
    if (in_second) second_line(unescape(l));
    else b.option += unescape(l) + "\r\n";
  }
  return b;
}

// The scope of a file: series form (lines out of scope until this series'
// block) or flat (everything in scope).
bool is_flat(const std::vector<std::string>& lines) {
  for (const auto& l : lines)
    if (structural(l)) return !starts(l, kSeries);
  return false;
}

// The series line that opens this module's block in the file's lines: the
// series', else the earlier writers' one when the file has no other.
std::string own_series_line(const std::vector<std::string>& lines) {
  const std::string own = kSeries + series_text();
  const std::string earlier = kSeries + std::string(kEarlierSeries);
  bool has_earlier = false;
  for (const auto& l : lines) {
    if (l == own) return own;
    has_earlier = has_earlier || l == earlier;
  }
  return has_earlier ? earlier : own;
}

void store_time(CPrjConfig* c, CPrjFileItem* member, int tool, int64_t time) {
  if (CPrjToolOptionData* r = c->FindToolOptionData(member, tool)) r->updateTime = time;
}

}  // namespace

const std::string& ModuleCpuSeries() { return series_text(); }

bool InsideProjectFolder(CPrjProject* project, const std::string& windowsPath) {
  return InsideFolder(project->GetProjectDirText(), windowsPath);
}

namespace {

// True when path names folder followed by plain names none of which is a
// symbolic link (those missing end the test): then both resolve to the same
// folder and the path stays in it, learnt from one lstat for each name
// instead of resolving both paths whole. False: not known this way.
bool PlainlyInside(std::string folder, const std::string& path) {
  if (folder.empty()) return false;
  if (folder.back() != '/') folder += '/';
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  for (size_t i = folder.size(); i <= path.size();) {
    const size_t j = std::min(path.find('/', i), path.size());
    const std::string_view part(path.data() + i, j - i);
    if (part.empty() || part == "." || part == "..") return false;
    i = j + 1;
  }
  for (size_t j = path.find('/', folder.size()); true; j = path.find('/', j + 1)) {
    const std::string at = path.substr(0, j);
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) return false;
    if (j == std::string::npos) return true;
  }
}

}  // namespace

bool InsideFolder(const std::string& folder, const std::string& windowsPath) {
  const std::string folder_native = kzsys::to_native(folder), path_native = kzsys::to_native(windowsPath);
  if (PlainlyInside(folder_native, path_native)) return true;
  auto real = [](const std::string& native) {
    std::error_code ec;
    const std::filesystem::path r = native.empty() ? std::filesystem::path() : std::filesystem::weakly_canonical(native, ec);
    return ec ? std::string() : r.string();
  };
  std::string base = real(folder_native);
  const std::string n = real(path_native);
  if (base.empty() || n.empty()) return false;
  if (base.back() != '/') base += '/';
  return n.compare(0, base.size(), base) == 0;
}

bool LinkLeadsOutOf(const std::string& folder, const std::string& path) {
  const std::string native = path.find('\\') != std::string::npos ? kzsys::to_native(path) : path;
  struct stat st;
  if (native.empty() || ::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  return !InsideFolder(folder, native);
}

int WriteOptionDataFile(CPrjProject* project, const std::string& path, int series_form) {
  if (!project) return 0;
  // The kept file (said at the open) and anything beside it outside the
  // project's folder stay as they are; the options live on in the project.
  if (project->optionDataKept &&
      (kzopt::EqualNoCase(kzsys::from_native(path), project->GetDataFileFullPath()) || !InsideProjectFolder(project, path)))
    return 1;
  // The check and the rename in one turn of the folder's writers.
  const std::string native_path = path.find('\\') != std::string::npos ? kzsys::to_native(path) : path;
  kzsys::FolderTurn turn(native_path);
  // Changed by another program since this one read or wrote it: asked
  // (refused without a person), as the project file's save is; the caller
  // says that the data were not saved (I0215W), once.
  if (!MayOverwrite(path, project->dataStamp)) return 0;
  kzsys::remove_stale_temporaries(native_path);
  BackupHost* backup = GetBackupHost();
  if (backup->CanSaveFile(path) == 0) {
    backup->RemoveBackupFile(kBackupId);
    backup->CreateBackupFile(kBackupId, path);
  }
  const std::string open_line = kSeries + series_text();
  std::string head, tail;
  if (series_form) {
    std::string old;
    int err = 0;
    if (read_file(path, old, err) && !old.empty() && old.find(kSeries) != std::string::npos) {
      size_t o = find_line(old, open_line, 0);
      if (o == std::string::npos) o = find_line(old, kSeries + std::string(kEarlierSeries), 0);
      if (o == std::string::npos) {
        head = old;
      } else {
        head = old.substr(0, o);
        const size_t c = find_line(old, kSeriesEnd, after_line(old, o));
        if (c != std::string::npos) tail = old.substr(after_line(old, c));
      }
      head = trimmed_block(head);
      tail = trimmed_block(tail);
    }
  }
  std::string block;
  if (project->GetConfigCount()) {
    std::vector<CPrjConfig*> configs;
    if (series_form) {
      for (ListPos p = project->GetFirstConfigPosition(); p;)
        if (CPrjConfig* c = CPrjProject::GetNextConfig(p)) configs.push_back(c);
    } else if (project->GetActiveConfig()) {
      configs.push_back(project->GetActiveConfig());
    }
    for (CPrjConfig* c : configs) {
      if (series_form) block += "$Prj-" + c->GetConfigName(0) + "\r\n";
      if (const CPrjToolOptionList* l = c->GetToolOptionList())
        for (auto p = l->list().GetHeadPosition(); p;) {
          const CPrjToolOptionData* r = CPrjToolOptionList::List::GetNext(p);
          if (!r) continue;
          if (!series_form && project->GetConfigurationMode() != 1 && r->member &&
              project->CheckNameConflict(r->member, 0) != 1)
            continue;
          append_entry(block, project, c, r, series_form != 0);
        }
      if (series_form) block += "$Prjend\r\n";
    }
  }
  if (!block.empty() && series_form) block = open_line + "\r\n" + block + kSeriesEnd + "\r\n";
  kzopt::CTolOpt writer;
  int r;
  while ((r = writer.WriteOptionFile(path, head + block + tail)) == kzopt::kIdRetry) {
  }
  if (r != 1) return 0;
  // Inside a set the file is put in place (and stamped) when the set ends.
  HoldFileStamp(path, project->dataStamp);
  backup->RemoveBackupFile(kBackupId);
  return 1;
}

int ReadOptionDataFile(CPrjProject* project, int match_full_paths) {
  if (!project) return 0;
  const std::string path = project->GetDataFileFullPath();
  std::string text;
  int err = 0;
  auto defaults = [&]() {
    for (ListPos p = project->GetFirstConfigPosition(); p;)
      if (CPrjConfig* c = CPrjProject::GetNextConfig(p))
        if (!c->SetDefaultToolOptions()) return 0;
    ManMessageBox(msg::kOptionDataInvalid, "", "\r\"" + project->GetProjectFileName() + "\"", 0, 0);
    return 1;
  };
  project->optionDataKept = 0;
  // The stamp before the read: a change made while it reads counts too.
  HoldFileStamp(path, project->dataStamp);
  if (path.empty() || !read_file(path, text, err)) {
    if (!path.empty() && !InsideProjectFolder(project, path)) {
      project->optionDataKept = 1;
      ManMessageBox(msg::kOptionDataReadOnly, "", MessagePathAfter(msg::kOptionDataReadOnly, path), 0, 0);
    }
    if (path.empty() || err == ENOENT) return defaults();
    // The report's OK goes on with the defaults, as for a missing file.
    if (kzopt::ShowFileError(kzopt::FileCauseOfErrno(err), "", path, false, kMbOkCancel) == kIdOk) return defaults();
    return 0;
  }
  const std::vector<std::string> lines = lines_of(text);
  // A file that holds no option data at all (no line of its form) is some
  // other file: it is never written over; so is one outside the project's
  // folder, which the project file alone named.
  const bool foreign = !text.empty() && std::none_of(lines.begin(), lines.end(), structural);
  if (foreign || !InsideProjectFolder(project, path)) {
    project->optionDataKept = 1;
    ManMessageBox(msg::kOptionDataReadOnly, "", MessagePathAfter(msg::kOptionDataReadOnly, path), 0, 0);
  }
  const bool flat = is_flat(lines);
  const std::string scope_line = own_series_line(lines);
  bool in_scope = flat;
  CPrjConfig* config = flat ? project->GetActiveConfig() : nullptr;
  if (flat && !config) return 0;
  const std::string dir_text = project->GetProjectDirText();
  for (size_t i = 0; i < lines.size();) {
    const std::string& l = lines[i++];
    if (!in_scope) {
      if (l == scope_line) in_scope = true;
      continue;
    }
    if (!structural(l)) continue;
    if (!flat && l == kSeriesEnd) break;
    if (!flat && starts(l, "$Prj-")) {
      config = project->FindConfigByName(l.substr(5));
      continue;
    }
    if (!flat && l == "$Prjend") {
      config = nullptr;
      continue;
    }
    if (!config || l.size() <= 1 || l == "$other" || l == "$time" || l == "$end") continue;
    const std::string h = l.substr(1);
    const size_t comma = h.rfind(',');
    std::string member_path;
    int tool = -1;
    if (comma != std::string::npos) {
      member_path = h.substr(0, comma);
      if (comma + 1 < h.size() && h[comma + 1] >= '0' && h[comma + 1] <= '9') tool = h[comma + 1] - '0';
    } else if (h.size() == 1 && h[0] >= '0' && h[0] <= '9') {
      tool = h[0] - '0';
    }
    if (tool < 0 || tool >= 6) continue;
    const Body b = read_body(lines, i);
    int64_t time = -1;
    if (!parse_time(b.time, time)) time = -1;
    if (comma == std::string::npos) {
      config->SetToolOptionData(nullptr, b.option, tool, b.second, time);
      if (time == -1) store_time(config, nullptr, tool, -1);
      continue;
    }
    // Named as the project file names its members (a copied project's
    // absolute names below its old folder are its own files).
    CPrjFilePath fp(project->PathTextAsRead(member_path), dir_text, 1, project);
    CPrjFileItem* m = project->FindMember(fp.GetFullFilePath(), nullptr, -1, match_full_paths ? 1 : 0, nullptr, -1);
    if (!m) continue;
    const int k = m->GetFileKind();
    if (!IsCKind(k) && k != kKindAsm) continue;
    config->SetToolOptionData(m, b.option, tool, b.second, time);
    if (time == -1) store_time(config, m, tool, -1);
  }
  for (ListPos p = project->GetFirstConfigPosition(); p;) {
    CPrjConfig* c = CPrjProject::GetNextConfig(p);
    if (!c) continue;
    for (int tool = 0; tool <= 5; ++tool) {
      const CPrjToolOptionData* r = c->FindToolOptionData(nullptr, tool);
      if (r && r->updateTime != -1) continue;
      c->SetDefaultToolOption(tool);
      std::string title;
      c->FormatToolOptionTitle(title, tool);
      ManMessageBox(msg::kOptionDataInvalid, "", title, 0, 0);
    }
  }
  return 1;
}

int ReadToolOptionEntry(const std::string& path, int tool, int, std::string& option, std::string& other) {
  option.clear();
  other.clear();
  std::string text;
  int err = 0;
  if (!read_file(path, text, err)) return -1;
  const std::vector<std::string> lines = lines_of(text);
  bool in_scope = is_flat(lines);
  const std::string scope_line = own_series_line(lines);
  for (size_t i = 0; i < lines.size();) {
    const std::string& l = lines[i++];
    if (!in_scope) {
      if (l == scope_line) in_scope = true;
      continue;
    }
    if (!structural(l) || l.size() <= 1 || l == "$other" || l == "$time" || l == "$end" || l == kSeriesEnd ||
        starts(l, "$Prj-"))
      continue;
    const std::string h = l.substr(1);
    if (h.find(',') != std::string::npos) continue;
    char* end;
    const long v = std::strtol(h.c_str(), &end, 10);
    if (*end || v != tool) continue;
    bool in_second = false;
    while (i < lines.size()) {
      const std::string& b = lines[i++];
      if (b == "$time" || b == "$end" || starts(b, "$Prj-") || b == kSeriesEnd) break;
      if (!in_second && (b == "$other" || b == "$")) {
        in_second = true;
        continue;
      }
      if (in_second) other += unescape(b) + " ";
      else option += unescape(b) + "\r\n";
    }
    while (!other.empty() && other.back() == ' ') other.pop_back();
    return 0;
  }
  return -2;
}

}  // namespace kzprj
