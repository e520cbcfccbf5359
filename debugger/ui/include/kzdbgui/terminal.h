// kzdbgui/terminal.h: the terminal window (kind 0x100d): what the target
// program writes to its terminal, characters and binary values, in a
// line-buffer view as large as the screen whose oldest rows scroll away.
#pragma once

#include <string>

#include "kzdbgui/cmnview.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/wnd_template.h"

inline constexpr uint32_t kTermWndKind = 0x100d;

class CTermView;

class CTermDoc : public CCmnDoc {
 public:
  int Update(DebWndRequest* request) override;
  // Code 4: one character (unprintable bytes become "."); other codes: a
  // value of size code nValue2 (0 one byte, 1 two, else four) in the
  // default radix with prefix. Answer 1.
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;

  // The output received since the view last took it.
  std::string m_strPending;
  CTermView* m_pView = nullptr;
};

// The model: writes the document's pending text at the write cursor.
class CTermView : public CCmnView {
 public:
  explicit CTermView(CTermDoc* doc);
  ~CTermView() override;
  // The buffer for a screen of the size (in pixels): -1 when it fails.
  int Create(int screenWidth, int screenHeight);
  void OnUpdate();
  // The rows up to the write row, trailing blanks cut.
  std::vector<std::string> Rows() const;

 private:
  CTermDoc* m_pDoc;
};

class CTermFrm : public CCmnFrame {
 public:
  CTermFrm() { SetKind(kTermWndKind); }
};

DebWndClasses TermWndClasses();
// The terminal window's document (null: none open).
CTermDoc* OpenTermDoc();
