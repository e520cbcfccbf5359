// The global variable index over the loaded databases (one entry per
// variable name, merged across databases) and the string ids of the file
// error texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kzanalyser/editor.h"
#include "kzanalyser/model.h"

namespace kzanalyser {

// One global variable; texts are views into the database images.
struct GlobalVariable {
  std::string_view name;
  std::string_view type_text;
  std::vector<std::string_view> function_names;  // each once, in order of first reference
  int32_t written = 0;  // a kind-2 reference inside a function
  int32_t flag3 = 0, flag4 = 0, flag2 = 0;  // bits of byte 6 of the entry, or-ed
  int32_t last_value = 0;  // the entry's last int32, from the first database where it is not 0 or -1
  int32_t kind3_count = 0, kind1_count = 0, kind2_count = 0;
};

class GlobalsIndex {
 public:
  // Adds the global variables of every loaded database (those with at
  // least one reference outside a function in that database).
  void BuildGlobalsIndex(const AnalysisModel& model);
  void FreeGlobalsIndex();
  const std::vector<GlobalVariable>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<GlobalVariable> entries_;
  std::unordered_map<std::string_view, size_t> by_name_;
};

// The string id of a file error's text (causes 0 to 14 of the platform's
// file exception); 0 for any other cause (an empty box). The first set is
// for file access in general, the second for the function list export.
int FileErrorTextId(int cause, bool export_set);
// The text of the first set for the cause with the file name in place of
// "%1"; empty for an unknown cause or string.
std::string FormatFileErrorText(int cause, const std::string& file, const std::string& table_text);

// The windows of the main frame's docking bars: the project frame (3001),
// the project tree (3002), the stack window (3008) and the message frame
// (3004). Hooks that the frame fills; each answers null while unset.
struct AnaDockWindowHooks {
  std::function<void*()> project_frame, project_tree, stack_window, message_frame;
};
AnaDockWindowHooks& DockWindowHooks();
void* GetProjectFrame();
void* GetProjectTree();
void* GetStackWindow();
void* GetMessageFrame();

// The warning box of a file error: the text of the cause (first set, or
// the export set) with the file name; an unknown cause shows an empty box.
void ReportFileException(int cause, const std::string& file, AnaPrompts& prompts,
                         const std::function<std::string(int)>& text, bool export_set = false);

}  // namespace kzanalyser
