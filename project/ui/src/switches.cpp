// The adapter's tool option objects and the module-wide option switch table.
#include "kzprjmod/switches.h"

#include "kzopt/family.h"
#include "kzopt/toolopt.h"
#include "kzprjmod/adapter.h"

namespace kzprjmod {

// Passes tool option requests on to the family and keeps one option parser for the whole module.
// SetSwitchTable must come first: it sets the count that the index checks of the name, state and
// clear calls rely on.
std::unique_ptr<kzopt::CTolOpt> CFamilyAdapter::CreateToolOption(int tool) const {
  return kzopt::KzFamily::CreateToolOption(tool);
}

namespace {
kzopt::OptionParser g_parser;
int g_count = 0;
}  // namespace

void SetSwitchTable(const kzopt::OptionSwitchEntry* table, int count) {
  // A null table counts as no entries, so each later index is out of range.
  g_count = table ? count : 0;
  g_parser.SetTable(table, g_count);
}

void ResetSwitchTable() { g_parser.Reset(); }

int ParseSwitchText(const std::string& text) { return g_parser.Parse(text); }

void GetSwitchName(int index, std::string& out) {
  out.clear();
  if (index >= 0 && index < g_count) out = g_parser.GetName(index);
}

int GetSwitchValue(int index, std::string* value, bool* has_value) {
  if (index < 0 || index >= g_count) return -1;
  std::string v;
  bool has = false;
  const int state = g_parser.GetState(index, &v, &has);
  // The outputs are written only for state 0; with any other result the caller's variables keep
  // their old contents.
  if (state == 0) {
    if (value) *value = has ? v : std::string();
    if (has_value) *has_value = has;
  }
  return state;
}

void BuildSwitchText(std::string& out) { out = g_parser.Compose(); }

void ClearSwitch(int index) {
  if (index >= 0 && index < g_count) g_parser.ClearEntry(index);
}

void FreeSwitchTable() { g_parser.Free(); }

}  // namespace kzprjmod
