// Small pieces the analysis views share: the call tree's entry list
// dialog (720), the reference list of an analysis database item, the
// lookups in the views' symbol tree and Fortran unit list, and the font
// height of a drawing surface.
#pragma once

#include <QFontMetrics>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kzui/dialog.h"

namespace kzprint {
class PrintSurface;
}

namespace kzanalyser {

// A call tree entry as the dialog reads it: flag bits 0 to 3, the name
// (code page 932) and, on the root, the entries to show.
struct CallNodeEntry {
  uint32_t flags = 0;
  std::string name;
  std::vector<CallNodeEntry*> entries;
};

// The marker of an entry: the root "[CR]" (bit 1) or "[FR]"; another
// "[U]" (bit 2), "[B]" (bit 3), "[C]" (bit 1), "[F]" (bit 0) or " ".
std::string CallNodeMarker(const CallNodeEntry& e, bool root);
// The entry a list line names: its text up to the first blank or "["
// against the root's entries (double-byte characters kept whole).
CallNodeEntry* CallNodeForLine(const CallNodeEntry& root, std::string_view line);

// Dialog 720: the root's name (808), its entries as "NAME  MARKER" lines
// (813), OK enabled while a line is selected; a double click is OK.
class CCallNodeListDlg : public kzui::Dialog {
 public:
  explicit CCallNodeListDlg(QWidget* parent = nullptr);
  CallNodeEntry* root = nullptr;
  CallNodeEntry* chosen = nullptr;
  std::string longest_name;
  std::string root_name;

 protected:
  void build() override;
  bool on_init_dialog() override;

 private:
  void SelectionChanged();
};

// The references of a database item (length, kind at 4, fields): kinds
// 0x40 to 0x44 and 0x46 point into the item (after the 16-byte head and
// the two parts whose lengths are at 8 and 12, a count then the 12-byte
// references; every length checked against the item); kinds 0x20, 0x21
// and 0x30 to 0x33 give one reference made from the item (owned). 0 and
// refs untouched for any other kind or a damaged item.
int32_t GetRecordReferences(std::string_view item, const char*& refs, std::unique_ptr<char[]>& owned);

// The views' symbol tree: records carrying their number at offset 8.
struct SymbolNode {
  const char* record = nullptr;
  SymbolNode* left = nullptr;
  SymbolNode* right = nullptr;
};
const char* FindSymbolById(const SymbolNode* root, uint32_t number);

// The views' Fortran unit list: walked to its end, no unit is found.
struct FortranUnit {
  FortranUnit* next = nullptr;
  int32_t number = 0;
  std::string name;
};
const FortranUnit* FindFortranUnit(const FortranUnit* head, int32_t number);

// The height of the current font; 48 when it reads 0.
int GetFontHeight(const QFontMetrics& metrics);
int GetFontHeight(const kzprint::PrintSurface& surface);

}  // namespace kzanalyser
