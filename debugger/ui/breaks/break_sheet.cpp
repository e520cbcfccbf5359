// The break sheet: the pages the target can use (code and data breaks of
// the simulator and the monitor, or the emulator's pages, and the kernel's
// dispatch and system-call breaks), a jump button
// that shows the selected break and a close button.
#include <QHBoxLayout>
#include <QPushButton>

#include "break_controls.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/utilities.h"

bool BreakExtraEventLevel() {
  DlgEngine& e = DlgEng();
  return (e.PqdiEnvGetMonitorIDW() & 0xFFF) == 0x164 && e.ueGetExtraEventLevel() != 0;
}

CRunBrkSheet::CRunBrkSheet(uint32_t caption, QWidget* parent, int page)
    : DebCloseSheet(brkui::str(caption), parent), m_codePage(this), m_dataPage(this), m_emuCodePage(this),
      m_emuDataPage(this), m_taskPage(this), m_sysCallPage(this) {
  kzui::set_control_id(this, int(caption));
  DlgEngine& e = DlgEng();
  if (e.IsCommandEnabled(35562)) add_page(e.PqdiGetDebugType() == 0 ? static_cast<kzui::PropertyPage*>(&m_emuCodePage) : &m_codePage);
  if (e.IsCommandEnabled(35563)) add_page(BreakExtraEventLevel() ? static_cast<kzui::PropertyPage*>(&m_emuDataPage) : &m_dataPage);
  // The task dispatch and system call pages come with the kernel's break
  // support of the loaded program.
  if (e.IsCommandEnabled(35564)) {
    if (e.HasDispatchBreakSupport()) add_page(&m_taskPage);
    if (e.HasSysCallBreakSupport()) add_page(&m_sysCallPage);
  }
  m_pJump = brkui::with(new QPushButton(brkui::str(9330), this), 5052);
  m_pJump->setAutoDefault(false);
  connect(m_pJump, &QPushButton::clicked, this, [this] { OnJump(); });
  MoveSheetButtonsExtra(this, m_pJump);
  if (page > 0 && page < page_count()) set_active_page(page);
}

bool CRunBrkSheet::Has(kzui::PropertyPage* p) const { return IndexOf(p) >= 0; }

int CRunBrkSheet::IndexOf(kzui::PropertyPage* p) const {
  for (int i = 0; i < page_count(); ++i)
    if (page(i) == p) return i;
  return -1;
}

bool CRunBrkSheet::SelectPage(BasePage base) {
  kzui::PropertyPage* p = nullptr;
  switch (base) {
    case kCodePage: p = DlgEng().PqdiGetDebugType() == 0 ? static_cast<kzui::PropertyPage*>(&m_emuCodePage) : &m_codePage; break;
    case kDataPage: p = BreakExtraEventLevel() ? static_cast<kzui::PropertyPage*>(&m_emuDataPage) : &m_dataPage; break;
    case kTaskPage: p = &m_taskPage; break;
    case kSysCallPage: p = &m_sysCallPage; break;
    default: return false;
  }
  const int at = IndexOf(p);
  return at >= 0 && set_active_page(at);
}

void CRunBrkSheet::OnJump() {
  auto* p = dynamic_cast<CRunBrkPage*>(active_page());
  if (p && p->JumpToSelected() != 0) return;
  done(kzui::kIdCancel);
}
