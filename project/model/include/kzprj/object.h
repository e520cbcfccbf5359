// The base of every model object (its owner link) and the path values: a
// directory text as the user wrote it (macros %(NAME) allowed, relative to
// a base directory) turned into a full path on demand, and a file path kept
// as such a directory plus a file name. A full path is cached only while its
// text expanded without any macro, since macro values follow the active
// configuration.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kzopt {
class NativeOptionLists;
}

namespace kzprj {

class ProjectContext;

// A text that copies of a path share instead of copying it (the members of
// one folder have one base directory and one resolved directory): fixed
// once made, a new value replaces the shared one.
class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::string text)
      : text_(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}
  const std::string& str() const { return text_ ? *text_ : Empty(); }
  bool empty() const { return !text_; }
  void clear() { text_.reset(); }
  SharedText& operator=(std::string text) { return *this = SharedText(std::move(text)); }
  SharedText& operator=(const SharedText&) = default;
  SharedText(const SharedText&) = default;
  SharedText(SharedText&&) noexcept = default;
  SharedText& operator=(SharedText&&) noexcept = default;

 private:
  static const std::string& Empty();
  std::shared_ptr<const std::string> text_;
};

class CPrjObject {
 public:
  virtual ~CPrjObject();
  CPrjObject* GetParentObject() const { return parent_; }
  void SetParentObject(CPrjObject* p) { parent_ = p; }

 protected:
  CPrjObject() = default;
  CPrjObject(const CPrjObject&) = default;
  CPrjObject& operator=(const CPrjObject&) = default;
  CPrjObject* parent_ = nullptr;
};

class CPrjPath {
 public:
  CPrjPath() = default;
  CPrjPath(const std::string& text, const std::string& base, int expand_macros, ProjectContext* macro_project);
  CPrjPath(const CPrjPath&) = default;
  CPrjPath& operator=(const CPrjPath&) = default;
  virtual ~CPrjPath();

  // Copies the other's settings; its cache only when it holds no macro.
  void AssignPath(const CPrjPath& other);
  // Stores the text without leading white space, ending with "\" unless
  // empty; the cache is dropped.
  void SetPathText(const std::string& text);
  const std::string& GetPathText() const { return text_; }
  // The macro-expanded text for the active configuration of project.
  virtual std::string ExpandPath(ProjectContext* project);
  std::string GetFullPath();
  // Whether the full path is dir, ignoring case as names compare; no copy
  // of the path where it is cached.
  bool FullPathEqualsNoCase(std::string_view dir);
  std::string GetRelativePath(int expand);
  // 1 when the full path names an existing directory. The process's current
  // directory is never changed.
  int DirectoryExists();

  const std::string& GetBaseDirectory() const { return base_.str(); }
  void SetBaseDirectory(const std::string& base) {
    if (base != base_.str()) base_ = SharedText(base);
    cache_.clear();
    relative_known_ = false;
  }
  int GetExpandMacros() const { return expand_; }
  void SetExpandMacros(int e) { expand_ = e; }
  ProjectContext* GetMacroProject() const { return macro_project_; }
  void SetMacroProject(ProjectContext* p) { macro_project_ = p; }
  int HoldsMacros() const { return holds_macros_; }

 private:
  std::string text_;
  SharedText base_;
  int expand_ = 0;
  ProjectContext* macro_project_ = nullptr;
  int holds_macros_ = -1;
  SharedText cache_;
  // The relative form of the text as written (GetRelativePath(0)): a
  // function of the text and the base only, kept until either changes.
  SharedText relative_;
  bool relative_known_ = false;
};

class CPrjFilePath : public CPrjPath {
 public:
  CPrjFilePath() = default;
  CPrjFilePath(const std::string& file_path, const std::string& base, int expand_macros,
               ProjectContext* macro_project);
  // The drive and directory become the path text, name and extension the
  // file name.
  void SetFilePath(const std::string& file_path);
  void SetFileName(std::string_view name) { file_name_.assign(name.data(), name.size()); }
  const std::string& GetFileName() const { return file_name_; }
  std::string GetFilePathText() const { return GetPathText() + file_name_; }
  std::string GetRelativeFilePath(int expand) { return GetRelativePath(expand) + file_name_; }
  std::string GetFullFilePath() { return GetFullPath() + file_name_; }

 private:
  CPrjFilePath(std::pair<std::string, std::string> parts, const std::string& base, int expand_macros,
               ProjectContext* macro_project);
  std::string file_name_;
};

// The project model's macro expansion of a text for a configuration (null:
// the active configuration of the active project); true when a macro was met.
class CPrjConfig;
bool ExpandModelMacros(const std::string& text, std::string& out, CPrjConfig* config);
// The list macros of tool runs as well, for a configuration and a member.
std::string ExpandModelListMacros(const std::string& text, CPrjConfig* config, void* member);
// An option file's text as written: the native form of the list expansion
// (kzopt::NativeOptionFileText), the lists' lines shared through lists.
std::string ExpandModelOptionFile(const std::string& text, CPrjConfig* config, void* member,
                                  kzopt::NativeOptionLists& lists);
// A Tools entry's or build step's text with the macros and the percent
// tokens of the file, its line and the configuration's target expanded.
std::string ExpandModelToolCommand(const std::string& text, const std::string& file, int line, CPrjConfig* config,
                                   void* folder_item);
// The tool list's checks of an entry's options and run-time directory with
// the model's macros: 0 refused (the message shown), else 1; the directory
// 1 when it depends on the file a run processes, 2 when it is fixed.
int CheckModelToolOptions(const std::string& text);
int CheckModelToolDirectory(const std::string& text);
// The same for an external editor's options (%f once, %l at most once,
// %x) and run-time directory.
int CheckModelEditorOptions(const std::string& text);
int CheckModelEditorDirectory(const std::string& text);

}  // namespace kzprj
