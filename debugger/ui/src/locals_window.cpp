// The locals window: the current scope as a label line with its local
// variables below it, refreshed in place while the scope stays and rebuilt
// when it changes.
#include "kzdbg/deb_core.h"
#include "kzdbgui/var_windows.h"

int CLclDoc::Update(DebWndRequest* r) {
  CLclView* v = GetView();
  const uint32_t code = r ? r->nCode : 0;
  switch (code) {
    case 0: case 6: case 7: case 8: case 9: case 11:
      if (v) {
        if (TheVarEngine().VarEngineIsSameScope() && v->HasItems()) v->RefreshAll();
        else v->Rebuild();
      }
      return 1;
    default: return 0;
  }
}

int CLclDoc::Execute(DebWndRequest* r) {
  CLclView* v = GetView();
  if (!r || r->nCode != 6) return 0;
  if (CDebCore* core = GetDebCore()) core->debSetting.SetWndFont(GetKind(), int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
  m_nFontSize = int32_t(r->nValue2);
  m_szFontFace = r->pszText ? r->pszText : "";
  m_font.reset();
  if (v) v->ApplyFont();
  return 1;
}

int CLclDoc::Query(DebWndRequest* r) {
  CLclView* v = GetView();
  if (!r || !v) return 0;
  switch (r->nCode) {
    case 2: return v->GetSelectedExpr(r->pszText, 2049);
    case 11: return v->HasSelection();
    case 12: return v->ShowProperties();
    case 18: v->DumpToCmdWindow(); return 1;
    default: return 0;
  }
}

CLclView* CLclDoc::GetView() const {
  for (QWidget* w : Views())
    if (auto* v = dynamic_cast<CLclView*>(w)) return v;
  return nullptr;
}

CLclView::CLclView(CLclDoc* doc) : CVarMenuView(doc, 1, 0) {
  ApplyFont();
  if (TheVarEngine().Loaded()) Rebuild();
}

const std::vector<VarMenuRow>& CLclView::MenuRows() const {
  static const std::vector<VarMenuRow> kRows = {
      {0, 0, "基数"},
      {1, 34009, "2進数"},
      {1, 34010, "8進数"},
      {1, 34011, "10進数"},
      {1, 34012, "16進数"},
      {0, 0, nullptr},
      {0, 35504, "要素数..."},
      {0, 35438, "編集..."},
      {0, 0, nullptr},
      {0, 0, "ﾒﾓﾘｳｨﾝﾄﾞｳ"},
      {1, 35505, "ｼﾞｬﾝﾌﾟ"},
      {1, 35533, "ﾌﾞｯｸﾏｰｸ追加..."},
      {0, 0, nullptr},
      {0, 35320, "ﾌﾟﾛﾊﾟﾃｨ..."},
      {0, 0, nullptr},
      {0, kCmdFrameClose, "閉じる"},
  };
  return kRows;
}

void CLclView::Rebuild() {
  DeleteAll();
  FillLocals();
  TheVarEngine().VarEngineRememberScope();
}

void CLclView::FillLocals() {
  DebVarEngine& e = TheVarEngine();
  std::string scope;
  if (!e.VarEngineGetScopeName(&scope)) return;
  auto* label = new CVarTreeItem(kVarKindLabel, scope, 0);
  QTreeWidgetItem* top = AddItem(nullptr, label);
  if (!top) {
    delete label;
    return;
  }
  uint32_t cursor = 0;
  std::string name;
  while (e.VarEngineNextScopeSymbol(&cursor, &name)) AddVariable(name, top, 1, 0, 0, 1, -1, -1);
  SetExpandedQuiet(top, true);
}

DebWndClasses LclWndClasses() {
  DebWndClasses c;
  c.document = [] {
    auto* d = new CLclDoc;
    d->SetKind(kLclWndKind);
    return d;
  };
  c.frame = [] {
    auto* f = new CVarFrame;
    f->SetKind(kLclWndKind);
    return f;
  };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* { return new CLclView(dynamic_cast<CLclDoc*>(d)); };
  return c;
}
