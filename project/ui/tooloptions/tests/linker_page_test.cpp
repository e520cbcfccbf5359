// The linker page in the family's sheet, in a dialog of its own with an
// owner whose commit can be made to fail: the sheet's out-of-memory state
// (a commit that runs out of memory shows E4002W once and greys the
// dialog's OK and Apply; from then on the page neither loads, switches its
// category nor rebuilds its option text), and the general category's
// absent items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "kzprj/message.h"
#include "kztolopt/linker.h"
#include "kztolopt/pages.h"
#include "kztolopt/settings.h"
#include "kztolopt/sheet.h"
#include "kzui/helpers.h"

// Named: the test program is built in unity batches.
namespace linker_page_tests {

using namespace kztolopt;

class MemoryBoxes : public kzprj::MessageUi {
 public:
  MemoryBoxes() : previous_(kzprj::SetMessageUi(this)) {}
  ~MemoryBoxes() override { kzprj::SetMessageUi(previous_); }
  int show_message(uint32_t, const std::string& text, int, int) override {
    codes.push_back(text.substr(0, 6));
    return kzprj::kIdOk;
  }
  std::vector<std::string> codes;

 private:
  kzprj::MessageUi* previous_;
};

class NoHost : public Host {
 public:
  int Ask(uint32_t, const std::string&, const std::string&, int) override { return kzprj::kIdOk; }
};

// Commits succeed until failing is set; then they run out of memory.
class Owner : public PageOwner {
 public:
  Owner() : model_(nullptr, host_, calls_) {}
  SettingsModel& model() override { return model_; }
  void CommitPageData(int) override {
    if (failing) throw std::bad_alloc();
    ++commits;
  }
  void ClearModified() override {}
  void OutOfMemory() override { told = true; }
  bool failing = false, told = false;
  int commits = 0;

 private:
  NoHost host_;
  ProjectCalls calls_;
  SettingsModel model_;
};

// The family's sheet in a dialog of its own with OK and Apply, its linker
// page on the record and the owner, in front.
struct LinkerPage {
  explicit LinkerPage(LnkData& record, Owner& owner) {
    auto* layout = new QVBoxLayout(&host);
    sheet = CreateKzToolOptionSheet();
    layout->addWidget(sheet);
    ok = new QPushButton(QStringLiteral("OK"), &host);
    apply = new QPushButton(QStringLiteral("Apply"), &host);
    kzui::set_control_id(ok, kzui::kIdOk);
    kzui::set_control_id(apply, 6071);
    layout->addWidget(ok);
    layout->addWidget(apply);
    page = sheet->GetLinkerPage();
    page->set_owner(&owner);
    page->set_record(&record);
    host.show();
    sheet->set_active_page(sheet->IndexOf(kPageLinker));
    frame = dynamic_cast<CManGuiTolOptFrame*>(page);
  }
  ~LinkerPage() { host.hide(); }
  template <class T = QWidget>
  T* control(int id) const {
    return kzui::find_control_as<T>(page, id);
  }
  QDialog host;
  CManGuiTolOpt* sheet = nullptr;
  CManGuiTolOptPage* page = nullptr;
  CManGuiTolOptFrame* frame = nullptr;
  QPushButton *ok = nullptr, *apply = nullptr;
};

LnkData every_item() {
  LnkData r;
  for (int& f : r.flag) f = 1;
  return r;
}

TEST(SheetMemory, ACommitOutOfMemoryLocksTheLinkerPage) {
  ASSERT_NE(QApplication::instance(), nullptr);
  MemoryBoxes boxes;
  Owner owner;
  LnkData record = every_item();
  LinkerPage l(record, owner);
  ASSERT_NE(l.frame, nullptr);
  auto* startup = l.control<QCheckBox>(5759);
  auto* debug = l.control<QCheckBox>(5758);
  auto* combo = l.control<QComboBox>(5579);
  ASSERT_TRUE(startup && debug && combo && l.frame->option_field());

  // A click commits as usual.
  startup->click();
  EXPECT_EQ(owner.commits, 1);
  EXPECT_TRUE(boxes.codes.empty());
  EXPECT_EQ(l.sheet->out_of_memory, 0);

  // A commit out of memory: one message, OK and Apply greyed, the owner told.
  owner.failing = true;
  debug->click();
  EXPECT_EQ(boxes.codes, std::vector<std::string>{"E4002W"});
  EXPECT_EQ(l.sheet->out_of_memory, 1);
  EXPECT_TRUE(owner.told);
  EXPECT_FALSE(l.ok->isEnabled());
  EXPECT_FALSE(l.apply->isEnabled());

  // From then on: no reload, no option text, no category switch, no
  // second message.
  const Qt::CheckState before = startup->checkState();
  const QString text = l.frame->option_field()->toPlainText();
  record.V = before == Qt::Checked ? 0 : 1;
  record.entry = "changed";
  l.frame->ReloadFromData(1);
  EXPECT_EQ(startup->checkState(), before);
  EXPECT_EQ(l.frame->option_field()->toPlainText(), text);
  combo->setCurrentIndex(2);
  emit combo->activated(2);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(l.frame->current_category(), 0);
  EXPECT_EQ(l.frame->FindInvalidControl(true), nullptr);
  startup->click();
  EXPECT_EQ(boxes.codes.size(), 1u);
}

// An item the family's option model lacks hides its own control (and
// label) only.
TEST(LinkerGeneral, AnAbsentItemHidesOnlyItsControl) {
  ASSERT_NE(QApplication::instance(), nullptr);
  struct Case {
    int flag;
    std::vector<int> hidden;
  };
  const std::vector<int> all = {5759, 5758, 5760, 5762, 5765, 5761, 5768, 5764};
  for (const Case& c : std::vector<Case>{{2, {5759}}, {1, {5758}}, {25, {5760}}, {23, {5762, 5765}}, {24, {5761, 5768}}}) {
    Owner owner;
    LnkData record = every_item();
    record.flag[c.flag] = 0;
    LinkerPage l(record, owner);
    l.frame->ReloadFromData(1);
    for (int id : all) {
      QWidget* w = l.control(id);
      ASSERT_NE(w, nullptr) << id;
      const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
      EXPECT_EQ(w->isVisible(), !hidden) << "flag " << c.flag << " control " << id;
    }
  }
}

}  // namespace linker_page_tests
