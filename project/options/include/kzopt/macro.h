// The %(...) macro expander: file, project, configuration and directory
// references for a configuration, the list macros of tool runs (OUTNAME,
// OBJFILES, OBJDATA, LIBDATA, MCU) and ${NAME} environment references. The
// project model answers through MacroContext.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kzopt {

// A configuration of the project model, opaque to the expander.
struct MacroConfig;

class MacroContext {
 public:
  struct Member {
    int kind = 1;           // file kind (5 library, 11 held back in OBJFILES)
    bool built = true;      // built in the configuration
    std::string object_path;
    // Or, with object_path empty, the object named by a folder the list's
    // members share and the object's name without ".obj".
    std::shared_ptr<const std::string> object_folder;
    std::string_view object_stem;
    bool has_object() const { return !object_path.empty() || object_folder; }
    void append_object(std::string& out) const {
      if (object_folder) out.append(*object_folder).append(object_stem).append(".obj");
      else out.append(object_path);
    }
  };
  virtual ~MacroContext();
  // GetCurrentConfig: the active configuration of the active project.
  virtual MacroConfig* current_config() = 0;
  virtual bool has_project(MacroConfig* c) = 0;
  virtual int project_type(MacroConfig* c) = 0;
  // GetProjectDirText (ends with "\"), GetProjectFilePath, the option data
  // file as stored; "" without a project.
  virtual std::string project_dir_text(MacroConfig* c) = 0;
  virtual std::string project_file_path(MacroConfig* c) = 0;
  virtual std::string option_data_file(MacroConfig* c) = 0;
  // "" when no workspace is open.
  virtual std::string workspace_file_path() = 0;
  virtual std::string workspace_dir_text() = 0;
  // GetConfigDir(kind, resolved): 1 target file's, 2 object, 3 list,
  // 4 option, 5 configuration directory.
  virtual std::string config_dir(MacroConfig* c, int kind) = 0;
  virtual std::string target_file_path(MacroConfig* c) = 0;
  // GetConfigName(c, 1): "" for a project with one configuration.
  virtual std::string config_name(MacroConfig* c) = 0;
  virtual std::string cpu_name(MacroConfig* c) = 0;
  // The project window's folder path of a tree item.
  virtual std::string folder_path(void* folder_item) = 0;
  // The output name of a member ("" for none or a non-member item).
  virtual std::string output_name(void* member) = 0;
  virtual std::vector<Member> members(MacroConfig* c) = 0;
  virtual int sub_project_count(MacroConfig* c) = 0;
  virtual int sub_project_type(MacroConfig* c, int i) = 0;
  // The target file of the sub-project configuration this one is linked
  // to, linking its active configuration first when none is (linked_now
  // set); "" when it has none.
  virtual std::string sub_project_target(MacroConfig* c, int i, bool& linked_now) = 0;
  // Writes the linker option files of c again and stamps them.
  virtual void rewrite_linker_options(MacroConfig* c) = 0;
  // The tool root of the registry (the product key's "Kvtool").
  virtual std::string registry_tool_root() = 0;
  // A tool environment variable ("" when unset).
  virtual std::string env_value(const std::string& name) = 0;
};

struct MacroUsage {
  uint32_t TempFile = 0, File = 0, PrjFile = 0, LoadModuleFile = 0, OptDataFile = 0, Env = 0, PrjPath = 0,
           ObjPath = 0, LstPath = 0, AbsPath = 0, OptPath = 0, ConfigPath = 0, WspFile = 0, PrjConfig = 0;
  bool any() const;
};

enum : uint32_t {
  kModFull = 0x001, kModShortPath = 0x002, kModPath = 0x004, kModShortName = 0x008, kModName = 0x010,
  kModExt = 0x020, kModShortFull = 0x040, kModRelPath = 0x080, kModFolder = 0x100,
};

// The list macros' lines of option files in their native form, for the
// option files of a configuration written together: the members are asked
// for once and each member's object path is converted once, however many
// lists name it (a linker's and a librarian's name the same objects).
class NativeOptionLists {
 public:
  NativeOptionLists();
  ~NativeOptionLists();
  NativeOptionLists(const NativeOptionLists&) = delete;
  NativeOptionLists& operator=(const NativeOptionLists&) = delete;

 private:
  friend class MacroExpander;
  struct State;
  std::unique_ptr<State> state_;
};

class MacroExpander {
 public:
  explicit MacroExpander(MacroContext& context) : ctx_(context) {}
  ~MacroExpander();
  MacroExpander(const MacroExpander&) = delete;
  MacroExpander& operator=(const MacroExpander&) = delete;

  int ExpandMacro(const std::string& text, std::string& out, const std::string& file, MacroUsage& usage,
                  MacroConfig* config, void* folder_item);
  int ExpandMacroPartial(const std::string& text, std::string& out, const std::string& file, MacroUsage& usage,
                         MacroConfig* config, void* folder_item);
  int ExpandListMacros(const std::string& text, std::string& out, MacroConfig* config, void* member);
  // An option file's text: NativeOptionFileText of ExpandListMacros' result,
  // with the lists' lines made in native form from the start.
  void ExpandOptionFileText(const std::string& text, std::string& out, MacroConfig* config, void* member,
                            NativeOptionLists& lists);
  void ExpandDollarVars(std::string& text);
  void GetLastTempFile(int kind, std::string& out) const;
  // The descriptor of the last temporary file while a hold keeps it, else -1.
  int LastTempFileDescriptor() const { return temps_.empty() ? -1 : temps_.back().fd; }
  // The files that TEMPFILE makes are removed when the expansion that made
  // them ends (it starts no tool), unless a hold exists: then they stay, open
  // and empty, until the last hold ends (a run that hands them to a tool).
  class TempHold {
   public:
    explicit TempHold(MacroExpander& e);
    ~TempHold();
    TempHold(const TempHold&) = delete;
    TempHold& operator=(const TempHold&) = delete;

   private:
    MacroExpander& e_;
  };
  static int ConvertOldTempMarker(std::string& text);
  static void ApplyPathModifier(const std::string& path, const std::string& base, std::string& out,
                                const std::string& modifier, uint32_t& bits);
  // YciManDLLExpandMacro: the result's length; the buffer gets the result
  // only when it fits (0 < length < size); 0 without a configuration.
  int ExportExpandMacro(const char* text, char* buffer, int size);

 private:
  enum class Mode { full, partial, list };
  enum class ListKind { objfiles, objdata, libdata };
  // A list macro's value left out of a list expansion's text, to be put in
  // at its place: what it names besides the members.
  struct ListGap {
    size_t at = 0;
    ListKind kind = ListKind::objfiles;
    std::vector<std::string> targets;  // sub-projects' target files
  };
  // gaps: when given, the lists' values are left out and described there.
  // members: when given, the configuration's members for the lists (asked
  // for there when not yet).
  int expand(const std::string& text, std::string& out, const std::string& file, MacroUsage& usage,
             MacroConfig* config, void* item, Mode mode, std::vector<ListGap>* gaps = nullptr,
             std::optional<std::vector<MacroContext::Member>>* members = nullptr);
  bool value(const std::string& name, const std::string& modifier, const std::string& file, MacroUsage& usage,
             MacroConfig* config, void* item, Mode mode, std::string& repl);
  // members: the configuration's members, asked for at the first list of
  // an expansion and kept for the others of the same text.
  // gap: when given, a list's value is described there (gapped then)
  // rather than put in repl.
  bool list_value(const std::string& name, MacroConfig* config, void* member, std::string& repl,
                  std::optional<std::vector<MacroContext::Member>>& members, ListGap* gap, bool& gapped);
  // Calls each(prefix, member, target) for every line of a list's value
  // in order: a member's object or a target file (the other one null).
  template <class Each>
  static void each_line(const ListGap& gap, const std::vector<MacroContext::Member>& members, Each&& each);
  void clear_temp();
  void release_temps();

  struct Temp {
    std::string native;
    int fd;
  };
  MacroContext& ctx_;
  std::string last_temp_;
  std::vector<Temp> temps_;
  int holds_ = 0;
};

}  // namespace kzopt
