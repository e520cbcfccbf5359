// The debugger's page list of the workspace bar.
#include "kzdbg/deb_pages.h"

#include <algorithm>

#include "kzdbg/deb_core.h"
#include "kzdbg/win_updater.h"

namespace {
CDebTreePage::Factory g_pageFactory = nullptr;
constexpr uint32_t kCmdShowAbsPage = 35520;
constexpr uint32_t kHintLoaded = 6;

void sendLoadedHint() {
  if (CDebCore* core = GetDebCore()) {
    DebWndRequest hint;
    hint.nCode = kHintLoaded;
    core->debTreePage.Update(0, &hint);
  }
}
}  // namespace

void CDebTreePage::SetLoadModulePageFactory(Factory factory) { g_pageFactory = factory; }

CDebTreePage::CDebTreePage() {
  if (!WinUpdaterHooksOf().workspaceLoaded) WinUpdaterHooksOf().workspaceLoaded = &sendLoadedHint;
}

CDebTreePage::~CDebTreePage() { RemovePages(); }

int CDebTreePage::AddPages() {
  if (!loadModule_ && g_pageFactory) loadModule_ = g_pageFactory();
  if (!loadModule_) return 0;
  DebSettingHooks& h = DebSettingHooksOf();
  if (h.commandEnabled && !h.commandEnabled(kCmdShowAbsPage)) return 0;
  if (std::find(pages_.begin(), pages_.end(), loadModule_.get()) != pages_.end()) return 1;
  if (!loadModule_->CreatePage()) return 0;
  pages_.push_back(loadModule_.get());
  // A program loaded before the page existed shows at once.
  CDebCore* core = GetDebCore();
  if (core && core->varEngine.Loaded()) {
    DebWndRequest hint;
    hint.nCode = kHintLoaded;
    loadModule_->Update(&hint);
  }
  return 1;
}

void CDebTreePage::RemovePages() {
  for (CDebWorkspacePage* p : pages_) p->RemovePage();
  pages_.clear();
}

CDebWorkspacePage* CDebTreePage::Page(int id) const {
  for (CDebWorkspacePage* p : pages_)
    if (p->GetId() == id) return p;
  return nullptr;
}

void CDebTreePage::Activate(int id) {
  if (CDebWorkspacePage* p = Page(id)) p->ActivatePage();
}

CDebWorkspacePage* CDebTreePage::FocusedPage() const {
  for (CDebWorkspacePage* p : pages_)
    if (p->HasFocus()) return p;
  return nullptr;
}

int CDebTreePage::FocusedPageId() const {
  CDebWorkspacePage* p = FocusedPage();
  return p ? p->GetId() : -1;
}

int CDebTreePage::UpdateAll(DebWndRequest* hint) {
  int result = 1;
  for (CDebWorkspacePage* p : pages_)
    if (!p->Update(hint)) result = 0;
  return result;
}

int CDebTreePage::Update(int id, DebWndRequest* hint) {
  CDebWorkspacePage* p = Page(id);
  return p ? (p->Update(hint) ? 1 : 0) : 1;
}

int CDebTreePage::UpdateFocused(DebWndRequest* hint) {
  CDebWorkspacePage* p = FocusedPage();
  return p ? (p->Update(hint) ? 1 : 0) : 1;
}

int CDebTreePage::Execute(DebWndRequest* request) {
  CDebWorkspacePage* p = FocusedPage();
  return p ? p->Execute(request) : 0;
}

int CDebTreePage::Execute(int id, DebWndRequest* request) {
  CDebWorkspacePage* p = Page(id);
  return p ? p->Execute(request) : 0;
}

int CDebTreePage::OnCommand(uint32_t id) {
  CDebWorkspacePage* p = FocusedPage();
  return p ? p->OnCommand(id) : 0;
}
