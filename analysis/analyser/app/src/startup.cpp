// The analyser's windowless start-up, the find histories and the file-type
// registration.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "kzanalyser/app.h"
#include "kzanaintedit/keyword_files.h"
#include "kzanalyser/compiler.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/settings.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/language.h"
#include "kzsys/version.h"

namespace kzanalyser {

namespace {

bool no_case(const std::string& a, const char* b) { return EqualNoCaseMb(a, b); }

// Follows symbolic links, as stat does, and gives false for a folder as well as for a missing
// path, so StartAnalyzer takes either as a keyword file that is not there.
bool is_file(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns 1 only when this call made the file. The 0 covers two cases, a path that already exists
// and a write that failed, so a caller that must tell them apart has to test for the file first,
// as StartAnalyzer does. An existing file is left as it is, which keeps the user's own edits.
int write_keywords(const std::string& path, const std::string& header, const std::vector<const char*>& words) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return 0;
  std::string text = header + "\n";
  for (const char* w : words) text += std::string(w) + "\n";
  return kzsys::write_file_atomic(path, text, false) ? 1 : 0;
}

}  // namespace

// Switches are compared without regard to case and may stand anywhere among the paths. An unknown
// "-" word is dropped, while an unknown "/" word goes on to the extension test below. When several
// project paths are given, the last one wins.
AnaCommandLine ParseAnalyzerCommandLine(const std::vector<std::string>& params) {
  AnaCommandLine c;
  for (const std::string& p : params) {
    if (!p.empty() && (p[0] == '-' || p[0] == '/')) {
      const std::string s = p.substr(1);
      bool sw = true;
      if (no_case(s, "TOOLVIEW")) c.tool_view = true;
      else if (no_case(s, "ENGLISH") || no_case(s, "@E")) c.english = true;
      else if (no_case(s, "D")) c.d_switch = true;
      else if (no_case(s, "HIDE")) c.hide = true;
      else if (no_case(s, "TEST")) c.test = true;
      else sw = false;
      // A "/" text that names no switch is a path ("/home/u/p.anp").
      if (sw || p[0] == '-') continue;
    }
    // Only the text after the last dot counts: "a.b.anp" gives "anp", and a name without a dot
    // gives an empty extension, which matches none of the six below.
    const size_t dot = p.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : p.substr(dot + 1);
    for (const char* e : {"anp", "ANP", "cpj", "CPJ", "prj", "PRJ"})
      if (ext == e) {
        c.project_path = p;
        c.project_given = true;
      }
  }
  return c;
}

// Japanese needs both the user's and the system's language id; one alone gives English. With the
// English switch on a fully Japanese system the interface and texts turn English, but
// japanese_system stays true, so the flags must not be read as one.
AnaLanguage ChooseLanguage(uint16_t user, uint16_t system, bool english_requested) {
  AnaLanguage l;
  const bool both = user == kzsys::kLangJapanese && system == kzsys::kLangJapanese;
  if (english_requested) {
    l.english_ui = l.english_texts = true;
    l.japanese_system = both;
    l.japanese_defaults = false;
  } else if (both) {
    l.english_ui = l.english_texts = false;
    l.japanese_system = true;
    l.japanese_defaults = true;
  } else {
    l.english_ui = l.english_texts = true;
    l.japanese_defaults = false;
  }
  return l;
}

uint16_t SystemLanguageId() {
  std::ifstream in("/etc/default/locale");
  std::string line;
  while (std::getline(in, line)) {
    size_t p = line.find("LANG=");
    // Only a line that begins with LANG= counts, so "#LANG=ja_JP" (found at position 1) is passed
    // over. The first such line decides: LANG="ja_JP.UTF-8" loses its opening quote and matches
    // the prefix "ja", and any other value means English. The fallback after the loop is reached
    // only when the file has no such line or cannot be read.
    if (p != 0) continue;
    std::string v = line.substr(5);
    if (!v.empty() && v[0] == '"') v.erase(0, 1);
    return v.rfind("ja", 0) == 0 ? kzsys::kLangJapanese : kzsys::kLangEnglish;
  }
  return kzsys::user_language_id();
}

// Keeps each list newest first and without duplicates. The kText list tells upper from lower case;
// the other kinds do not, so adding "Main.C" there replaces an older "main.c" and its spelling. As
// every entry comes in this way, at most one match can exist and the search may stop at it.
void FindHistory::Add(Kind kind, const std::string& text) {
  std::vector<std::string>& l = lists_[kind];
  for (size_t i = 0; i < l.size(); ++i)
    if (kind == kText ? l[i] == text : EqualNoCaseMb(l[i], text)) {
      l.erase(l.begin() + static_cast<long>(i));
      break;
    }
  l.insert(l.begin(), text);
  // The list grows by at most one entry per call, so dropping the single entry at index kLimit,
  // the oldest, is enough to hold the limit.
  if (l.size() > kLimit) l.erase(l.begin() + static_cast<long>(kLimit));
}

// Entry 0 is the newest. The result is the size needed with the closing zero, or -1 when n is out
// of range. A null or too small buffer still gets the size back, so a caller can ask first and
// copy later: "main" with size 4 returns 5 and leaves the buffer an empty string, never a cut
// text.
int32_t FindHistory::Get(Kind kind, int32_t n, char* buffer, int32_t size) const {
  if (buffer && size > 0) buffer[0] = 0;
  const std::vector<std::string>& l = lists_[kind];
  if (n < 0 || static_cast<size_t>(n) >= l.size()) return -1;
  const std::string& e = l[static_cast<size_t>(n)];
  const int32_t need = static_cast<int32_t>(e.size()) + 1;
  if (buffer && size >= need) std::copy(e.c_str(), e.c_str() + need, buffer);
  return need;
}

// Drops the saved bar layout when another program version starts. A missing stored version reads
// as empty and so differs too, which means the first start also clears. An empty version, as
// MakeStartupInput leaves it when the program has no version data, changes nothing.
void CheckProgramVersion(kzsettings::Registry& registry, const std::string& version) {
  const std::string key = kAnalyserProfileKey;
  kzsettings::Value v;
  std::string stored;
  if (registry.get(kzsettings::Root::current_user, key, "Version", v) == kzsettings::Status::ok) stored = v.data;
  if (version.empty() || EqualNoCaseMb(version, stored)) return;
  // True only when the key was there and is now gone; the numbered loop below uses this as its
  // stop condition.
  auto del = [&registry](const std::string& k) {
    if (registry.key_exists(kzsettings::Root::current_user, k) != kzsettings::Status::ok) return false;
    return registry.delete_key(kzsettings::Root::current_user, k) == kzsettings::Status::ok;
  };
  del(key + "\\BarSize");
  del(key + "\\BarState\\BS");
  del(key + "\\BarState\\BS-Summary");
  // Removes BS-Bar0, BS-Bar1 and so on up to the first number that is missing or cannot be
  // deleted; keys numbered beyond a gap stay.
  for (int n = 0; del(key + "\\BarState\\BS-Bar" + std::to_string(n)); ++n) {
  }
  registry.set(kzsettings::Root::current_user, key, "Version", kzsettings::Value::sz(version));
}

int CreateCKeywordFile(const std::string& path, const std::string& header) {
  return write_keywords(path, header,
                        {"define", "defined", "undef",  "ifdef",  "ifndef",   "elif",     "endif",   "include", "line",
                         "error",  "pragma",  "auto",   "extern", "static",   "register", "if",      "else",    "switch",
                         "case",   "break",   "default", "for",   "do",       "while",    "goto",    "continue",
                         "return", "sizeof",  "void",   "char",   "short",    "int",      "long",    "float",
                         "double", "signed",  "unsigned", "struct", "union",  "enum",     "const",   "volatile",
                         "typedef"});
}

// Holds only words that the C list lacks, so the two files share no entry.
int CreateCppKeywordFile(const std::string& path, const std::string& header) {
  return write_keywords(path, header,
                        {"bool",     "catch",     "class",   "const_cast", "delete",   "dynamic_cast",
                         "explicit", "export",    "false",   "friend",     "inline",   "mutable",
                         "namespace", "new",      "operator", "private",   "protected", "public",
                         "reinterpret_cast", "static_cast", "template", "this", "throw", "true",
                         "try",      "typeid",    "typename", "using",     "virtual",  "wchar_t"});
}

int CreateAsmKeywordFile(const std::string& path, const std::string& header) {
  return write_keywords(path, header, {"asm"});
}

// Writes the header line alone. It has the same signature as the other makers so that it can stand
// in StartAnalyzer's table, where it serves two files.
int CreateEmptyKeywordFile(const std::string& path, const std::string& header) {
  return write_keywords(path, header, {});
}

AnaStartupInput MakeStartupInput(const std::string& native_program, std::vector<std::string> params,
                                 uint16_t user_language, uint16_t system_language, const std::string& native_folder) {
  AnaStartupInput in;
  in.program_path = kzsys::from_native(native_program);
  in.params = std::move(params);
  in.user_language = user_language;
  in.system_language = system_language;
  in.current_folder = kzsys::from_native(native_folder);
  kzsys::VersionInfo v;
  if (kzsys::read_version_info(native_program, v) && v.present)
    in.version = std::to_string(v.file_version[0]) + "." + std::to_string(v.file_version[1]) + "." +
                 std::to_string(v.file_version[2]) + "." + std::to_string(v.file_version[3]);
  return in;
}

// The order matters: the command line is parsed before the language is chosen, the language
// decides which strings are loaded, and the later messages and the keyword header come from those
// strings. False is returned only when the strings cannot be loaded; by then parts of app are
// filled and InstallDir may already be in the profile.
bool StartAnalyzer(AnaApplication& app, const AnaStartupInput& in, kzsettings::Registry& registry,
                   AnaPrompts& prompts, std::string& error) {
  kzsettings::Profile profile(registry, kAnalyserProfileKey);
  // The install folder: the program's folder without its last part.
  app.install_dir = profile.get_string_cp932("StartUp", "InstallDir", "");
  if (app.install_dir.empty()) {
    std::string p = in.program_path;
    const size_t bs = p.rfind('\\');
    p = bs == std::string::npos ? std::string() : p.substr(0, bs);
    // Takes off a fixed four characters, a backslash and a three-letter folder: "C:\KZ\bin"
    // becomes "C:\KZ". The result is written back, so a later start reads it instead of working it
    // out again.
    p = p.size() >= 4 ? p.substr(0, p.size() - 4) : std::string();
    app.install_dir = p;
    profile.write_string_cp932("StartUp", "InstallDir", p.c_str());
  }
  app.program_path = in.program_path;
  app.command_line = ParseAnalyzerCommandLine(in.params);
  app.show_splash = !app.command_line.hide;
  app.language = ChooseLanguage(in.user_language, in.system_language, app.command_line.english);
  // The tool root: the folder above the program's folder.
  std::string folder = in.program_path.substr(0, in.program_path.rfind('\\') == std::string::npos
                                                    ? 0
                                                    : in.program_path.rfind('\\'));
  // The drive is set aside so that position 0 of the rest is the root's backslash, which the cut
  // below must not remove.
  std::string drive;
  if (folder.size() >= 2 && folder[1] == ':') {
    drive = folder.substr(0, 2);
    folder.erase(0, 2);
  }
  size_t skip = 0;
  if (folder.rfind("\\\\", 0) == 0) {
    // A share: the server and share names stay.
    const size_t server = folder.find('\\', 2);
    // For "\\srv\share\kz\bin" the server name ends at 5 and skip becomes 11, the backslash after
    // the share. Without that backslash skip is the full length and nothing is cut.
    skip = server == std::string::npos ? folder.size() : folder.find('\\', server + 1);
    if (skip == std::string::npos) skip = folder.size();
  }
  const size_t last = folder.rfind('\\');
  // "C:\KZ\bin" leaves "\KZ" and gives the root "C:\KZ". In "C:\bin" the last backslash is at 0,
  // not beyond skip, so the folder stays whole.
  if (last != std::string::npos && last > skip) folder.resize(last);
  app.tool_root = drive + folder;
  const std::string native_root = kzsys::to_native(app.tool_root);
  if (!app.strings.Load(native_root, app.language.english_ui, &error)) {
    // Replaces whatever Load put into error; the text is fixed here because no string table is
    // available to take it from.
    error = "Cannot load resource.";
    prompts.Box(0, 0, error);
    return false;
  }
  app.state.tool_root = app.tool_root;
  app.state.program_dir = in.program_path.substr(0, in.program_path.rfind('\\') == std::string::npos
                                                        ? 0
                                                        : in.program_path.rfind('\\'));
  app.state.english_texts = app.language.english_texts;
  app.state.japanese_defaults = app.language.japanese_defaults;
  LoadAnalyzerSettings(app.state, profile);
  CheckProgramVersion(registry, in.version);
  if (app.command_line.test) prompts.Box(0x40, kMsgTestMode, app.strings.LoadResString(kMsgTestMode, prompts).value_or(""));
  app.current_folder = in.current_folder;
  // With an empty directory both folders end up as the current folder, whatever select_dir says.
  app.analysis_folder = app.state.directory.empty() ? app.current_folder : app.state.directory;
  app.output_folder = app.state.select_dir ? app.analysis_folder : app.current_folder;
  // The keyword files: the user's own (data folder), else the tool root's
  // lib defaults; a missing one is made in the user's data folder, since an
  // installed tool root may be read-only.
  const std::string header = app.strings.LoadResString(kMsgKeywordHeader, prompts).value_or("");
  // The names, the makers and app.keyword_files run in parallel by index, so a new entry must go
  // to the same place in each and the loop's 5 must follow. Index 4 is also the default for the
  // user function file below.
  static const char* const names[] = {"CKWFileEx.txt", "CppKWFileEx.txt", "AsmKWFileEx.txt", "ExtKWFileEx.txt",
                                      "FuncDefKWFileEx.txt"};
  int (*const makers[])(const std::string&, const std::string&) = {CreateCKeywordFile, CreateCppKeywordFile,
                                                                   CreateAsmKeywordFile, CreateEmptyKeywordFile,
                                                                   CreateEmptyKeywordFile};
  app.keyword_results.clear();
  for (int i = 0; i < 5; ++i) {
    std::string native = kzanaintedit::KeywordFilePath(native_root, names[i]);
    // Tested before the maker runs, since the maker's 0 alone would not show whether the file
    // existed or could not be written.
    const bool present = is_file(native);
    if (!present) {
      std::error_code ec;
      // An error here is not reported by itself; if the folder is still missing, the write that
      // follows fails and is reported.
      std::filesystem::create_directories(kzsettings::Registry::data_folder(), ec);
    }
    const int made = present ? 0 : makers[i](native, header);
    app.keyword_files[i] = kzsys::from_native(native);
    // A failed file is reported but does not stop the start; its path is still recorded, and its
    // result is false, as for a file that was already present.
    if (!present && !made) ReportFileException(5, app.keyword_files[i], prompts, [&](int id) {
        return app.strings.LoadResString(id, prompts).value_or("");
      });
    app.keyword_results.emplace_back(app.keyword_files[i], made == 1);
  }
  app.user_func_file = profile.get_string_cp932("IntEditor\\PAGE2", "UserFuncFile", app.keyword_files[4]);
  std::string include;
  GetDefaultIncludeFolder(app.state, include, app.state.select_tool);
  app.state.analyser_include = include;
  for (int k = 0; k < kCompilerKinds; ++k) InitCompilerSet(app.state, profile, k);
  LoadEditorColors(app.state.colours, profile);
  return true;
}

// Returns the keys actually written, in order; one that could not be set is simply absent from the
// list.
std::vector<std::string> RegisterFileTypes(kzsettings::Registry& registry, const AnaApplication& app,
                                           const std::function<std::string(int)>& text) {
  using kzsettings::Root;
  using kzsettings::Value;
  std::vector<std::string> written;
  const std::string& program = app.program_path;
  for (const char* obsolete : {"dep", "opt"}) {
    const std::string ext = std::string(".") + obsolete, type = std::string("Analyzer.") + obsolete;
    Value v;
    // An old extension is removed only while it still points to the analyser's own type, so one
    // that another program has taken over is kept.
    if (registry.get(Root::classes_root, ext, "", v) != kzsettings::Status::ok || !EqualNoCaseMb(v.data, type))
      continue;
    registry.delete_key(Root::classes_root, ext);
    // The subkey goes before the key that holds it.
    registry.delete_key(Root::classes_root, type + "\\DefaultIcon");
    registry.delete_key(Root::classes_root, type);
  }
  struct Type {
    const char* ext;
    const char* name;
    int text;
    int icon;
  };
  // The first number is the text id handed to the callback for the type's description, the second
  // the icon index put after the program path, as in "a.exe,5".
  const Type types[] = {{".anp", "Analyzer.anp", 2732, 5},
                        {".stk", "Analyzer.stk", 2735, 6},
                        {".dea", "Analyzer.dea", 2736, 11},
                        {".q", "Analyzer.q", 2733, 12},
                        {".afl", "Analyzer.afl", 2737, 10}};
  auto set = [&](const std::string& key, const std::string& text) {
    if (registry.set(Root::classes_root, key, "", Value::sz(text)) == kzsettings::Status::ok) written.push_back(key);
  };
  for (const Type& t : types) {
    set(t.ext, t.name);
    set(std::string(t.name) + "\\DefaultIcon", program + "," + std::to_string(t.icon));
    set(t.name, text(t.text));
    // Only project files get an open command. If this run was started with the D switch, the
    // command carries it on: a.exe /D "%1". The quotes keep a path with spaces in one argument.
    if (std::string(t.ext) == ".anp")
      set(std::string(t.name) + "\\shell\\open\\command",
          program + (app.command_line.d_switch ? " /D" : "") + " \"%1\"");
  }
  return written;
}

}  // namespace kzanalyser
