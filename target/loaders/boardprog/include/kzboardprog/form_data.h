// What boardprog's frame and form know without windows: the command line,
// the per-user settings, the ICE list and definition tables read from the
// definition files, and the table of known load files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzboardprog/load_engine.h"

namespace kzboardprog {

struct CommandLine {
  int protocol = 0;
  bool timeoutGiven = false;
  uint32_t timeoutMs = 0;
  std::string startFile;
  bool writeRequested = false;
  std::string writeAddress;  // 8 hexadecimal digits
  std::string writeValue;    // 2 hexadecimal digits
};
// The text after the program name. "-t" takes its whole value (in place of
// the last two characters).
CommandLine ParseCommandLine(const std::string& text);

struct IceListEntry {
  std::string name;
  std::string baudRates;  // speeds separated by '/'
  int kind = -1;          // IceKind, -1 for a name without one
};
struct MonitorFileEntry {
  std::string key, file;
};
struct CombinationEntry {
  std::string ice, bases, images;
};
struct FamilyTable {
  std::string code;
  std::vector<MonitorFileEntry> files;         // at most 32
  std::vector<CombinationEntry> combinations;  // at most 32
};
struct DefinitionTables {
  std::vector<IceListEntry> ices;  // at most 10
  std::vector<FamilyTable> families;  // 352, 733, 604, 817
  // False when any of the three lists gave no entry (message 8018).
  bool complete() const;
  // When no family's file exists, the path of the main family's (message
  // 9023, "not found").
  std::string missing;
};
int IceKindOfName(const std::string& name);
// <root>/<code>/Pd<code>.def for 352, 733, 604, 817 (root: the tool root's lib/).
DefinitionTables ReadDefinitionTables(const std::string& root);

struct KnownLoadFile {
  std::string ice, key, file;
  int area = 0, port = 0;
};
// At most 35 entries, from the combinations' FPGA image and base program
// lists (the common and sub programs left out).
std::vector<KnownLoadFile> BuildKnownFiles(const DefinitionTables& tables);

// The detailed dialog's list 2034: its headings and rows for the file kind
// (2 FPGA file) and the ICE, from the registration lists.
using DetailRow = std::vector<std::string>;  // four columns
std::vector<std::string> DetailHeadings(int fileKind);
std::vector<DetailRow> DetailRows(int fileKind, const std::string& ice, const Registration& registration);
// The context menu's enabling (35774 erase, 35775 all erase, 35776 change
// monitor, 35779 configuration) for the selected row (none: null).
struct DetailMenuState {
  bool erase = false, allErase = true, changeMonitor = false, configuration = false;
};
DetailMenuState DetailMenu(int fileKind, const DetailRow* selected);

}  // namespace kzboardprog
