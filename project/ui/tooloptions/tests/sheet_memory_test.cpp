// The sheet's out-of-memory state, entered from the linker page: a commit
// that runs out of memory shows E4002W once and greys the dialog's OK and
// Apply; from then on the page neither loads, switches its category nor
// rebuilds its option text. The page sits in a dialog of its own with an
// owner whose commit can be made to fail.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
namespace sheet_memory {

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

TEST(SheetMemory, ACommitOutOfMemoryLocksTheLinkerPage) {
  ASSERT_NE(QApplication::instance(), nullptr);
  MemoryBoxes boxes;
  Owner owner;
  LnkData record;
  for (int& f : record.flag) f = 1;
  QDialog host;
  auto* layout = new QVBoxLayout(&host);
  CManGuiTolOpt* sheet = CreateKzToolOptionSheet();
  layout->addWidget(sheet);
  auto* ok = new QPushButton(QStringLiteral("OK"), &host);
  auto* apply = new QPushButton(QStringLiteral("Apply"), &host);
  kzui::set_control_id(ok, kzui::kIdOk);
  kzui::set_control_id(apply, 6071);
  layout->addWidget(ok);
  layout->addWidget(apply);
  CManGuiTolOptPage* page = sheet->GetLinkerPage();
  page->set_owner(&owner);
  page->set_record(&record);
  host.show();
  ASSERT_TRUE(sheet->set_active_page(sheet->IndexOf(kPageLinker)));
  auto* frame = dynamic_cast<CManGuiTolOptFrame*>(page);
  ASSERT_NE(frame, nullptr);
  auto* startup = kzui::find_control_as<QCheckBox>(page, 5759);
  auto* debug = kzui::find_control_as<QCheckBox>(page, 5758);
  auto* combo = kzui::find_control_as<QComboBox>(page, 5579);
  ASSERT_TRUE(startup && debug && combo && frame->option_field());

  // A click commits as usual.
  startup->click();
  EXPECT_EQ(owner.commits, 1);
  EXPECT_TRUE(boxes.codes.empty());
  EXPECT_EQ(sheet->out_of_memory, 0);

  // A commit out of memory: one message, OK and Apply greyed, the owner told.
  owner.failing = true;
  debug->click();
  EXPECT_EQ(boxes.codes, std::vector<std::string>{"E4002W"});
  EXPECT_EQ(sheet->out_of_memory, 1);
  EXPECT_TRUE(owner.told);
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_FALSE(apply->isEnabled());

  // From then on: no reload, no option text, no category switch, no
  // second message.
  const Qt::CheckState before = startup->checkState();
  const QString text = frame->option_field()->toPlainText();
  record.V = before == Qt::Checked ? 0 : 1;
  record.entry = "changed";
  frame->ReloadFromData(1);
  EXPECT_EQ(startup->checkState(), before);
  EXPECT_EQ(frame->option_field()->toPlainText(), text);
  combo->setCurrentIndex(2);
  emit combo->activated(2);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(frame->current_category(), 0);
  EXPECT_EQ(frame->FindInvalidControl(true), nullptr);
  startup->click();
  EXPECT_EQ(boxes.codes.size(), 1u);
  host.hide();
}

}  // namespace sheet_memory
