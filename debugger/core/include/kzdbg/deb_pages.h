// kzdbg/deb_pages.h: the debugger's pages of the IDE's workspace bar. The
// main object owns one page list; every page is a CDebWorkspacePage, and the
// debugger makes exactly one, the load-module page (id 0), whose window the
// window framework provides through the page factory. Pages are added when
// a session starts (while command 35520 is enabled for the target) and
// removed when it ends; the update after a program load sends hint 6 to
// page 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DebWndRequest;

class CDebWorkspacePage {
 public:
  virtual ~CDebWorkspacePage() = default;
  // Hint record: code 0 nothing, 6 rebuild; the base accepts every hint.
  virtual int Update(DebWndRequest* hint) { return (void)hint, 1; }
  virtual int GetId() const { return 0; }
  virtual int Execute(DebWndRequest* request) { return (void)request, 0; }
  // The window: made and added to the bar (1), removed from it.
  virtual int CreatePage() = 0;
  virtual void RemovePage() = 0;
  virtual bool IsCreated() const = 0;
  virtual void ActivatePage() = 0;
  virtual bool HasFocus() const = 0;
  // The search of the debugger windows' find: 1 when found.
  virtual int Find(const std::string& text, bool forward, bool matchCase) {
    return (void)text, (void)forward, (void)matchCase, 0;
  }
  // A menu command offered to the focused page first: 1 when handled.
  virtual int OnCommand(uint32_t id) { return (void)id, 0; }
};

class CDebTreePage {
 public:
  using Factory = std::unique_ptr<CDebWorkspacePage> (*)();
  // The window framework's load-module page.
  static void SetLoadModulePageFactory(Factory factory);

  CDebTreePage();
  ~CDebTreePage();
  CDebTreePage(const CDebTreePage&) = delete;
  CDebTreePage& operator=(const CDebTreePage&) = delete;

  // Adds the load-module page when 35520 is enabled and it is not in the
  // list yet (the page is built from a program already loaded).
  int AddPages();
  void RemovePages();
  void Activate(int id);
  CDebWorkspacePage* FocusedPage() const;
  int FocusedPageId() const;
  CDebWorkspacePage* Page(int id) const;
  int UpdateAll(DebWndRequest* hint);
  int Update(int id, DebWndRequest* hint);
  int UpdateFocused(DebWndRequest* hint);
  int Execute(DebWndRequest* request);
  int Execute(int id, DebWndRequest* request);
  // Command routing: the focused page's answer (0: not handled).
  int OnCommand(uint32_t id);
  int Count() const { return int(pages_.size()); }
  CDebWorkspacePage* LoadModulePage() const { return loadModule_.get(); }

 private:
  std::vector<CDebWorkspacePage*> pages_;
  std::unique_ptr<CDebWorkspacePage> loadModule_;
};
