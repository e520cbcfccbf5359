// The assemble information, the first part of the list file: a box with
// the command line, the error and warning totals, the object and list
// files, the table of source files, the paths the run used, the option
// files read with their contents and the options taken from the
// environment.
#include <cstring>
#include <fstream>
#include <string>

#include <kzlisting/layout.h>

#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/tables.h"
#include "lst_internal.h"

namespace kzasm {

namespace L = kzlisting;

namespace {

void empty_line() {
  LSTline(1);
  LSTflush();
}

// A label line: the label, the colon and the value from column 38.
void label_line(const char* label, const std::string& value) {
  LSTput(1, L::kInfoLabelColumn, label);
  LSTput(1, L::kInfoColonColumn, ":");
  LSTwrap(value, L::kInfoValueColumn, L::kInfoValueWidth, 1);
  LSTflush();
}

// A line of an environment variable: its name, and its value from column 51,
// or "-None-" and the default from offset 9 when it is not set.
void env_line(const char* label, const char* name, const char* value, const std::string& fallback) {
  LSTput(1, L::kInfoLabelColumn, label);
  LSTput(1, L::kInfoColonColumn, ":");
  LSTput(1, L::kInfoValueColumn, LSTformat("%-10s =", name));
  if (value) {
    LSTwrap(value, L::kInfoEnvValueColumn, L::kInfoEnvValueWidth, 1);
  } else {
    LSTput(1, L::kInfoEnvValueColumn, L::kNone);
    if (!fallback.empty()) {
      LSTput(1, L::kInfoEnvValueColumn + 7, "= ");
      LSTwrap_at(fallback, L::kInfoEnvValueColumn, 9, L::kInfoEnvValueWidth, 1);
    }
  }
  LSTflush();
}

std::string table_heading(const char* kind) {
  std::string h = L::kFileTableHeading;
  h.replace(L::kFileTableKindOffset, std::strlen(kind), kind);
  return h;
}

void table_rule() {
  LSTput(1, L::kFileTableColumn, L::kFileTableRule);
  LSTflush();
}

// One entry of a file table; an option file is followed by its contents.
void LSTfile(uint32_t number, uint32_t nesting, const std::string& name, bool option_file) {
  std::string date = L::kNone;
  if (FILexists(name.c_str())) {
    const std::string t = FILtime(name);
    if (!t.empty()) date = FILdate_text(t);
  }
  LSTput(1, L::kFileTableColumn, L::kFileTableRule);
  LSTput(2, L::kFileNumberColumn, LSTformat("%2u", number));
  LSTput(2, L::kFileNestColumn, nesting ? std::string(nesting, '*') : std::string(" "));
  LSTput(2, L::kFileDateColumn, date);
  if (g_lst.test) {
    LSTput(2, L::kFileNameColumn, kTestModeText);
    LSTwrap_at(option_file ? std::string("<option-file>") : FILname(name), L::kFileNameColumn, 12,
               L::kFileNameWidth, 2);
  } else {
    LSTwrap(name, L::kFileNameColumn, L::kFileNameWidth, 2);
  }
  LSTflush();
  if (!option_file) return;
  LSTput(1, L::kFileNameColumn, std::string(L::kFileNameWidth, '-'));
  LSTflush();
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    LSTput(1, L::kFileNameColumn, "-CANNOT OPEN-");
    LSTflush();
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    LSTwrap_tabbed(line, L::kFileNameColumn, L::kFileNameWidth, 1);
    LSTflush();
  }
}

std::string shown(const std::string& value) { return g_lst.test ? std::string(kTestModeText) : value; }

}  // namespace

void LSTinfo() {
  g_lst.part = kPartInfo;
  g_lst.box = true;
  LSTpage();

  // Command line.
  LSTput(1, L::kInfoLabelColumn, L::kLabelCommandLine);
  LSTput(1, L::kInfoColonColumn, ":");
  LSTwrap_at(shown(g_run.command_line), L::kInfoValueColumn, 0, L::kInfoValueWidth, 1);
  LSTflush();
  empty_line();

  // Totals.
  uint32_t warnings = 0, errors = 0, first_warning = 0, first_error = 0;
  ERcounts(warnings, errors);
  ERfirst_lines(first_warning, first_error);
  const struct {
    const char* format;
    uint32_t count, first;
  } totals[] = {{L::kTotalErrorsFormat, errors, first_error},
                {L::kTotalWarningsFormat, warnings, first_warning}};
  for (const auto& t : totals) {
    LSTput(1, L::kTotalsColumn, LSTformat(t.format, t.count ? "**" : "  "));
    LSTput(1, L::kInfoColonColumn, ":");
    LSTput(1, L::kTotalsCountColumn, LSTformat("%3u", t.count));
    if (t.count) LSTput(1, L::kTotalsFirstColumn, LSTformat("( First Line:%10u )", t.first));
    LSTflush();
  }
  if (!errors && !warnings) {
    LSTput(1, L::kNoErrorsColumn, L::kNoErrors);
    LSTflush();
  }
  empty_line();

  // Files.
  const bool object = AMopt_value(kOptObjectOutput) != 0 && AMwork_name(kSlotObject);
  label_line(L::kLabelObjectFile, object ? AMwork_name(kSlotObject) : L::kNone);
  label_line(L::kLabelListFile, AMwork_name(kSlotList) ? AMwork_name(kSlotList) : "");
  empty_line();
  empty_line();
  LSTput(1, L::kFileTableColumn, table_heading("SOURCE"));
  LSTflush();
  for (uint32_t i = 0; i < AMfile_count(); ++i) LSTfile(i, AMfile_level(i), AMfile_name(i), false);
  table_rule();
  empty_line();
  empty_line();

  // Paths.
  label_line(L::kLabelCurrentPath, shown(FILcwd()));
  const char* inc = ENVget("INC604");
  std::string inc_value;
  if (inc) inc_value = FILwith_separator(inc);
  env_line(L::kLabelIncludePath, "INC604", inc ? shown(inc_value).c_str() : nullptr,
           shown(g_run.tool_root + "include/"));
  const char* tmp = ENVget("TMP");
  env_line(L::kLabelWorkPath, "TMP", tmp ? shown(tmp).c_str() : nullptr, "");
  const char* opt = ENVget("OPT604");
  std::string dir = FILdir(g_run.default_optfile);
  if (dir.empty()) dir = FILdot_dir();
  const std::string optfile = shown(dir) + " (objasm.opt)";
  env_line(L::kLabelOptionFile, "OPT604", opt ? optfile.c_str() : nullptr, optfile);

  // Option files read.
  const auto& files = AMoptfile_list();
  if (!files.empty()) {
    empty_line();
    empty_line();
    LSTput(1, L::kFileTableColumn, table_heading("OPTION"));
    LSTflush();
    uint32_t number = 0;
    for (const OptionFileRecord& f : files) LSTfile(number++, f.level, f.name, true);
    table_rule();
  }

  // Options from the environment.
  if (const char* env = ENVget("OPT_OBJASM")) {
    std::string value = shown(env);
    for (char& ch : value)
      if (ch == '\t') ch = ' ';
    LSTput(1, L::kInfoLabelColumn, L::kLabelOptionEnv);
    LSTput(1, L::kInfoColonColumn, ":");
    LSTput(1, L::kInfoValueColumn, LSTformat("%-10s =", "OPT_OBJASM"));
    LSTwrap_at(value, 53, 0, 22, 1);
    LSTflush();
  }

  // Bottom of the box.
  LSTput(1, L::kBoxBottomColumn, g_lst.rule.substr(0, L::kBoxBottomLength));
  LSTflush();
  if (g_lst.body != 0 && g_lst.lines_on_page + 2 <= g_lst.body) LSTraw("\n\n");
  g_lst.box = false;
}

}  // namespace kzasm
