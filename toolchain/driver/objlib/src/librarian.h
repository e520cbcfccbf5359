// The librarian's run state: options, commands, the member, symbol and
// unresolved indexes, and the routines of the run's phases (options, CPU
// checks, library and object reading, commands, writing, listing).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzumsg/umsg.h"

namespace kzobjlib {

// Command bits of the flag word.
enum : uint32_t {
  kCheck = 0x0001, kMap = 0x0002, kOptimize = 0x0004, kDebug = 0x0008,
  kAdd = 0x0010, kReplace = 0x0020, kDelete = 0x0040, kExtract = 0x0080,
  kBanner = 0x0100, kBackup = 0x0200, kPageWidth = 0x0400, kPageLength = 0x0800,
  kDetail = 0x1000, kExecTime = 0x2000, kNoCutTmp = 0x4000,
};
// The second flag byte.
enum : uint8_t {
  kNoDefaultFile = 0x01, kCountWarnings = 0x02, kCompletion = 0x04, kCpuGiven = 0x08,
  kNoFamilyCheck = 0x10, kAcceptModel = 0x20, kCifSeen = 0x40,
};

enum class CommandKind : uint8_t { add = 1, remove = 2, replace = 3, extract = 4 };

struct LibCommand {
  CommandKind kind;
  std::string text;   // object file or module name
  std::string file;   // extract: the output file
};

struct LibOptions {
  uint32_t flags = 0;
  uint8_t flags2 = 0;
  bool extended_banner = false;
  bool help = false;
  std::string library;
  std::vector<LibCommand> commands;
  std::string listing;
  std::string details;  // letters of -dt
  uint32_t page_length = 60;
  uint32_t page_width = 80;
  uint32_t compat_level = 1;
  std::string cpu;  // upper case
  std::string cif;  // -cif of the command line
};

// The chip's class after -cpu.
enum class CpuClass : uint8_t { none, kz, kzv };

struct MemberNode {
  std::string name;
  std::string source;   // object file of this run; empty for a carried member
  std::string extract;  // -x output file
  std::string stamp;    // entry stamp
  std::vector<std::string> publics;
  std::vector<std::string> externs;
  uint32_t content_size = 0;
  uint32_t stored_size = 0;
  uint32_t offset = 0;      // in the old library
  uint32_t new_offset = 0;  // in the library being written
  uint32_t index = 0;
  int generation = 2;
};

struct PublicNode {
  std::string member;  // name of the defining member
  std::string origin;  // object or library that defined it, for messages
  uint32_t index = 0;
};

// One section definition of an object, for the listing.
struct SectionInfo {
  std::string name;
  uint8_t type = 0;  // section type code (high nibble of the type byte)
  uint32_t size = 0;
};

// What reading an object (or a library member) yields.
struct ObjectInfo {
  int generation = 2;
  uint32_t version = 0, level = 0;
  std::string module, cpu, stamp;
  uint8_t model = 127;
  std::vector<SectionInfo> sections;
  std::vector<std::string> refs, defs;
  uint64_t cut = 0;        // bytes from the object's start to its cut point
  bool has_debug = false;  // a debugging-information start record was met
};

// Thrown when Ctrl-C was seen at a check point.
struct Interrupted {};

struct Librarian {
  Librarian();
  ~Librarian();

  kzumsg::UMsgContext msg;
  LibOptions opt;
  std::string root;       // tool root, ends in '/'
  std::string run_stamp;  // 14 characters
  std::time_t start = 0;

  // CPU state.
  CpuClass cpu_class = CpuClass::none;
  std::string expected_core;
  uint32_t cpu_loads = 0;

  // Library state.
  bool library_read = false;  // an existing library was read
  bool member_added = false;
  bool old_layout = false;
  int lib_version = 1;
  std::string creation_stamp;
  std::string lib_cpu;
  int reference_model = -1;  // -1 none yet
  std::map<std::string, MemberNode> members;  // byte order of names
  std::map<std::string, PublicNode> symbols;
  std::map<std::string, uint32_t> unresolved;  // name, members referring

  void check_interrupt() const;
  int report(uint32_t number, std::initializer_list<kzumsg::UMsgArg> own = {}, bool deferred = false) {
    return msg.report(number, own, deferred);
  }
  int report_str(uint32_t number, const std::string& s, bool deferred = false) {
    return msg.report(number, {kzumsg::umsg_str(s)}, deferred);
  }
  bool unresolved_needed() const {
    return (opt.flags & kCheck) || ((opt.flags & kMap) && opt.details.find('a') != std::string::npos);
  }

  // Options (options.cpp): false when reading failed.
  bool read_options(int argc, char** argv);
  // CPU (cpu.cpp).
  bool select_cpu(const std::string& operand, bool default_file_read);
  bool check_library_cpu(const std::string& text, bool old_tag, const std::string& library);
  bool check_object_cpu(const std::string& cpu, const std::string& file, bool family_step);
  void print_banner() const;
  // Library (library.cpp).
  bool load_and_apply();
  bool write_library();
  bool load_library();
  bool add_object(const std::string& path, bool replace);
  void delete_member(const std::string& name);
  void mark_extract(const std::string& name, const std::string& file);
  void build_unresolved();
  bool check_library();
  bool copy_member(std::FILE* out, const std::string& out_name, std::FILE* old, MemberNode& m);
  // Reads one object from f at its current position; name is used in
  // messages. check_cpu applies the object CPU checks, added the messages of
  // added objects.
  // cpu_check: 0 none, 1 every object check, 2 the checks of a library's
  // last member (no family step).
  bool read_object(std::FILE* f, const std::string& name, ObjectInfo& info, bool collect_refs,
                   int cpu_check, bool added);
  // Listing (listing.cpp).
  bool write_listing();
};

// Record reading with the librarian's messages: 0 ok, else the message was
// reported (123 or 131) and the caller fails.
struct Record {
  int type = 0;         // generation 1: low seven bits; else the type byte
  const uint8_t* body = nullptr;
  uint32_t length = 0;
  int64_t offset = 0;   // of the record's first byte
};
bool read_record(Librarian& lib, std::FILE* f, const std::string& name, Record& rec);

uint32_t be32(const uint8_t* p);
uint32_t be16(const uint8_t* p);

// Closes the file it holds, if any, when it goes.
struct FileCloser {
  std::FILE* f = nullptr;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

}  // namespace kzobjlib
