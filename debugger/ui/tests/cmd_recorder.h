// A command window of our own: it keeps each request that reaches it as
// its code and line ("17 text" for text sent without a line end).
#pragma once

#include <string>
#include <vector>

#include "kzdbg/deb_core.h"

struct CmdRecorder : CDebWndTemplate {
  CmdRecorder() : CDebWndTemplate(kWndCommand) {}
  int Open(int, const char*, DebWndRequest*) override {
    GetDebCore()->winUpdater.WinMgrRegisterWindow(this);
    return 1;
  }
  int Update(DebWndRequest* r) override {
    log.push_back(std::to_string(r->nCode) + " " + (r->pszLine ? r->pszLine : ""));
    return 1;
  }
  std::vector<std::string> log;
};
