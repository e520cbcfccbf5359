// The IDE's environment entries and macro expansion for imported projects.
#include "kzanalyser/ide_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "kzanalyser/paths.h"
#include "kzsettings/ini.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"

namespace kzanalyser {

namespace {

using kzsettings::Root;
using kzsettings::Status;
using kzsettings::Value;
using kzsettings::ValueType;

// Text that cannot be converted is passed on unchanged rather than lost.
std::string cp932(const std::string& utf8) {
  std::string out;
  return kzsys::utf8_to_sjis(utf8, out) ? out : utf8;
}

bool folder_exists(const std::string& win) {
  std::string n = kzsys::to_native(win);
  struct stat sb;
  return !n.empty() && ::stat(n.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// "X:\..." and, since a folder without a drive is rooted here, "\...".
bool absolute(const std::string& p) { return (p.size() >= 3 && p[1] == ':' && p[2] == '\\') || (!p.empty() && p[0] == '\\'); }

// The text after the third blank; empty with fewer blanks.
std::string after_third_blank(const std::string& v) {
  // Each round moves one past the next blank, so a b c d e gives d e: blanks in the remainder, as
  // in a path, are kept.
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    at = v.find(' ', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  return v.substr(at);
}

}  // namespace

void RemoveTrailingBackslash(std::string& path) {
  if (HasTrailingBackslash(path)) path.pop_back();
}

// Blanks at the end are ignored when looking for the backslash and dropped if one is found before
// them; otherwise they stay and the backslash follows them. An empty path stays empty, as a lone
// backslash would mean the root.
void AddTrailingBackslash(std::string& path) {
  if (path.empty()) return;
  std::string trimmed = path;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (HasTrailingBackslash(trimmed)) path = trimmed;
  else if (!HasTrailingBackslash(path)) path += '\\';
}

// parts is a sum of 1 drive, 2 folder with its last backslash, 4 name and 8 extension with its
// dot. For C:\src\a.b.c, 3 gives C:\src\, 4 gives a.b and 8 gives .c.
std::string GetPathParts(const std::string& path, int parts) {
  size_t drive_end = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
  size_t last_bs = std::string::npos;
  // Moves by whole characters, since the second byte of a double-byte character in code page 932
  // can equal a backslash.
  for (size_t i = drive_end; i < path.size(); i = NextCharPos(path, i))
    if (path[i] == '\\') last_bs = i;
  size_t name_start = last_bs == std::string::npos ? drive_end : last_bs + 1;
  size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder, as in C:\a.b\c, and is no extension.
  if (dot == std::string::npos || dot < name_start) dot = path.size();
  std::string out;
  if (parts & 1) out += path.substr(0, drive_end);
  if (parts & 2) out += path.substr(drive_end, name_start - drive_end);
  if (parts & 4) out += path.substr(name_start, dot - name_start);
  if (parts & 8) out += path.substr(dot);
  return out;
}

std::string MakeRelativePathIde(const std::string& target, const std::string& base_in) {
  if (target.empty() || base_in.empty()) return target;
  std::string base = base_in;
  AddTrailingBackslash(base);
  size_t need = base[0] == '\\' ? 4 : 1;
  size_t i = 0, common = 0, t_rest = 0, b_rest = 0;
  while (i < target.size() && i < base.size()) {
    size_t n = NextCharPos(base, i);
    if (NextCharPos(target, i) != n) break;
    // Single bytes compare without regard to ASCII case, double-byte characters byte for byte.
    bool same = n - i == 2 ? (target[i] == base[i] && target[i + 1] == base[i + 1]) : FoldAscii(target[i]) == FoldAscii(base[i]);
    if (!same) break;
    // The cut points advance only behind a backslash, so abc and abd are not split after their
    // common ab.
    if (n - i == 1 && base[i] == '\\') {
      ++common;
      t_rest = b_rest = n;
    }
    i = n;
  }
  if (common < need) return target;
  std::string out;
  for (size_t j = b_rest; j < base.size(); j = NextCharPos(base, j))
    if (base[j] == '\\') out += "..\\";
  return out + target.substr(t_rest);
}

// Keep this list in step with ApplyPathModifier, which turns a modifier it does not know into
// empty text. ExpandIdeMacros uses the test to leave such a macro standing instead, when the
// context asks for that.
bool KnownPathModifier(const std::string& m) {
  for (const char* k : {"", "PATH", "SHORTPATH", "NAME", "SHORTNAME", "EXT", "FULLNAME", "SHORTFULLNAME", "RELPATH"})
    if (m == k) return true;
  return false;
}

std::string ApplyPathModifier(const std::string& path, const std::string& base, const std::string& modifier) {
  // Linux has no short names: the short forms are the long ones.
  auto folder = [&] {
    std::string f = GetPathParts(path, 3);
    RemoveTrailingBackslash(f);
    return f;
  };
  if (modifier.empty() || modifier == "FULLNAME" || modifier == "SHORTFULLNAME") return path;
  if (modifier == "PATH" || modifier == "SHORTPATH") return folder();
  if (modifier == "NAME" || modifier == "SHORTNAME") return GetPathParts(path, 4);
  if (modifier == "EXT") return GetPathParts(path, 8);
  if (modifier == "RELPATH") {
    // Relates the folder of path, not the file itself, to base; base matters to this modifier
    // alone. Equal folders leave nothing, which becomes a single dot.
    std::string r = MakeRelativePathIde(GetPathParts(path, 3), base);
    RemoveTrailingBackslash(r);
    return r.empty() ? "." : r;
  }
  return {};
}

IdeEnvironment::IdeEnvironment(kzsettings::Registry& registry, IdeContext context)
    : registry_(registry), ctx_(std::move(context)) {
  // GetEnvironmentValue calls this without a test, so it must be set here.
  if (!ctx_.getenv) ctx_.getenv = [](const char* n) -> const char* { return std::getenv(n); };
}

// The context's own reader takes precedence. Otherwise the project file is opened anew on each
// call, so nothing is cached between lookups.
std::string IdeEnvironment::project_value(const std::string& section, const std::string& key) const {
  if (ctx_.project_value) return ctx_.project_value(section, key);
  kzsettings::IniFile ini(kzsys::to_native(ctx_.project_file));
  return ini.read_string(section, key, "");
}

std::string IdeEnvironment::Series() const { return project_value("CPUTYPE", "CpuSerise"); }

// Tries version 60, then 50; a value that is missing or shorter than four bytes moves on to the
// next. 0 is also the answer when neither has one, so a stored 0 cannot be told from none.
int32_t IdeEnvironment::ReadIdeRegistryDword(const std::string& subkey, const std::string& name) const {
  std::string series = Series();
  for (const char* version : {"60", "50"}) {
    Value v;
    std::string key = std::string("Software\\Korvane\\Veltrix\\") + version + "\\Veltrix" + series + "\\" + subkey;
    // Four bytes whatever the value's type.
    if (registry_.get(Root::current_user, key, name, v) == Status::ok) {
      if (v.type == ValueType::dword) return static_cast<int32_t>(v.number);
      if (v.data.size() >= 4) {
        uint32_t n = 0;
        // Builds the number from the highest byte down, the first byte being the lowest: bytes 2,
        // 1, 0, 0 give 258.
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
        return static_cast<int32_t>(n);
      }
    }
  }
  return 0;
}

// A value in version 60 that is no text lets version 50 answer; an empty text in 60 is still
// taken.
std::string IdeEnvironment::ReadIdeRegistryString(const std::string& subkey, const std::string& name) const {
  std::string series = Series();
  for (const char* version : {"60", "50"}) {
    Value v;
    std::string key = std::string("Software\\Korvane\\Veltrix\\") + version + "\\Veltrix" + series + "\\" + subkey;
    if (registry_.get(Root::current_user, key, name, v) == Status::ok &&
        (v.type == ValueType::sz || v.type == ValueType::expand_sz))
      return cp932(v.data);
  }
  return {};
}

// Returns the smaller of the stored count and the highest entry number plus one. A count of 10
// with Environment-0 and Environment-3 gives 4; the gaps at 1 and 2 are walked and read as empty
// entries.
uint32_t IdeEnvironment::GetIdeEnvironmentCount() const {
  const auto count = static_cast<uint32_t>(ReadIdeRegistryDword("Manager\\Environment", "Count"));
  // A count read from a value of another type (four bytes of a text) can
  // be anything: no entry past the last one there is counted, so the
  // callers' walks over the entries stay short.
  uint32_t present = 0;
  const std::string series = Series();
  for (const char* version : {"60", "50"}) {
    std::vector<std::string> keys;
    const std::string key = std::string("Software\\Korvane\\Veltrix\\") + version + "\\Veltrix" + series +
                            "\\Manager\\Environment";
    if (registry_.subkeys(Root::current_user, key, keys) != Status::ok) continue;
    for (const std::string& k : keys) {
      // The prefix has 12 characters, so a length up to 21 allows one to nine digits, which stoull
      // can always convert once the next test has ruled out other characters.
      if (k.rfind("Environment-", 0) != 0 || k.size() == 12 || k.size() > 21) continue;
      if (k.find_first_not_of("0123456789", 12) != std::string::npos) continue;
      present = std::max<uint32_t>(present, static_cast<uint32_t>(std::min<uint64_t>(std::stoull(k.substr(12)) + 1, UINT32_MAX)));
    }
  }
  return std::min(count, present);
}

void IdeEnvironment::GetIdeEnvironmentEntry(uint32_t n, std::string& name, std::string& value) const {
  std::string key = "Manager\\Environment\\Environment-" + std::to_string(n);
  name = ReadIdeRegistryString(key, "Name");
  value = ReadIdeRegistryString(key, "Value");
  ExpandEnvironmentValue(value);
}

// Handles the first ${KVTOOL} from the IDE's settings, then replaces the remaining ${NAME} parts
// from the environment. An opening without a closing brace ends the work and stays in the text.
void IdeEnvironment::ExpandEnvironmentValue(std::string& text) const {
  size_t at = text.find("${KVTOOL}");
  if (at != std::string::npos) {
    std::string tool;
    if (ctx_.kvtool) {
      tool = ctx_.kvtool();
    } else {
      for (const char* version : {"60", "50"}) {
        Value v;
        // A registered folder counts only if it exists, so a stale version 60 entry gives way to
        // 50 and then to the tool root.
        if (registry_.get(Root::current_user, std::string("Software\\Korvane\\Veltrix\\") + version, "KVTOOL", v) ==
                Status::ok &&
            v.type == ValueType::sz && folder_exists(cp932(v.data))) {
          tool = cp932(v.data);
          break;
        }
      }
      if (tool.empty()) tool = ctx_.tool_root;
    }
    RemoveTrailingBackslash(tool);
    text.replace(at, 9, tool);
  }
  size_t from = 0;
  while ((at = text.find("${", from)) != std::string::npos) {
    size_t close = text.find('}', at + 2);
    if (close == std::string::npos) break;
    std::string name = text.substr(at + 2, close - at - 2);
    std::string value = GetEnvironmentValue(name);
    text.replace(at, close + 1 - at, value);
    // Continues behind the inserted value: a ${...} inside it is not expanded, so a variable that
    // names itself cannot loop.
    from = at + value.size();
  }
}

// A variable set to empty text counts as unset. KVLANG, in any letter case, then falls back to the
// language of the user interface; other names give empty text.
std::string IdeEnvironment::GetEnvironmentValue(const std::string& name) const {
  const char* v = ctx_.getenv(name.c_str());
  if (v && *v) return v;
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (folded == "KVLANG") return ctx_.japanese_ui ? "SJIS" : "ASCII";
  return {};
}

std::string IdeEnvironment::DataFilePath() const {
  const std::string& p = ctx_.project_file;
  size_t name_at = GetPathParts(p, 3).size();
  // For C:\p\a.b.prj the last dot gives C:\p\a.b.dat, the first dot of the name C:\p\a.dat.
  // Starting at name_at, or testing against it below, keeps dots in folder names out.
  size_t dot = ctx_.data_file_at_last_dot ? p.rfind('.') : p.find('.', name_at);
  if (dot == std::string::npos || dot < name_at) return ctx_.data_file_at_last_dot ? std::string() : p + ".dat";
  return p.substr(0, dot) + ".dat";
}

// The path is what follows the third blank of F1 in the configuration's member section; a relative
// one is placed under the project's folder.
std::string IdeEnvironment::load_module() const {
  std::string f = after_third_blank(project_value("MEMBER-" + ctx_.configuration, "F1"));
  if (f.empty()) return {};
  if (!absolute(f)) f = GetPathParts(ctx_.project_file, 3) + f;
  return f;
}

// Kind 1 is the load module's folder, 2 to 5 are the configuration's OBJ, LST, OPT and CONFIG
// folders, 6 is the project's folder. Kinds 1 and 6 end in a backslash when taken from a path with
// folders; the others are as written in the project, so callers trim the end themselves.
std::string IdeEnvironment::GetDirInfoPath(int kind) const {
  std::string prj_folder = GetPathParts(ctx_.project_file, 3);
  if (kind == 6) return prj_folder;
  if (kind == 1) {
    std::string lm = load_module();
    return GetPathParts(lm, 3);
  }
  static const char* const keys[] = {"OBJ", "LST", "OPT", "CONFIG"};
  if (kind < 2 || kind > 5) return {};
  std::string v = project_value("DirInfo-" + ctx_.configuration, keys[kind - 2]);
  if (v.empty()) return {};
  if (!absolute(v)) {
    std::string f = prj_folder;
    RemoveTrailingBackslash(f);
    v = f + "\\" + v;
  }
  return v;
}

// Goes through the text once from left to right. Inserted values go straight to out and are not
// searched for macros again.
std::string IdeEnvironment::ExpandIdeMacros(const std::string& text, const std::string& file) const {
  std::string out;
  std::string prj_folder = GetDirInfoPath(6);
  size_t pos = 0;
  while (true) {
    size_t open = text.find("%(", pos);
    size_t close = open == std::string::npos ? std::string::npos : text.find(')', open + 2);
    if (close == std::string::npos) {
      out += text.substr(pos);
      return out;
    }
    out += text.substr(pos, open - pos);
    std::string body = text.substr(open + 2, close - open - 2), name = body, mod;
    size_t br = body.find('[');
    // FILE[NAME] splits into name FILE and modifier NAME. Without the closing bracket the whole
    // body stays the name and will match no macro.
    if (br != std::string::npos && body.back() == ']') {
      name = body.substr(0, br);
      mod = body.substr(br + 1, body.size() - br - 2);
    }
    bool known = true;
    std::string value;
    auto dir = [&](int kind) {
      std::string d = GetDirInfoPath(kind);
      RemoveTrailingBackslash(d);
      return d;
    };
    if (name == "TEMPFILE") {
      // The folder is the configuration's OPT folder, else the IDE's TMP entry, else the current
      // folder. Each TEMPFILE in the text creates a new file.
      std::string folder = GetDirInfoPath(4);
      if (folder.empty()) {
        for (uint32_t i = 0, n = GetIdeEnvironmentCount(); i < n; ++i) {
          std::string en, ev;
          GetIdeEnvironmentEntry(i, en, ev);
          if (en == "TMP") {
            folder = ev;
            break;
          }
        }
      }
      // No folder: the process's current one, named in full.
      std::string native_dir = kzsys::to_native(folder);
      if (folder.empty()) {
        char cwd[4096];
        native_dir = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
      }
      std::string tmpl = native_dir + "/_zuXXXXXX";
      std::vector<char> buf(tmpl.begin(), tmpl.end());
      buf.push_back('\0');
      // mkstemp writes the final name into the buffer, hence the writable, zero-terminated copy,
      // and creates the file, which reserves the name. On failure the macro expands to nothing.
      int fd = native_dir.empty() ? -1 : ::mkstemp(buf.data());
      if (fd >= 0) {
        ::close(fd);  // the file stays: its user writes it
        value = "\"" + kzsys::from_native(buf.data()) + "\"";
      }
    } else if (ctx_.keep_unknown_modifier && mod != "FOLDER" && !KnownPathModifier(mod) &&
               (name == "FILE" || name == "WSPFILE" || name == "PRJFILE" || name == "LOADMODULEFILE" ||
                name == "OPTDATAFILE")) {
      value = text.substr(open, close + 1 - open);
    } else if (name == "FILE") {
      value = mod == "FOLDER" ? "" : ApplyPathModifier(file, prj_folder, mod);
    } else if (name == "WSPFILE") {
      value = ApplyPathModifier("", prj_folder, mod);
    } else if (name == "PRJFILE") {
      // The empty base makes RELPATH yield the full folder, since the project file has nothing to
      // be relative to.
      value = ApplyPathModifier(ctx_.project_file, "", mod);
    } else if (name == "LOADMODULEFILE") {
      value = ApplyPathModifier(load_module(), prj_folder, mod);
    } else if (name == "OPTDATAFILE") {
      value = ApplyPathModifier(DataFilePath(), prj_folder, mod);
    } else if (name == "ABSPATH" || name == "OBJPATH" || name == "LSTPATH" || name == "OPTPATH" ||
               name == "CONFIGPATH" || name == "PRJPATH") {
      static const char* const names[] = {"ABSPATH", "OBJPATH", "LSTPATH", "OPTPATH", "CONFIGPATH", "PRJPATH"};
      // The order of names is tied to the kinds of GetDirInfoPath: LSTPATH at index 2 asks for
      // kind 3, the LST folder.
      for (int k = 0; k < 6; ++k)
        if (name == names[k]) value = dir(k + 1);
    } else if (name == "ENV" && br != std::string::npos) {
      for (uint32_t i = 0, n = GetIdeEnvironmentCount(); i < n; ++i) {
        std::string en, ev;
        GetIdeEnvironmentEntry(i, en, ev);
        // Names must match exactly and the first match wins; with no match the macro is replaced
        // by nothing.
        if (en == mod) {
          value = ev;
          break;
        }
      }
    } else if (name == "PRJCONFIG") {
      value = ctx_.configuration;
    } else {
      known = false;
    }
    if (known) {
      out += value;
      pos = close + 1;
      continue;
    }
    // An unknown macro may enclose a known one, because the body ends at the first closing
    // bracket. In %(A%(PRJCONFIG)) the text %(A is copied, the search resumes at the inner macro,
    // and the last bracket follows as plain text.
    size_t inner = body.find("%(");
    if (inner != std::string::npos) {
      out += text.substr(open, 2 + inner);
      pos = open + 2 + inner;
    } else {
      out += text.substr(open, close + 1 - open);
      pos = close + 1;
    }
  }
}

}  // namespace kzanalyser
