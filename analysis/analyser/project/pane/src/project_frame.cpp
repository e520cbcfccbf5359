// The project frame: the two trees over a hand-drawn strip of two tabs.
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <sys/stat.h>

#include <algorithm>

#include "kzanalyser/messages.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/project_pane.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {
// Draws the project bar's frame and tabs by hand, shows one of two trees above them, and carries
// out the commands that touch both trees and the project's lists. ShowProject builds the roots and
// groups first; ShowProjectMembers or AddMemberToTree then fills them, since a file without its
// group is refused. active_ and current_ must name the same tree, which SelectTab sees to.
// root_flag is set by the trees' selection callbacks and read by GetCommandFile. Removing files
// goes through the trees' DeleteItem, which also updates the project lists.
constexpr int kLeft = 4, kRight = 5, kTop = 4, kBottom = 5;
constexpr int kQuestionYesNo = 0x24, kInformation = 0x40, kYes = 6;

// Tab images 0 (the project) and 1 (the stack), 50 pixels wide.
QPixmap tab_image(const QString& text) {
  QPixmap pm(50, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  QFont f = p.font();
  // The largest size up to 10 pixels at which the label fits.
  for (int size = 10; size >= 6; --size) {
    // When no size fits, the loop ends with size 6 set and the label is clipped; 48 leaves one
    // pixel free on either side.
    f.setPixelSize(size);
    if (QFontMetrics(f).horizontalAdvance(text) <= 48) break;
  }
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(pm.rect(), Qt::AlignCenter, text);
  return pm;
}
}  // namespace

// The trees are members as well as child widgets. As members they are destroyed before the QWidget
// base deletes its children, so they are not deleted twice.
CProjectFrm::CProjectFrm(PaneHost& host, AnaProjectApp& app, AnaProjectUi& ui, QWidget* parent)
    : QWidget(parent), host_(host), app_(app), ui_(ui), project_(host, app, this), stack_(host, app, this),
      active_(&project_) {
  setObjectName("3001");
  setMouseTracking(true);
  tab_images_[0] = tab_image(host_.Text(2572).section('\n', 0, 0));
  tab_images_[1] = tab_image(host_.Text(2573).section('\n', 0, 0));
  stack_.hide();
  project_.on_selected = [this](bool root) { root_flag = root; };
  stack_.on_selected = [this] { root_flag = false; };
}

// With a height of 200 the strip starts at y = 182; there x = 57 gives dx = 52 and tab 1, x = 58
// gives dx = 53 and tab 2.
int CProjectFrm::HitTestChild(int x, int y) const {
  if (y < height() - kStripHeight) return 0;
  const int dx = x - kStripLeft;
  // Needed before the division: -4 / 53 is 0 in C++ and would count as the first tab.
  if (dx < 0) return -1;
  if (dx < 2 * kTabWidth) return dx / kTabWidth + 1;
  return -1;
}

// Must agree with HitTestChild: tab 1 covers x = 58 to 110, the same pixels that give dx = 53 to
// 105 there.
QRect CProjectFrm::TabRect(int index) const {
  return QRect(kStripLeft + kTabWidth * index, height() - kStripHeight, kTabWidth, kStripHeight);
}

// An index other than 1 selects the project tree. Whether the stack tab is disabled is left to the
// caller to check.
void CProjectFrm::SelectTab(int index) {
  active_->hide();
  active_ = index == 1 ? static_cast<QTreeWidget*>(&stack_) : static_cast<QTreeWidget*>(&project_);
  current_ = index == 1 ? 1 : 0;
  active_->show();
  active_->setFocus();
  InvalidateTabs();
}

QTreeWidget* CProjectFrm::visible_tree() const { return active_; }

// Two rows more than the strip, because paintEvent opens the frame's bottom edge above the current
// tab.
void CProjectFrm::InvalidateTabs() { update(QRect(0, height() - 20, width(), 20)); }

std::pair<int, QString> CProjectFrm::ToolTipAt(const QPoint& at) const {
  if (!rect().contains(at)) return {-1, {}};
  const int hit = HitTestChild(at.x(), at.y());
  int id = -1;
  // A disabled stack tab and the bare strip give no tip; over the frame the tip follows the tree
  // on show.
  if (hit == 1) id = 3002;
  else if (hit == 2 && !stack_disabled_) id = 3008;
  else if (hit == 0) id = current_ == 1 ? 3008 : 3002;
  else return {-1, {}};
  // On a tab its own text; over the trees the current one's.
  if (id == 3002) return {id, host_.Text(2572).section('\n', 0, 0).left(80)};
  if (!stack_disabled_) return {id, host_.Text(2573).section('\n', 0, 0).left(80)};
  return {id, {}};
}

bool CProjectFrm::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const auto [id, text] = ToolTipAt(help->pos());
    if (id < 0 || text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QWidget::event(event);
}

void CProjectFrm::resizeEvent(QResizeEvent*) {
  // Both trees are placed, so the hidden one already fits when SelectTab shows it. A frame of 240
  // x 360 gives them 231 x 333 at (4, 4); the lower bound 0 covers a frame smaller than its
  // margins.
  const QRect area(kLeft, kTop, std::max(0, width() - kLeft - kRight),
                   std::max(0, height() - kTop - kBottom - kStripHeight));
  project_.setGeometry(area);
  stack_.setGeometry(area);
}

void CProjectFrm::mousePressEvent(QMouseEvent* event) {
  const int hit = HitTestChild(event->position().toPoint().x(), event->position().toPoint().y());
  if (event->button() == Qt::LeftButton && (hit == 1 || hit == 2)) {
    const int tab = hit - 1;
    // A click on the current tab or on the disabled stack tab is swallowed without effect.
    if (tab != current_ && !(tab == 1 && stack_disabled_)) SelectTab(tab);
    return;
  }
  QWidget::mousePressEvent(event);
}

void CProjectFrm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QColor black(Qt::black), shadow = pal.color(QPalette::Dark), face = pal.color(QPalette::Button),
               light = pal.color(QPalette::Light);
  const int strip_top = height() - kStripHeight;
  if (height() > kStripHeight) {
    const QRect r(0, 0, std::max(9, width()), std::max(9, strip_top));
    p.fillRect(r, face);
    p.setPen(light);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(black);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.setPen(shadow);
    p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    // The sunken edge round the trees.
    const QRect in = r.adjusted(2, 2, -3, -3);
    p.setPen(shadow);
    p.drawLine(in.topLeft(), in.topRight());
    p.drawLine(in.topLeft(), in.bottomLeft());
    p.setPen(light);
    p.drawLine(in.bottomLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomRight());
  }
  p.fillRect(QRect(0, strip_top, width(), kStripHeight), face);
  const int tabs = stack_disabled_ ? 1 : 2;
  for (int i = 0; i < tabs; ++i) {
    const QRect t = TabRect(i);
    p.setPen(light);
    p.drawLine(t.left(), t.top(), t.left(), t.bottom() - 1);
    p.setPen(shadow);
    p.drawLine(t.left() + 1, t.bottom() - 1, t.right() - 1, t.bottom() - 1);
    p.drawLine(t.right() - 1, t.top(), t.right() - 1, t.bottom() - 2);
    p.setPen(black);
    p.drawLine(t.left() + 1, t.bottom(), t.right() - 1, t.bottom());
    p.drawLine(t.right(), t.top(), t.right(), t.bottom() - 1);
    p.drawPixmap(t.left() + 1, strip_top, tab_images_[i]);
  }
  // The current tab joins the frame.
  const QRect c = TabRect(current_);
  // Must follow the frame's own lines: it paints over the two rows that hold the frame's shadow
  // and black bottom edge, 180 and 181 at a height of 200, so that the tab looks open to the
  // frame.
  p.fillRect(QRect(c.left(), strip_top - 2, c.width() - 2, 2), face);
  p.setPen(light);
  p.drawLine(c.left(), strip_top - 2, c.left(), strip_top - 1);
  p.setPen(shadow);
  p.drawLine(c.right() - 2, strip_top - 2, c.right() - 2, strip_top - 1);
}

// The root goes in before the groups, which are refused without it. The calls with 1 and 0 bracket
// the building: the first stops repaints, the second selects the root and allows them again.
void CProjectFrm::ShowProject(const std::string& name) {
  SelectTab(0);
  project_.SetTreeRedraw(1);
  project_.InsertRoot(QString::fromStdString(name));
  project_.InsertSourcesGroup(host_.Text(2216));
  project_.InsertHeadersGroup(host_.Text(2574));
  project_.SetTreeRedraw(0);
  stack_.SetStackRedraw(1);
  stack_.SetStackRoot(host_.Text(2217) + "(" + QString::fromStdString(name) + ")");
  stack_.SetStackRedraw(0);
  InvalidateTabs();
}

void CProjectFrm::AddMemberToTree(const CSourcePathInfo& member) {
  if (member.kind == 3) stack_.AddStackFile(0, member);
  else project_.AddFileItem(0, member);
}

int CProjectFrm::ShowProjectMembers() {
  AnaProjectSettings& p = app_.project;
  std::vector<std::string> kept, dropped;
  const bool stack_on = p.stackcalc != 0;
  auto& all = app_.all_files;
  for (auto it = all.begin(); it != all.end();) {
    // The path is copied here because the erase below destroys the entry.
    if (it->kind == 3) (stack_on ? kept : dropped).push_back(it->full_path);
    if (!stack_on && it->kind == 3) {
      it = all.erase(it);
      continue;
    }
    AddMemberToTree(*it);
    ++it;
  }
  // The separate stack list is emptied too, even if no stack member was met above, so that both
  // lists agree.
  if (!stack_on && !p.stacks.empty()) {
    p.stacks.clear();
    app_.modified = true;
  }
  if (!dropped.empty()) app_.modified = true;
  int32_t* none = nullptr;
  if (!kept.empty()) ShowMessageList(kInformation, 2575, host_.Text(2575).toStdString(), kept, none, ui_, ui_);
  if (!dropped.empty()) ShowMessageList(kInformation, 2680, host_.Text(2680).toStdString(), dropped, none, ui_, ui_);
  return 1;
}

// Empties the trees and lists directly instead of through DeleteItem, so no analysis file is
// deleted and the project is not flagged as modified.
int CProjectFrm::ClearProjectWindows() {
  project_.RemoveAllItems();
  stack_.ClearStackTree();
  AnaProjectSettings& p = app_.project;
  p.sources.clear();
  app_.all_files.clear();
  p.stacks.clear();
  p.headers.clear();
  p.project_file.clear();
  p.output_dir.clear();
  InvalidateTabs();
  return 1;
}

// Kind 3 searches the stack files, 2 the headers and other kinds the sources group. The name may
// be a full path, a file name or a base name; if several files fit, the first in tree order wins.
MemberItem* CProjectFrm::FindMemberItem(const std::string& name, int kind) const {
  QTreeWidgetItem* parent = kind == 3 ? stack_.root() : kind == 2 ? project_.headers() : project_.sources();
  if (!parent) return nullptr;
  for (int c = 0; c < parent->childCount(); ++c) {
    auto* m = static_cast<MemberItem*>(parent->child(c));
    if (EqualNoCaseMb(m->member.full_path, name) || EqualNoCaseMb(m->member.file_name, name) ||
        EqualNoCaseMb(m->member.base_name, name))
      return m;
  }
  return nullptr;
}

// Expects a full path, and a match in the project tree takes precedence over one in the stack
// tree.
void CProjectFrm::RemoveMemberByName(const std::string& name) {
  if (MemberItem* m = project_.FindFileItem(name)) project_.DeleteItem(m);
  else if (MemberItem* s = stack_.FindStackFile(name)) stack_.DeleteItem(s);
}

void CProjectFrm::RemoveSelectedMembers(int32_t* dont_show) {
  auto ask = [this](int id) { return ui_.Box(kQuestionYesNo, id, host_.Text(id).toStdString()) == kYes; };
  auto clear_group = [this](QTreeWidgetItem* group) {
    // DeleteItem returns 0 without deleting an item it does not accept; the direct delete then
    // keeps the loop from running forever.
    while (group && group->childCount())
      if (!project_.DeleteItem(group->child(0))) delete group->child(0);
  };
  auto clear_stacks = [this] {
    while (stack_.root() && stack_.root()->childCount())
      if (!stack_.DeleteItem(stack_.root()->child(0))) delete stack_.root()->child(0);
  };
  std::vector<std::string> listed;
  int32_t* none = nullptr;
  if (active_ == &stack_) {
    auto remove_stack = [&](MemberItem* s) {
      // The source belonging to a stack file is looked up by base name, tagged -1 and listed for
      // the message. This has to come before DeleteItem, which destroys s.
      if (MemberItem* src = FindMemberItem(s->member.base_name, 0)) {
        listed.push_back(src->member.file_name);
        src->tag = -1;
      }
      stack_.DeleteItem(s);
    };
    if (stack_.currentItem() && stack_.currentItem() == stack_.root()) {
      if (!ask(2253)) return;
      while (stack_.root()->childCount()) {
        auto* s = static_cast<MemberItem*>(stack_.root()->child(0));
        // The stack tree's DeleteItem leaves the item in place when the project has no record of
        // it. An unchanged child count shows this, and the item is then deleted directly.
        const int before = stack_.root()->childCount();
        remove_stack(s);
        if (stack_.root()->childCount() == before) delete s;
      }
    } else {
      MemberItem* s = nullptr;
      // A returned file must be gone before the next call, or its mark would bring it up again. A
      // result of 0 means that the caret file was the single choice.
      for (int more = stack_.GetNextSelectedStackFile(s); s; more = stack_.GetNextSelectedStackFile(s)) {
        const int before = stack_.root() ? stack_.root()->childCount() : 0;
        remove_stack(s);
        if (stack_.root() && stack_.root()->childCount() == before) delete s;
        if (!more) break;
      }
    }
    if (!listed.empty()) ShowMessageList(kInformation, 2683, host_.Text(2683).toStdString(), listed, none, ui_, ui_);
    return;
  }
  QTreeWidgetItem* caret = project_.currentItem();
  if (caret && caret == project_.headers()) {
    if (ask(2253)) clear_group(project_.headers());
    return;
  }
  // Removing the sources takes the stack files along, while the headers stay. From the root,
  // below, all three groups are emptied but the root and group items remain.
  if (caret && caret == project_.sources()) {
    if (!ask(2253)) return;
    clear_group(project_.sources());
    clear_stacks();
    return;
  }
  if (caret && caret == project_.root()) {
    if (!ask(2254)) return;
    clear_group(project_.headers());
    clear_group(project_.sources());
    clear_stacks();
    return;
  }
  MemberItem* file = nullptr;
  for (int more = project_.GetMarkedFile(file); file; more = project_.GetMarkedFile(file)) {
    if (file->member.kind == 0 || file->member.kind == 1) {
      // For a source main.c the stack file looked for is main.stk. Its path is listed before the
      // removal, which destroys the item s points to.
      const std::string stk = RemoveExtension(file->member.file_name) + ".stk";
      if (MemberItem* s = FindMemberItem(stk, 3)) {
        listed.push_back(s->member.full_path);
        RemoveMemberByName(s->member.full_path);
      }
    }
    project_.DeleteItem(file);
    if (!more) break;
  }
  if (!listed.empty()) ShowMessageList(kInformation, 2677, host_.Text(2677).toStdString(), listed, dont_show, ui_, ui_);
}

bool CProjectFrm::GetCommandFile(CSourcePathInfo& member) const {
  // The root item is no MemberItem, so the project file is handed out under its own kind 4,
  // without the check on disk that members get below.
  if (root_flag) {
    member = CSourcePathInfo(app_.project.project_file, 4);
    return true;
  }
  auto* item = dynamic_cast<MemberItem*>(active_->currentItem());
  if (!item) return false;
  struct stat st {};
  // A member whose file is missing or is a directory is refused. The stored path is in Windows
  // form and has to be converted for stat.
  if (::stat(kzsys::to_native(item->member.full_path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  member = item->member;
  return true;
}

void CProjectFrm::OpenCaretItem() {
  auto* item = dynamic_cast<MemberItem*>(active_->currentItem());
  if (!item) return;
  if (active_ == &stack_) stack_.OpenStackFile(item);
  else project_.OpenFileItem(item);
}

void CProjectFrm::SetStackTabDisabled(bool disabled) {
  // The stack files leave the project, not just the view, and this happens even if the tab was
  // disabled before.
  if (disabled)
    while (stack_.root() && stack_.root()->childCount())
      if (!stack_.DeleteItem(stack_.root()->child(0))) delete stack_.root()->child(0);
  const bool changed = disabled != stack_disabled_;
  stack_disabled_ = disabled;
  // paintEvent draws the join at the current tab, so a tab that is no longer drawn must not stay
  // current.
  if (disabled && current_ == 1) SelectTab(0);
  if (changed) InvalidateTabs();
}

}  // namespace kzanalyser
