// stackcalc's run state: the settings read from the command line, the two
// function lists, the collected warnings and the message texts. The reader
// (reader.cpp), the calculation (calculate.cpp), the output (report.cpp) and
// the run (run.cpp) share it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kzana::stk {

struct Call {
  std::string callee;
  char kind = 'E';  // '*', 'E' or 'S'
  int module = -1;  // the caller's module (used for 'S')
  std::string file;
  long line = 0;
};

struct Func {
  std::string name;
  int module = -1;
  char kind = 'E';  // 'E', 'S', 'I' or 'L'
  long own = 0;
  long total = 0;
  bool recursive = false;
  bool pointer = false;
  bool inexact = false;
  bool visiting = false;
  bool referenced = false;
  bool on_route = false;
  // The total is final: nothing below the function reached a function that
  // was being calculated, so every later visit gives the same result.
  bool settled = false;
  std::string file;
  long line = 0;
  std::vector<Call> calls;
};

enum class Format { Short, Info, List, Tree, LineTree, Mli };
enum class Lang { Ascii, Sjis, Other };
enum class Detail { All, NoWarnings, Nothing };

// Exit statuses of a run.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusStop = 1;
inline constexpr int kStatusError = 3;

struct Warning {
  int number = 0;
  std::string arg;
  std::string file;
  long line = 0;
};

// Ends a run early with its status (errors and the fixed stop lines).
struct RunEnd {
  int status;
};

struct State {
  // Settings.
  std::string start = "_main";
  bool start_set = true;  // cleared when a selection is left at the end
  Format format = Format::Short;
  bool sel_all = false, sel_stc = false, sel_ext = false, sel_int = false, sel_list = false;
  bool va = false;
  bool maxroute = false;
  bool maxfunc_given = false;
  std::string maxfunc_name, maxfunc_module;
  std::string out_path;
  Detail detail = Detail::All;
  bool fileinf = false;
  bool version = false;
  Lang lang = Lang::Ascii;
  std::string root;  // tool root, no trailing '/'
  std::string cpu, cc, model, extra_lib;
  bool ramconst = false;
  bool mli = false;
  std::vector<std::string> files;
  std::FILE* msg = stdout;  // messages and the fixed lines

  // Data.
  std::vector<std::string> modules;  // module header lines, '@' or '!' kept
  std::vector<Func> funcs;           // every kind but 'L', in reading order
  std::vector<Func> libs;            // kind 'L'
  std::vector<Warning> warnings;

  // Message texts: W1001..W1014, E4001, E4002, F9001, then the usage lines.
  std::vector<std::string> texts;

  void warn(int number, std::string arg, const std::string& file = {}, long line = 0);
  // The text of a message (index into texts), its "%s" replaced by arg.
  std::string message_text(size_t index, std::string_view arg) const;
  // Prints the collected warnings in number order, each once.
  void print_warnings() const;
  // Prints an error or fatal message ("E" or "F") after the warnings and
  // ends the run with status 3.
  [[noreturn]] void fail(char level, int number, std::string_view arg) const;

  // Entries of each list by lower-case name, in reading order; made once
  // the files are read.
  std::unordered_map<std::string, std::vector<size_t>> func_index, lib_index;
  void build_index();

  Func* find_by_name(std::string_view name);
  Func* find_static(std::string_view name, int module);
  Func* find_call(const Call& call);
};

bool same_text(std::string_view a, std::string_view b);
// A module line matches a name written with or without its first character.
bool same_module(std::string_view line, std::string_view name);

// reader.cpp
void read_stack_file(State& st, const std::string& path);
// The same over a file's text; path names it in messages and module checks.
void read_stack_text(State& st, const std::string& path, std::string_view text);
void read_library_files(State& st);
// calculate.cpp
void calculate(State& st);
void mark_route(State& st);
// report.cpp
void write_output(State& st, std::FILE* out);

}  // namespace kzana::stk
