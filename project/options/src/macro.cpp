#include "kzopt/macro.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kzopt/host.h"
#include "kzopt/messages.h"
#include "kzopt/paths.h"
#include "kzsys/drives.h"

namespace kzopt {
namespace {

std::string no_trailing_backslash(std::string s) {
  DropTrailingBackslash(s);
  return s;
}

// The short form of a path: there are no 8.3 names here, so an existing
// file or folder keeps its long name and anything else has none.
std::string short_form(const std::string& path) {
  if (path.empty()) return {};
  return CheckFileExists(path, 0) || CheckDirectoryPath(path) == 1 ? path : std::string();
}

// One line of a list's value: prefix, then a member's object or a target
// file in quotes.
void append_windows_line(std::string& out, std::string_view prefix, const MacroContext::Member* m,
                         const std::string* target) {
  out.append(prefix).append("\"");
  if (m) m->append_object(out);
  else out.append(*target);
  out.append("\"\r\n");
}

}  // namespace

MacroContext::~MacroContext() = default;

bool MacroUsage::any() const {
  return TempFile || File || PrjFile || LoadModuleFile || OptDataFile || Env || PrjPath || ObjPath || LstPath ||
         AbsPath || OptPath || ConfigPath || WspFile || PrjConfig;
}

MacroExpander::~MacroExpander() { clear_temp(); }

void MacroExpander::clear_temp() {
  last_temp_.clear();
  release_temps();
}

void MacroExpander::release_temps() {
  if (holds_) return;
  for (const Temp& t : temps_) {
    ::close(t.fd);
    ::unlink(t.native.c_str());
  }
  temps_.clear();
}

MacroExpander::TempHold::TempHold(MacroExpander& e) : e_(e) { ++e_.holds_; }
MacroExpander::TempHold::~TempHold() {
  if (--e_.holds_ == 0) e_.release_temps();
}

void MacroExpander::ApplyPathModifier(const std::string& path, const std::string& base, std::string& out,
                                      const std::string& modifier_text, uint32_t& bits) {
  const std::string_view modifier = modifier_text;
  const std::string shrt = modifier.rfind("SHORT", 0) == 0 ? short_form(path) : std::string();
  if (modifier.empty() || modifier == "FULLNAME") {
    out = path;
    bits |= kModFull;
  } else if (modifier == "PATH") {
    out = no_trailing_backslash(SplitPathParts(path, kPartDrive | kPartDir));
    bits |= kModPath;
  } else if (modifier == "SHORTPATH") {
    out = no_trailing_backslash(SplitPathParts(shrt, kPartDrive | kPartDir));
    bits |= kModShortPath;
  } else if (modifier == "NAME") {
    out = SplitPathParts(path, kPartName);
    bits |= kModName;
  } else if (modifier == "SHORTNAME") {
    out = SplitPathParts(shrt, kPartName);
    bits |= kModShortName;
  } else if (modifier == "EXT") {
    out = SplitPathParts(path, kPartExt);
    bits |= kModExt;
  } else if (modifier == "SHORTFULLNAME") {
    out = shrt;
    bits |= kModShortFull;
  } else if (modifier == "RELPATH") {
    std::string rel;
    MakeRelativePath(SplitPathParts(path, kPartDrive | kPartDir), rel, base);
    if (rel.empty()) rel = ".";
    out = no_trailing_backslash(rel);
    bits |= kModRelPath;
  }
}

bool MacroExpander::value(const std::string& name_text, const std::string& mod, const std::string& file,
                          MacroUsage& u, MacroConfig* c, void* item, Mode mode, std::string& repl) {
  const std::string_view name = name_text;
  const bool partial = mode == Mode::partial;
  // Asked of the model only by the references that need it.
  const auto project = [&] { return c && ctx_.has_project(c); };
  std::string prj_dir_text;
  bool prj_dir_read = false;
  auto prj_dir = [&]() -> const std::string& {
    if (!prj_dir_read && project()) prj_dir_text = ctx_.project_dir_text(c);
    prj_dir_read = true;
    return prj_dir_text;
  };
  auto dir = [&](int kind) { return c ? no_trailing_backslash(ctx_.config_dir(c, kind)) : std::string(); };
  if (name == "TEMPFILE") {
    if (partial) return false;
    u.TempFile = 1;
    std::string temp;
    int fd = -1;
    // In the option directory of the configuration expanded for (the
    // active one unless another is being read or written).
    if (!MakeTempFileName(temp, fd, c ? ctx_.config_dir(c, 4) : std::string())) {
      host().message_box(msg::kFileCannotCreate, "", "", false, kMbOk);
      repl.clear();
      return true;
    }
    temps_.push_back({kzsys::to_native(temp), fd});
    last_temp_ = temp;
    repl = "\"" + temp + "\"";
    return true;
  }
  if (name == "FILE") {
    if (mod == "FOLDER") {
      u.File |= kModFolder;
      repl = item ? no_trailing_backslash(ctx_.folder_path(item)) : std::string();
      return true;
    }
    if (partial) return false;
    ApplyPathModifier(file, prj_dir(), repl, mod, u.File);
    return true;
  }
  if (name == "WSPFILE") {
    ApplyPathModifier(ctx_.workspace_file_path(), ctx_.workspace_dir_text(), repl, mod, u.WspFile);
    return true;
  }
  if (name == "CONFIGPATH") {
    u.ConfigPath = 1;
    repl = dir(5);
    return true;
  }
  if (name == "PRJCONFIG") {
    u.PrjConfig = 1;
    repl = c ? ctx_.config_name(c) : std::string();
    return true;
  }
  if (partial) return false;
  if (name == "PRJFILE") {
    ApplyPathModifier(project() ? ctx_.project_file_path(c) : std::string(), ctx_.workspace_dir_text(), repl, mod,
                      u.PrjFile);
    return true;
  }
  if (name == "LOADMODULEFILE") {
    ApplyPathModifier(c ? ctx_.target_file_path(c) : std::string(), prj_dir(), repl, mod, u.LoadModuleFile);
    return true;
  }
  if (name == "OPTDATAFILE") {
    ApplyPathModifier(project() ? ctx_.option_data_file(c) : std::string(), prj_dir(), repl, mod, u.OptDataFile);
    return true;
  }
  if (name == "PRJPATH") {
    u.PrjPath |= 1;
    repl = no_trailing_backslash(prj_dir());
    return true;
  }
  const struct {
    const char* name;
    int kind;
    uint32_t MacroUsage::*field;
  } dirs[] = {{"OBJPATH", 2, &MacroUsage::ObjPath},
              {"LSTPATH", 3, &MacroUsage::LstPath},
              {"OPTPATH", 4, &MacroUsage::OptPath},
              {"ABSPATH", 1, &MacroUsage::AbsPath}};
  for (const auto& d : dirs) {
    if (name == d.name) {
      u.*d.field = 1;
      repl = dir(d.kind);
      return true;
    }
  }
  if (name == "ENV") {
    u.Env = 1;
    if (!mod.empty()) repl = ctx_.env_value(mod);
    return true;
  }
  return false;
}

bool MacroExpander::list_value(const std::string& name, MacroConfig* c, void* member, std::string& repl,
                               std::optional<std::vector<MacroContext::Member>>& members, ListGap* gap,
                               bool& gapped) {
  gapped = false;
  if (name == "MCU") {
    repl = ctx_.cpu_name(c);
    return true;
  }
  if (name == "OUTNAME") {
    repl = member ? ctx_.output_name(member) : std::string();
    return true;
  }
  ListGap own;
  ListGap& g = gap ? *gap : own;
  if (name == "OBJFILES") g.kind = ListKind::objfiles;
  else if (name == "OBJDATA") g.kind = ListKind::objdata;
  else if (name == "LIBDATA") g.kind = ListKind::libdata;
  else return false;
  repl.clear();
  if (!members) members = ctx_.members(c);
  g.targets.clear();
  if (g.kind != ListKind::objdata) {
    bool linked_any = false;
    const int want = g.kind == ListKind::objfiles ? 2 : 3;
    for (int i = 0; i < ctx_.sub_project_count(c); ++i) {
      if (ctx_.sub_project_type(c, i) != want) continue;
      bool linked = false;
      std::string target = ctx_.sub_project_target(c, i, linked);
      linked_any = linked_any || linked;
      if (!target.empty()) g.targets.push_back(std::move(target));
    }
    if (linked_any && ctx_.project_type(c) != 3) ctx_.rewrite_linker_options(c);
  }
  if (gap) {
    gapped = true;
    return true;
  }
  each_line(g, *members, [&](std::string_view prefix, const MacroContext::Member* m, const std::string* target) {
    append_windows_line(repl, prefix, m, target);
  });
  return true;
}

template <class Each>
void MacroExpander::each_line(const ListGap& gap, const std::vector<MacroContext::Member>& members, Each&& each) {
  const ListKind k = gap.kind;
  const std::string_view prefix = k == ListKind::libdata ? "-l " : k == ListKind::objdata ? "-a " : "";
  // Libraries (kind 5) only in LIBDATA; in OBJFILES the objects of kind 11
  // come last, after the sub-projects' targets.
  for (const auto& m : members) {
    if (!m.built || !m.has_object()) continue;
    if ((m.kind == 5) != (k == ListKind::libdata) || (m.kind == 11 && k == ListKind::objfiles)) continue;
    each(prefix, &m, nullptr);
  }
  if (k == ListKind::objdata) return;
  for (const auto& t : gap.targets) each(prefix, nullptr, &t);
  if (k == ListKind::objfiles)
    for (const auto& m : members)
      if (m.built && m.has_object() && m.kind == 11) each(prefix, &m, nullptr);
}

int MacroExpander::expand(const std::string& text, std::string& out, const std::string& file, MacroUsage& usage,
                          MacroConfig* c, void* item, Mode mode, std::vector<ListGap>* gaps,
                          std::optional<std::vector<MacroContext::Member>>* given_members) {
  out.clear();
  out.reserve(text.size() * 2);
  // The unread text is rest from pos on; an unknown reference that holds
  // another "%(" is read again from there (the text to read again is then
  // held in reread).
  std::string_view rest = text;
  std::string reread;
  size_t pos = 0;
  std::string repl, name, mod;
  std::optional<std::vector<MacroContext::Member>> own_members;
  std::optional<std::vector<MacroContext::Member>>& members = given_members ? *given_members : own_members;
  ListGap gap;
  bool gapped = false;
  for (;;) {
    const size_t p = rest.find("%(", pos);
    if (p == std::string::npos) break;
    const size_t q = rest.find(')', p + 2);
    if (q == std::string::npos) break;
    out.append(rest.substr(pos, p - pos));
    const std::string_view ref = rest.substr(p + 2, q - p - 2);
    pos = q + 1;
    repl.assign(rest.substr(p, q + 1 - p));
    name.assign(ref);
    mod.clear();
    if (mode != Mode::list) {
      const size_t br = ref.find('[');
      if (br != std::string::npos && !ref.empty() && ref.back() == ']') {
        name.assign(ref.substr(0, br));
        mod.assign(ref.substr(br + 1, ref.size() - br - 2));
      }
    }
    const bool known = mode == Mode::list ? list_value(name, c, item, repl, members, gaps ? &gap : nullptr, gapped)
                                          : value(name, mod, file, usage, c, item, mode, repl);
    if (gapped) {
      gap.at = out.size();
      gaps->push_back(std::move(gap));
      gap = ListGap();
      continue;
    }
    if (!known) {
      const size_t inner = repl.find("%(", 2);
      if (inner != std::string::npos) {
        std::string next(repl, inner);
        next.append(rest.substr(pos));
        reread.swap(next);
        rest = reread;
        pos = 0;
        repl.resize(inner);
      }
    }
    out += repl;
  }
  out.append(rest.substr(pos));
  return 1;
}

int MacroExpander::ExpandMacro(const std::string& text, std::string& out, const std::string& file,
                               MacroUsage& usage, MacroConfig* config, void* folder_item) {
  if (!config) config = ctx_.current_config();
  clear_temp();
  usage = MacroUsage{};
  expand(text, out, file, usage, config, folder_item, Mode::full);
  // The names this expansion made start no tool unless a hold keeps them.
  release_temps();
  return 1;
}

int MacroExpander::ExpandMacroPartial(const std::string& text, std::string& out, const std::string& file,
                                      MacroUsage& usage, MacroConfig* config, void* folder_item) {
  if (!config) config = ctx_.current_config();
  clear_temp();
  usage = MacroUsage{};
  expand(text, out, file, usage, config, folder_item, Mode::partial);
  // The names this expansion made start no tool unless a hold keeps them.
  release_temps();
  return 1;
}

int MacroExpander::ExpandListMacros(const std::string& text, std::string& out, MacroConfig* config,
                                    void* member) {
  out.clear();
  if (!config || !ctx_.has_project(config)) {
    out = text;
    return 0;
  }
  std::string first;
  MacroUsage usage;
  ExpandMacro(text, first, "", usage, config, nullptr);
  MacroUsage unused;
  return expand(first, out, "", unused, config, member, Mode::list);
}

struct NativeOptionLists::State {
  static constexpr uint32_t kNone = UINT32_MAX;
  MacroConfig* config = nullptr;
  int depth = 0;  // expansions running over this state
  std::optional<std::vector<MacroContext::Member>> members;
  NativeOptionPaths paths;
  // Each converted member's line, "\"" native "\"\r\n", one after another,
  // and where the line of each member begins and ends (kNone: not made).
  std::unique_ptr<char[]> lines;
  size_t used = 0, room = 0;
  std::vector<uint32_t> begin, end;
  // The shared object folder last seen and whether it holds a quote.
  const std::string* folder = nullptr;
  bool folder_quoted = false;
  // A path holds a quote: its Windows line pairs the quotes differently.
  bool quoted = false;
  // The lists' bytes of the file being made, kept for the batch's next file.
  std::unique_ptr<char[]> native;
  size_t native_room = 0;

  void reset(MacroConfig* c) {
    config = c;
    members.reset();
    used = 0;
    begin.clear();
    end.clear();
    folder = nullptr;
    quoted = false;
  }
  // The members' lines are made from here on (members asked for).
  void size_lines() {
    if (begin.size() == members->size()) return;
    begin.assign(members->size(), kNone);
    end.assign(members->size(), kNone);
    // Room for lines of about the first member's length (more is made as
    // needed).
    if (!members->empty()) {
      const MacroContext::Member& m = members->front();
      const size_t line = (m.object_folder ? m.object_folder->size() + m.object_stem.size() + 4 : m.object_path.size()) + 8;
      space(std::min<size_t>(line * members->size(), size_t(64) << 20));
    }
  }
  // Space for n more bytes of lines (not cleared: every byte is written
  // before it is read).
  char* space(size_t n) {
    if (used + n > room) {
      room = std::max(2 * room, used + n + 4096);
      std::unique_ptr<char[]> grown(new char[room]);
      if (used) std::memcpy(grown.get(), lines.get(), used);
      lines = std::move(grown);
    }
    return lines.get() + used;
  }
  void put(std::string_view text) {
    std::memcpy(space(text.size()), text.data(), text.size());
    used += text.size();
  }
  void make_line(size_t i) {
    const MacroContext::Member& m = (*members)[i];
    begin[i] = static_cast<uint32_t>(used);
    NativeOptionPaths::Pieces p;
    if (m.object_folder) {
      if (m.object_folder.get() != folder) {
        folder = m.object_folder.get();
        folder_quoted = folder->find('"') != std::string::npos;
        paths.SetFolder(*folder);
      }
      if (!quoted && !folder_quoted) {
        for (const char c : m.object_stem)  // a stem is short: looked through in place
          if (c == '"') quoted = true;
      } else {
        quoted = true;
      }
      if (paths.NamePieces(m.object_stem, ".obj", p)) {
        // The usual way: the pieces put in place as they are.
        const size_t n = p.a.size() + p.b.size() + p.c.size() + 4;
        char* to = space(n);
        *to++ = '"';
        for (std::string_view v : {p.a, p.b, p.c}) {
          if (v.empty()) continue;  // an empty piece may have no bytes at all
          std::memcpy(to, v.data(), v.size());
          to += v.size();
        }
        to[0] = '"';
        to[1] = '\r';
        to[2] = '\n';
        used += n;
      } else {
        std::string line;
        paths.AppendName(line, m.object_stem, ".obj", "\"", "\"\r\n");
        put(line);
      }
    } else {
      quoted = quoted || m.object_path.find('"') != std::string::npos;
      std::string line = "\"";
      paths.Append(line, m.object_path);
      line.append("\"\r\n", 3);
      put(line);
    }
    end[i] = static_cast<uint32_t>(used);
  }
};

NativeOptionLists::NativeOptionLists() : state_(std::make_unique<State>()) {}
NativeOptionLists::~NativeOptionLists() = default;

void MacroExpander::ExpandOptionFileText(const std::string& text, std::string& out, MacroConfig* config,
                                         void* member, NativeOptionLists& lists) {
  // An expansion inside another one for another configuration (a linked
  // sub-project's files) keeps the outer one's state as it is.
  std::optional<NativeOptionLists> own;
  NativeOptionLists::State& st =
      lists.state_->depth > 0 && lists.state_->config != config ? *own.emplace().state_ : *lists.state_;
  if (!config || !ctx_.has_project(config)) {
    NativeOptionFileText(text, {}, st.paths, out);
    return;
  }
  if (st.config != config) st.reset(config);
  std::string first, windows;
  std::vector<ListGap> gaps;
  {
    MacroUsage usage;
    ExpandMacro(text, first, "", usage, config, nullptr);
    ++st.depth;
    MacroUsage unused;
    expand(first, windows, "", unused, config, member, Mode::list, &gaps, &st.members);
    --st.depth;
  }
  if (gaps.empty()) {
    NativeOptionFileText(windows, {}, st.paths, out);
    return;
  }
  // Each list's lines in native form, one after another, in one pass: a
  // member's line made at its first use (then shared by the batch's files).
  st.size_lines();
  const MacroContext::Member* const first_member = st.members->data();
  bool quoted = false;
  // The lists' bytes (not cleared: each is written before it is read), in
  // the batch's buffer.
  size_t used = 0;
  std::unique_ptr<char[]>& native = st.native;
  size_t& room = st.native_room;
  if (room < st.room + 3 * st.members->size() + 256) {
    room = st.room + 3 * st.members->size() + 256;
    native.reset(new char[room]);
  }
  auto space = [&](size_t n) {
    if (used + n > room) {
      room = std::max(2 * room, used + n);
      std::unique_ptr<char[]> grown(new char[room]);
      std::memcpy(grown.get(), native.get(), used);
      native = std::move(grown);
    }
    return native.get() + used;
  };
  std::string target_line;
  std::vector<size_t> ends;
  for (const ListGap& g : gaps) {
    each_line(g, *st.members, [&](std::string_view prefix, const MacroContext::Member* m, const std::string* target) {
      if (m) {
        const size_t i = static_cast<size_t>(m - first_member);
        if (st.begin[i] == NativeOptionLists::State::kNone) st.make_line(i);
        const size_t n = st.end[i] - st.begin[i];
        char* to = space(prefix.size() + n);
        for (const char c : prefix) *to++ = c;
        std::memcpy(to, st.lines.get() + st.begin[i], n);
        used += prefix.size() + n;
        return;
      }
      quoted = quoted || target->find('"') != std::string::npos;
      target_line.assign(prefix).append(1, '"');
      st.paths.Append(target_line, *target);
      target_line.append("\"\r\n", 3);
      std::memcpy(space(target_line.size()), target_line.data(), target_line.size());
      used += target_line.size();
    });
    ends.push_back(used);
  }
  std::vector<NativeTextPiece> pieces;
  for (size_t k = 0, from = 0; k < gaps.size(); from = ends[k++])
    pieces.push_back({gaps[k].at, std::string_view(native.get() + from, ends[k] - from)});
  if (!quoted && !st.quoted && NativeOptionFileText(windows, pieces, st.paths, out)) return;
  // A list inside quotes, or a path holding one: the lists' Windows lines
  // put in, and the whole text converted as it reads.
  std::string whole;
  size_t from = 0;
  for (const ListGap& g : gaps) {
    whole.append(windows, from, g.at - from);
    from = g.at;
    each_line(g, *st.members, [&](std::string_view prefix, const MacroContext::Member* m, const std::string* target) {
      append_windows_line(whole, prefix, m, target);
    });
  }
  whole.append(windows, from, std::string::npos);
  NativeOptionFileText(whole, {}, st.paths, out);
}

void MacroExpander::ExpandDollarVars(std::string& text) {
  const size_t k = text.find("${KVTOOL}");
  if (k != std::string::npos) text.replace(k, 9, no_trailing_backslash(ctx_.registry_tool_root()));
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t a = text.find("${", pos);
    if (a == std::string::npos) break;
    const size_t b = text.find('}', a + 2);
    if (b == std::string::npos) break;
    out += text.substr(pos, a - pos);
    out += ctx_.env_value(text.substr(a + 2, b - a - 2));
    pos = b + 1;
  }
  out += text.substr(pos);
  text = out;
}

void MacroExpander::GetLastTempFile(int kind, std::string& out) const { out = kind == 1 ? last_temp_ : ""; }

int MacroExpander::ConvertOldTempMarker(std::string& text) {
  const size_t k = text.find("%S%");
  if (k == std::string::npos) return 0;
  text.replace(k, 3, "%(TEMPFILE)");
  return 1;
}

int MacroExpander::ExportExpandMacro(const char* text, char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  MacroConfig* c = ctx_.current_config();
  if (!c) return 0;
  std::string out;
  MacroUsage usage;
  ExpandMacro(text ? text : "", out, "", usage, c, nullptr);
  const int len = static_cast<int>(out.size());
  if (buffer && len > 0 && len < size) std::memcpy(buffer, out.c_str(), out.size() + 1);
  return len;
}

}  // namespace kzopt
