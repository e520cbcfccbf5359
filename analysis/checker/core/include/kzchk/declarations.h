// The checker's light scan of C++ sources for the declaration page: the
// classes declared ("class" and a name) and the member functions defined
// outside their class (a qualified name, a parameter list and a body). No
// preprocessor, no parser: comments are stripped and a few marks followed.
// The scan's state carries from one file into the next.
#pragma once

#include <string>
#include <vector>

namespace kzchk {

class CheckerApp;

struct MemberDefinition {
  int line = 0;
  std::string class_name, member_name, file;
};

struct DeclarationEntry {
  int line = 0;
  std::string name, file;
  std::vector<MemberDefinition> members;
};

class DeclarationList {
 public:
  // Scans a file (native path, shown as file); false when it cannot be read.
  bool AddFile(const std::string& native_path, const std::string& file, int value = 0);
  // The declarations with their members attached.
  const std::vector<DeclarationEntry>& Declarations();

 private:
  void ClassScan(const std::string& line, int number);
  void DefinitionScan(const std::string& line, int number);
  std::vector<DeclarationEntry> declarations_;
  std::vector<MemberDefinition> definitions_;
  std::string file_;
  int value_ = 0;
  bool in_comment_ = false, class_pending_ = false, qualified_pending_ = false;
  int class_line_ = 0, member_line_ = 0;
  std::string qualifier_;
  std::string class_text_, definition_text_;
  // A search of a text that only grows at its end until it is cut: what
  // was not found is not looked for again in the part already searched, so
  // a head spread over many lines costs one pass.
  struct GrowingFind {
    size_t pos = std::string::npos, upto = 0;
    size_t in(const std::string& t, char c) {
      if (pos == std::string::npos && upto < t.size()) {
        pos = t.find(c, upto);
        upto = t.size();
      }
      return pos;
    }
  };
  GrowingFind class_find_[3], definition_find_[4];
};

// The lines of a source and its comment lines: a line holding "//" or "/*",
// or read inside a block comment. The checker pass and the count made when
// a file joins the project share this rule, so a file's summary does not
// change with its first check. False when the source cannot be read.
struct SourceSteps {
  int lines = 0, comments = 0;
};
bool CountSteps(const std::string& source, SourceSteps& steps);

// The step counts of a source written into its summary file.
void CountSourceSteps(const std::string& source, const std::string& summary);

// The external editor: its command from the entry's path and template (%f
// the quoted file, %l the line, %x the quoted project folder, %% a %), split
// into words; started in the entry's folder without waiting.
struct ExternalEditor {
  std::string path, dir, command_line;
};
std::vector<std::string> ExternalEditorCommand(const ExternalEditor& e, const std::string& file, bool has_file,
                                               int line, const std::string& project_folder);
// Starts the editor in its folder, not waited for; false when it did not start.
bool RunExternalEditor(const ExternalEditor& e, const std::vector<std::string>& argv);
std::string AppendNumber(const std::string& text, int number);

// The project summary: the five counts of every member's summary file added
// up into the project's.
void WriteProjectSummary(CheckerApp& app);
// The declaration page's items in tree order: kind 0 a declaration, 1 a
// member under the declaration before it; each level sorted by text.
struct DeclarationItem {
  int kind = 0;
  std::string text, file;
  int line = 0;
};
std::vector<DeclarationItem> DeclarationTreeItems(CheckerApp& app);

}  // namespace kzchk
