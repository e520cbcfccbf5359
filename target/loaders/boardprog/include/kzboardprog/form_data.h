// What boardprog's frame and form know without windows: the command line,
// the per-user settings, the ICE list and definition tables read from the
// definition files, and the table of known load files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace kzboardprog
