// The checker's option model without its dialogs: the compile option set
// of each target family, loaded from and saved to the settings store and
// turned into the family's compile option files; the checker option file
// writers; and the order in which the option sheet rewrites them all. The
// switch rules are in this folder's README.
#pragma once

#include <string>
#include <vector>

namespace kzchk {

class CheckerApp;

struct CompileOptionSet {
  int exec_mode = 1;
  int optimize_level = 2;  // 0..4, 5 size, 6 speed
  int warning_level = 1;
  int debug_info = 0;
  int default_option_file = 1;
  std::string cpu_type, chip;
  int lang_sign_char = 0, lang_sign_bit = 0, lang_level = 0, lang_int_lib = 1;
  int output_sort = 0;
  int level_code_address = 1, level_data_address = 1, level_static_data = 0, level_param = 0;
  int level_alias = 1, level_schedule = 1, level_unroll = 1, level_ne = 0;
  std::string sec_name[5] = {"CODE", "INIT", "CONST", "DATA", "IO"};
  int sec_type[5] = {0, 2, 1, 2, 3};
  std::vector<std::string> includes, macros, others;
};

// The compiler option dialog's model of the three families (0 KZ, 1 KZ-V,
// 2 ANSI).
class CompilerOptions {
 public:
  explicit CompilerOptions(CheckerApp& app) : app_(app) {}
  void Load(int target);
  // The level keys of one optimisation level into the loaded set.
  void LoadLevel(int target, int level);
  void Save(int target);
  // Rewrites the family's compile option file and its C form; in
  // option-file mode the member's own compile file (C form for a C member).
  void Make(int target);
  // The compile option line of the loaded set.
  std::string CompileLine(int target) const;
  CompileOptionSet& set(int target) { return sets_[target]; }

 private:
  CheckerApp& app_;
  CompileOptionSet sets_[3];
};

// The checker and compile option files the writers rewrite: the
// project's (or the defaults'), or in option-file mode the member's.
std::string CheckOptionFilePath(const CheckerApp& app, int target);
std::string CompileOptionFilePath(const CheckerApp& app, int target);
// The checker option line of a family from its check settings.
std::string CheckOptionLine(CheckerApp& app, int target);
// Deletes, recreates and writes a family's checker option file.
void WriteCheckOptionFile(CheckerApp& app, int target);
// What the option sheet writes after it closes: the three checker files,
// then each family's compile options loaded and made (compile file and C
// form; a member's one compile file). Returns the paths in the order
// they were written.
std::vector<std::string> WriteOptionFiles(CheckerApp& app);
// Makes app's start-up, project open and close regenerate compile options
// through this model.
void InstallOptionWriters(CheckerApp& app);

}  // namespace kzchk
