// What the three map writers share: the module table, and one map run that
// sets the map's message phase, opens its file, writes the first page with
// the module list and, at its end, completes the file, raises the maps'
// common severity and prints the completion line.
#pragma once

#include <string>
#include <vector>

#include "kzlink/link_data.h"
#include "kzlink/list_page.h"
#include "kzsys/files.h"

namespace kzlink {

// A section type's name in the lists.
inline const char* type_name(uint8_t type) {
  static const char* const kNames[] = {"CODE", "DATA", "STACK", "CONST", "IO", "DIR", "DIRC"};
  return type < 7 ? kNames[type] : "???";
}

// An attribute column: '-' off, the letter on, '?' otherwise.
inline char attribute(uint8_t value, char letter) { return value == 0 ? '-' : value == 1 ? letter : '?'; }

// One unit of an input that is not failed; its module number is its
// position plus 1.
struct MapModule {
  const char* name;
  const LinkUnit* unit;
};

std::vector<MapModule> map_module_table();

class MapRun {
 public:
  // Starts the map: phase, counters, its file (9015 when it cannot be
  // made) and the page.
  MapRun(int phase, std::string& name, const char* ext, const char* title, PageStyle style);
  ~MapRun();
  MapRun(const MapRun&) = delete;
  MapRun& operator=(const MapRun&) = delete;

  bool opened() const { return opened_; }
  // The map's own highest severity.
  int& severity();
  // The header, "Module(s)" and the module list; then, when the map's
  // severity is below 2, the page break that starts the body (true).
  bool first_page(const std::vector<MapModule>& modules);

 private:
  int phase_;
  int saved_phase_ = 0;
  std::string& name_;
  kzsys::OutputFile file_;
  bool opened_ = false;
};

}  // namespace kzlink
