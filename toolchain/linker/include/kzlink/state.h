// The run state of one objlink process: the mode setting that the options
// set and every phase reads, the values of all options, the names of the
// run's files, the message context, the input lists and the linker's
// tables. One instance, g_link, lives for the whole process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kzlink/link_data.h"
#include "kzlink/output.h"
#include "kzlink/records.h"
#include "kzlink/tables.h"
#include "kzmsg/msg.h"
#include "kzsys/files.h"

namespace kzlink {

// ---- Mode setting bits --------------------------------------------------------

enum : uint32_t {
  kModeNoLibrarySearch = 0x1,      // -nl; cleared by -l and -el
  kModeNoDefaultLibraries = 0x2,   // -nd
  kModeNoListFile = 0x4,           // -Xm; cleared by -m
  kModeListDt = 0x8,               // -dt, read by the list file
  kModeLinkMask = 0x70,            // link mode: 0 absolute, 1 relocatable
  kModeLinkShift = 4,
  kModeDebug = 0x80,               // -g; cleared by -Xg
  kModeHasArguments = 0x100,       // the command line has arguments
  kModeBanner = 0x200,             // -V, -@V; cleared by -XV
  kModeOptionSeen = 0x400,         // an option or an input file appeared
  kModeKeepWorkFiles = 0x1000,     // -fdi
  kModeAllocMask = 0xE000,         // -AL: allocation method 0, 1 or 2
  kModeAllocShift = 13,
};

// Phases, under which messages file their severity.
enum : int {
  kPhaseLink = 10,
  kPhaseAbsList = 20,
  kPhaseXrefMap = 30,
  kPhaseLocalMap = 40,
  kPhaseSectionMap = 50,
};

// -PS program sizes and the name-area hash sizes they select.
enum class ProgramSize : uint8_t { T, S, M, L, H };
uint32_t name_hash_size(ProgramSize size);

// ---- Option values ----------------------------------------------------------------

// -gr group=section[/type][+section...]
struct SectionGroupOption {
  const char* name;
  std::vector<SectionPattern> members;
};

// Location kinds of a -sc entry.
enum : uint8_t {
  kLocationNone = 0,
  kLocationAddress = 1,
  kLocationUnsupported = 2,
  kLocationArea = 3,
};

// -sc [@]section[/type][+...][=value]
struct SectionLocationOption {
  std::vector<SectionPattern> names;
  uint8_t location_kind = kLocationNone;
  uint32_t address = 0;
  const char* area = nullptr;  // kLocationArea: the symbol (area) name
};

// -df name=value: kind 1 a number, 3 the name of another symbol.
struct SymbolDefinitionOption {
  const char* name;
  uint8_t kind;
  uint32_t number;
  const char* symbol;
};

// -el symbol[/symbol...]=library
struct ExtractListOption {
  const char* library;
  std::vector<const char*> symbols;
};

// Everything the options set besides the mode setting. Defaults are those
// that option processing starts from (reset_option_defaults).
struct LinkOptions {
  bool test_mode = false;          // -.test
  bool sec_relaxed = false;        // -.sec
  bool library_banners = false;    // -@V
  bool held_banner = false;        // -V or -@V met in the default option file
  bool held_library_banners = false;
  bool help = false;               // -help
  bool prelink = true;             // -PLNK / -XPLNK
  bool nci0302lib = false;         // -NCI0302LIB
  ProgramSize program_size = ProgramSize::S;
  bool check_locate = false;
  bool check_rora = false;
  bool check_section = false;
  bool check_size0_sec = false;
  bool cmsg = false;
  bool cwno = false;
  bool demangle = true;
  bool dqerr = false;
  bool set_rora = true;
  bool symtab = false;             // -symtab / -Xnered; -nered / -Xsymtab clear it
  bool global_symbols = true;      // -Xngs (on) / -ngs (off)
  bool mmi = false;
  bool abs_sort_by_address = false;  // -an (on) / -na (off)

  // Maps: the switch, and the name given with the -...f form (empty: derived).
  bool section_map = false;        // -ml, -mlf
  bool xref_map = false;           // -xl, -xlf
  bool local_map = false;          // -sl, -slf, -@sl, -@slf
  bool local_map_extended = false; // -@sl, -@slf
  std::string section_map_name, xref_map_name, local_map_name;

  // Absolute list.
  bool als = false, alsf = false, alr = false, alrf = false;
  bool xals = false;               // -Xals was given
  NameList abs_list_files;         // files of -alsf
  NameList abs_debug_list_files;   // files of -alrf
  std::string alin, alout;

  std::string output_name;         // -o
  std::string list_name;           // -m
  std::string cif_name;            // -cif
  std::string cpu_name;            // -cpu
  std::string entry_symbol;        // -e

  uint32_t page_width = 80;        // -pw
  uint32_t page_length = 0;        // -pl
  uint32_t warning_level = 1;      // -w
  uint32_t pad_byte = 0;           // -p
  uint32_t object_cpu_level = 1;   // -omcl

  std::vector<const char*> library_dirs;        // -L
  std::vector<SymbolDefinitionOption> definitions;  // -df
  std::vector<ExtractListOption> extract_lists;     // -el
  std::vector<SectionGroupOption> groups;           // -gr
  std::vector<SectionLocationOption> locations;     // -sc
  bool section_wildcards = false;  // a -gr or -sc name holds "*"
  std::vector<const char*> pack_sections;           // -pk
  bool pack_conflict = false;      // 1507 was reported; -pk is off from then on

  // Texts of the options whose syntax belongs to the area, fill and check
  // sum readers; kept in order for them.
  std::vector<std::string> rom_area_texts, ram_area_texts;
  // The areas those options define, in the order given.
  std::vector<MemoryArea> rom_areas, ram_areas;
  std::vector<std::string> fill_texts, check_sum_texts;
  // The fill areas and check sums those options define, in the order given.
  std::vector<FillArea> fill_areas;
  std::vector<CheckSum> check_sums;
  bool fill_seen = false;
  bool check_sum_seen = false;
};

// ---- Input images ---------------------------------------------------------------

// The bytes of the run's input files. Each file is read once, whole, when
// first opened; every pass then reads it through a memory stream, so that
// no pass opens, stats or seeks the file again. A library's members share
// the library's image.
class InputImages {
 public:
  enum class Fault { kNone, kMissing, kUnreadable };

  InputImages() = default;
  ~InputImages() { clear(); }
  InputImages(const InputImages&) = delete;
  InputImages& operator=(const InputImages&) = delete;

  // A stream over the file's bytes (loaded at the first call) at its start,
  // to be freed with delete; null when the file is missing or is not a
  // regular file that can be read, with *fault telling which.
  InputStream* open(const char* path, Fault* fault = nullptr);
  // open for an input that keeps its image: after the first load, a stream
  // over the kept bytes without looking the path up.
  InputStream* open(const char* path, InputStream& kept, Fault* fault = nullptr);
  // Room for n images, so that loading them does not rehash.
  void reserve(size_t n) { images_.reserve(n); }
  // Forgets every image (a new run reads the files again).
  void clear();

 private:
  struct Image {
    char* bytes = nullptr;
    size_t size = 0;
  };
  struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
  };
  std::unordered_map<std::string, Image, PathHash, std::equal_to<>> images_;
};

// ---- Run state ------------------------------------------------------------------

struct LinkRunState {
  LinkRunState();
  ~LinkRunState();

  uint32_t mode_setting = 0;
  int list_status = 0;        // highest severity of the list and map phases
  kzmsg::MsgContext msg;      // exit status, phase, counters, deferral

  std::string tool_root;      // ends with '/'
  std::string work_dir;       // TMP, or "."

  // File names of the run.
  std::string output_name, list_name;
  bool list_is_input = false;  // the list file would replace an input: not written
  std::string xref_map_name, local_map_name, section_map_name;
  std::string module_name;
  std::string module_work_names[2];
  std::string message_copy_name, option_record_name, message_work_name;
  std::string prelink_list_name;

  // Work files open for the whole run.
  kzsys::WorkFile message_copy;   // copy of every printed message line
  kzsys::WorkFile option_record;  // one line per processed option
  // The temporary load module beside the output; renamed over the output at
  // the end of a run without errors once the writer has completed it.
  std::unique_ptr<kzsys::OutputFile> load_module;
  std::string temp_module_name;
  bool load_module_complete = false;
  // List and map outputs being written, discarded by the abort clean-up.
  std::vector<kzsys::OutputFile*> open_outputs;

  std::string date19;  // "YYYY-MM-DD hh:mm:ss"
  std::string date14;  // "YYYYMMDDhhmmss"

  std::string cpu_tag;  // "VA20" for the core "KZ", else the core name

  LinkInputList inputs;     // in command-line order, library members appended
  InputImages images;       // the bytes of the input files and libraries
  LinkInputList libraries;  // -l
  std::vector<const char*> default_libraries;  // named by the input modules

  LinkOptions opt;

  // Run markers set by the start-up.
  bool version_query = false;
  bool reading_option_file = false;
  bool reading_default_file = false;
  bool drop_default_file = false;  // -Xdof on the command line
  bool finished = false;           // link_finish has run

  // Tables.
  StringPool strings;
  RecordPool input_pool{sizeof(LinkInput)};
  RecordPool symbol_pool{sizeof(LinkSymbol), 16384};
  RecordPool tree_node_pool{sizeof(NameTreeNode), 256};
  AbsListTables abs_tables;
  LinkData data;

  std::vector<char> buffers[2];  // the two general 4096-byte buffers

  // Convenience views of the mode setting.
  bool relocatable() const { return (mode_setting & kModeLinkMask) == (1u << kModeLinkShift); }
  uint32_t allocation_method() const { return (mode_setting & kModeAllocMask) >> kModeAllocShift; }
  const char* mode_name() const { return relocatable() ? "REL" : "ABS"; }
  int exit_status() const { return msg.exit_status; }

  // Back to the state at process start (for tests that run several links).
  void reset();
};

extern LinkRunState g_link;

// Reports a message through the linker's message context (deferred while
// start-up defers). Returns the severity.
int link_report(uint32_t number, const char* first = nullptr, const char* second = nullptr,
                int32_t value = 0);
// Prints a message at once, whatever the deferral, with up to two strings.
int link_report_direct(uint32_t number, const char* first = nullptr, const char* second = nullptr);

// Creates the string pool and the absolute-list tables; 3 after 936.
int linker_tables_create();
// Releases every table and pool.
void linker_tables_release();

// Ends the process with status 3 after the abort clean-up when Ctrl-C has
// been pressed.
void link_check_interrupt();
// The abort clean-up; ends the process with status 3.
[[noreturn]] void link_abort();
// The final clean-up; leaves the exit status in g_link.msg.exit_status.
void link_finish();

}  // namespace kzlink
