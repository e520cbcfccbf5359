// The debug environment sheet: the pages the target allows now, in their
// fixed order, each slot's index kept for the page selection by command.
#include "kzdbgui/env_sheet.h"

#include "../breaks/break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/utilities.h"
#include "kzui/frame.h"

// Builds the environment sheet from the pages the target allows at that moment and runs it.
// ChoosePages filters the fixed order, the constructor adds what is left and records each slot's
// tab index, and SelectPage turns a command id into a tab through that record. This variable
// carries the event mode chosen but not yet applied: the constructor loads it, the event page
// changes it and the emulation page reads it.
uint32_t PendingEventMode = 0;

CSetupEnvPage::CSetupEnvPage(uint32_t caption, int templateId) : kzui::PropertyPage(brkui::str(caption)) {
  kzui::set_control_id(this, templateId);
}

namespace {

// Joins a page's slot, the key of PageIndexTable and pageOf, to the command that opens it.
struct PageRow {
  int slot;
  uint32_t command;
};
// The order in which the pages are chosen (the wait page is never added).
constexpr PageRow kPageOrder[] = {
    {CSetupEnvSheet::kExe, 35712},   {CSetupEnvSheet::kWatch, 35714}, {CSetupEnvSheet::kRadix, 35715},
    {CSetupEnvSheet::kEmu, 35716},   {CSetupEnvSheet::kBreak, 35717}, {CSetupEnvSheet::kRfcr, 35718},
    {CSetupEnvSheet::kMon, 35719},   {CSetupEnvSheet::kDir, 35720},   {CSetupEnvSheet::kTab, 35721},
    {CSetupEnvSheet::kErr, 35722},   {CSetupEnvSheet::kAcc, 35725},   {CSetupEnvSheet::kLoad, 35726},
    {CSetupEnvSheet::kCsMem, 35742}, {CSetupEnvSheet::kRMem, 35743},  {CSetupEnvSheet::kClock, 35744},
    {CSetupEnvSheet::kEvt, 35710},   {CSetupEnvSheet::kInAcc, 35745},
};

bool pageAllowed(DlgEngine& e, const PageRow& row) {
  // A disabled command rules the page out before the target is asked anything more.
  if (!e.IsCommandEnabled(row.command)) return false;
  switch (row.slot) {
    case CSetupEnvSheet::kRfcr: return e.GetDsuVersion() == 2;
    case CSetupEnvSheet::kClock: {
      const uint32_t dsu = e.GetDsuVersion();
      return dsu == 3 || dsu == 4;
    }
    case CSetupEnvSheet::kRMem: {
      uint32_t ext = 0;
      return e.PqdiKZEnvCheckExtTraceW(&ext) == 0 && ext == 1;
    }
    // 0x164 is 356, the monitor number the emulation page tests in decimal.
    case CSetupEnvSheet::kEvt: return (e.PqdiEnvGetMonitorIDW() & 0xFFF) == 0x164 && e.ueGetExtraEventLevel() != 0;
    default: return true;
  }
}

}  // namespace

// The slot number is the position in the caption list, so the list must keep the order of the slot
// values.
QString CSetupEnvSheet::SlotCaption(int slot) {
  static const uint32_t kCaptions[kSlots] = {8226, 8231, 8232, 8233, 8234, 8235, 8236, 8237, 8238,
                                             8239, 8242, 8243, 8244, 8248, 8258, 8259, 8228, 8262};
  return slot >= 0 && slot < kSlots ? brkui::str(kCaptions[slot]) : QString();
}

uint32_t CSetupEnvSheet::SlotCommand(int slot) {
  for (const PageRow& row : kPageOrder)
    if (row.slot == slot) return row.command;
  // Slots outside kPageOrder, such as the wait page, have no command.
  return 0;
}

std::vector<std::pair<int, uint32_t>> CSetupEnvSheet::ChoosePages() {
  std::vector<std::pair<int, uint32_t>> pages;
  DlgEngine& e = DlgEng();
  for (const PageRow& row : kPageOrder)
    if (pageAllowed(e, row)) pages.emplace_back(row.slot, row.command);
  return pages;
}

// The pages are members of the sheet, so the pointers last as long as it does. Each slot in
// kPageOrder needs a case here, or the constructor would add a null page.
kzui::PropertyPage* CSetupEnvSheet::pageOf(int slot) {
  switch (slot) {
    case kExe: return &m_exePage;
    case kWatch: return &m_watchPage;
    case kRadix: return &m_radixPage;
    case kBreak: return &m_breakPage;
    case kRfcr: return &m_rfcrPage;
    case kMon: return &m_monPage;
    case kDir: return &m_dirPage;
    case kTab: return &m_tabPage;
    case kErr: return &m_errPage;
    case kLoad: return &m_loadPage;
    case kEmu: return &m_emuPage;
    case kEvt: return &m_evtPage;
    case kCsMem: return &m_csMemPage;
    case kRMem: return &m_rMemPage;
    case kClock: return &m_clockPage;
    case kAcc: return &m_accPage;
    case kInAcc: return &m_inAccPage;
    default: return nullptr;
  }
}

CSetupEnvSheet::CSetupEnvSheet(uint32_t caption, QWidget* parent, int page)
    : kzui::PropertySheet(brkui::str(caption), parent) {
  kzui::set_control_id(this, int(caption));
  // -1 marks a page that was not added; SelectPage relies on it.
  for (int& index : PageIndexTable) index = -1;
  int counter = 0;
  for (const auto& [slot, command] : ChoosePages()) {
    // Tabs are numbered without gaps: if the watch page is refused, the exe page is 0, the radix
    // page 1 and the watch slot stays -1.
    PageIndexTable[slot] = counter++;
    add_page(pageOf(slot));
    if (slot == kEvt) {
      // Read afresh each time the event page is added.
      uint32_t mode = 0;
      if (DlgEng().utReadEventMode(&mode) != 0) ErrorsShow();
      else PendingEventMode = mode;
    }
  }
  set_no_apply(true);
  MoveSheetButtons(this);
  if (page > 0 && page < page_count()) set_active_page(page);
}

void CSetupEnvSheet::SelectPage(uint32_t id) {
  // Ids within the range but not in the table, such as 35711, and commands of pages not added
  // leave the active page as it is.
  if (id < 35710 || id > 35745) return;
  for (const PageRow& row : kPageOrder) {
    if (row.command != id) continue;
    if (PageIndexTable[row.slot] >= 0) set_active_page(PageIndexTable[row.slot]);
    return;
  }
}

// Answers 0 when no page could be shown, 1 for OK and 2 for any other ending. A caption of 0
// stands for 8146.
int RunEnvSheet(uint32_t id, uint32_t caption) {
  CSetupEnvSheet sheet(caption ? caption : 8146, kzui::main_frame());
  if (sheet.page_count() == 0) {
    // Nothing the target can use now: not shown.
    ErrorPush(DlgEng().ugIsRunning() ? 1028 : 287);
    ErrorsShow();
    return 0;
  }
  // Done before the modal loop, so the sheet opens on the requested page.
  sheet.SelectPage(id);
  return sheet.do_modal() == kzui::kIdOk ? 1 : 2;
}
