// prelinker, the C++ template pre-linker: objlink starts it with the link's
// objects; for every object that has an instantiation file (.ii) it finds
// the template instances the program needs and nobody defines, assigns each
// to one object that can generate it, records that in the object's .ii file
// and recompiles the object through the tool root's ccdrive, pass after pass
// until the assignments stop changing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kzsys/files.h"

namespace kzprelink {

struct PlObject;

// One distinct symbol name of a pass.
struct PlSymbol {
  std::string name;
  PlObject* assigned = nullptr;         // from an instantiation file
  std::deque<PlObject*> can_instantiate;  // most recent first
  PlObject* definer = nullptr;
  bool referenced = false, defined = false, common = false, multiply_defined = false;
  bool instantiation = false, can_be_instantiated = false, maybe_in_member = false, taken = false;
};

// One symbol of a member as the listing gave it.
struct PlOccurrence {
  std::string name;  // without one leading '_'
  bool referenced = false, defined = false, common = false;
  bool do_not_instantiate = false;
  PlSymbol* symbol = nullptr;  // once looked up
};

struct PlMember {
  std::string name;
  std::deque<PlOccurrence> occurrences;  // newest first
  bool processed = false;
};

// One listed object that has an instantiation file.
struct PlObject {
  std::string object;
  std::string ii;
  std::vector<PlMember> members;
  std::deque<PlSymbol*> assigned;  // most recent first
  bool carries_members = false;
  bool changed = false;
  bool local = false;
};

// Thrown to end the run with a status; never leaves Prelinker::run.
struct PlExit {
  int status;
};

class Prelinker {
 public:
  // Messages and listings go to out.
  explicit Prelinker(std::FILE* out = stdout) : out_(out) {}
  Prelinker(const Prelinker&) = delete;
  Prelinker& operator=(const Prelinker&) = delete;

  // Runs the pre-linker on its arguments (the program name left out) and
  // returns the exit status: 0, 1 (a recompilation returned 1 or errors were
  // counted) or 3 (a fatal message or an interrupt).
  int run(const std::vector<std::string>& args);

  // Prints a message by its number (for example 9011 or 4701) with its
  // detail. Fatal messages end the run (PlExit 3).
  void message(int number, const std::string& detail = std::string());

  const std::vector<std::unique_ptr<PlObject>>& objects() const { return objects_; }

 private:
  void argument(const std::string& arg);
  void read_option_file(const std::string& path);
  void add_object(const std::string& arg);
  void print_help();
  void print_banner();
  void check_interrupt();
  void release();

  // The passes.
  int run_passes();
  int pass(bool& changed);
  void make_listing();
  void read_instantiation_files();
  void process_members();
  bool member_needed(PlObject& o, PlMember& m);
  void process_member(PlObject& o, PlMember& m);
  bool assign(PlObject& o);
  int rewrite_and_recompile();
  void check_specializations(int& result);
  int recompile(const PlObject& o, const std::string& command, const std::string& dir,
                const std::string& source);
  bool within_project(const std::string& dir) const;
  PlSymbol* lookup(const std::string& name);
  PlSymbol* symbol_of(PlOccurrence& occ, const std::string& name);
  std::string source_form(const std::string& name);

  std::FILE* out_;
  int language_ = 1;  // 1 English, 2 Japanese EUC-JP, 3 Japanese Shift-JIS
  bool start_message_ = false, library_version_ = false, help_ = false;
  bool completion_line_ = false, compile_status_ = false;
  uint32_t errors_ = 0;
  uint32_t counted_ = 0;  // objects named, with or without an instantiation file
  std::string cwd_;
  std::string tool_root_;
  std::vector<std::string> project_dirs_;  // folders of the named objects
  std::vector<std::unique_ptr<PlObject>> objects_;
  std::unordered_map<std::string, std::unique_ptr<PlSymbol>> symbols_;
  std::vector<PlSymbol*> specializations_;  // names holding "__S"
  kzsys::WorkFile listing_;                 // the symbol listing of the pass
  kzsys::WorkFile option_file_;             // the recompile option file
};

}  // namespace kzprelink
