// The probe document and the window listings.
#include "kzdbgui/window_probe.h"

#include <QMdiArea>
#include <QPlainTextEdit>

#include <cstdio>
#include <sstream>

#include "kzdbg/deb_core.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"

namespace {

using Log = std::function<void(const std::string&)>;

class CProbeDoc : public CCmnDoc {
 public:
  explicit CProbeDoc(Log log) : log_(std::move(log)) {}
  int OnNewDocument() override {
    if (!CCmnDoc::OnNewDocument()) return 0;
    note("new", openCode());
    return 1;
  }
  int OnOpenDocument(const char* path) override {
    if (!CCmnDoc::OnOpenDocument(path)) return 0;
    note("new", openCode());
    return 1;
  }
  int Update(DebWndRequest* r) override {
    note("update", r ? int64_t(r->nCode) : 0);
    CCmnDoc::Update(r);
    return 1;
  }
  int Execute(DebWndRequest* r) override {
    if (r && r->nCode == 6) {
      // The font of the kind: points, tenths and the face.
      note(("execute 6 " + std::to_string(r->nValue) + " " + std::to_string(r->nValue2) + " " +
            (r->pszText ? r->pszText : ""))
               .c_str(),
           -1);
      return 1;
    }
    note("execute", r ? int64_t(r->nCode) : 0);
    return 0;
  }
  int Query(DebWndRequest* r) override {
    note("query", r ? int64_t(r->nCode) : 0);
    return 0;
  }
  // The state is empty; 1 tells the caller it was taken.
  int SaveState() override {
    note("savestate", -1);
    return 1;
  }

 private:
  int64_t openCode() const {
    DebWndRequest* p = Template() ? Template()->OpenParam() : nullptr;
    return p ? int64_t(p->nCode) : -1;
  }
  void note(const char* what, int64_t code) {
    if (!log_) return;
    std::string line = "probe " + DebKindText(GetKind()) + " " + what;
    if (code >= 0) line += " " + std::to_string(code);
    log_(line);
  }
  Log log_;
};

QWidget* probeView(CCmnDoc* doc) {
  auto* edit = new QPlainTextEdit;
  edit->setReadOnly(true);
  edit->setPlainText(doc->GetTitle());
  return edit;
}

std::string quoted(const QString& s) {
  std::string out = "\"";
  for (char c : s.toStdString()) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string DebKindText(uint32_t kind) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", kind);
  return text;
}

bool InstallProbeWindows(uint32_t kind, std::function<void(const std::string&)> log) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kind);
  if (!t) return false;
  DebWndClasses classes;
  classes.document = [log] { return new CProbeDoc(log); };
  // The memory kinds have two panes.
  if (kind == 0x1004 || kind == 0x100F) classes.frame = [] { return new CSplitFrame; };
  classes.view = [](CCmnDoc* doc, CCmnFrame*) { return probeView(doc); };
  t->SetClasses(std::move(classes));
  return true;
}

std::string DebWindowListText() {
  std::string out;
  kzui::MainFrame* main = kzui::main_frame();
  if (!main || !main->mdi()) return out;
  const QList<QMdiSubWindow*> list = main->mdi()->subWindowList(QMdiArea::StackingOrder);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    auto* f = dynamic_cast<CCmnFrame*>(*it);
    if (!f || f->m_nKind == -1) continue;
    QRect g = f->geometry();
    if (f->isMinimized() || f->isMaximized()) g = f->normalGeometry().isValid() ? f->normalGeometry() : g;
    const int state = f->isMinimized() ? 1 : f->isMaximized() ? 2 : 0;
    char nums[96];
    std::snprintf(nums, sizeof nums, " %d %d %d %d %d", g.left(), g.top(), g.left() + g.width(), g.top() + g.height(),
                  state);
    out += "window " + DebKindText(uint32_t(f->m_nKind)) + " " + quoted(f->windowTitle()) + nums + "\n";
  }
  return out;
}

std::string DebLayoutText() {
  CDebCore* core = GetDebCore();
  if (!core) return "layout 0\n";
  const auto& list = core->debSetting.layout.openWindows;
  std::string out = "layout " + std::to_string(list.size()) + "\n";
  for (const LayerEntry& e : list) out += "open " + DebKindText(e.kind) + " " + quoted(QString::fromStdString(e.name)) + "\n";
  return out;
}

int DebWindowCommand(uint32_t kind, const char* name, uint32_t id) {
  CDebWndTemplateQt* t = DebWndTemplateOf(IsSourceKind(kind) ? kWndSource : kind);
  CCmnFrame* f = t ? t->FindFrame(name) : nullptr;
  if (!f) return 0;
  f->OnCommand(id);
  return 1;
}

std::string DebProbeLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "| " + l + "\n";
  return out;
}

std::string DebProbeLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return DebProbeLines(lines);
}
