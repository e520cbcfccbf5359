// The call interfaces of a family that offers two (a family adapter of our
// own: the KZ family offers one, so the module never shows them), over the
// manager core started as the module starts it and a workspace made by the
// prjmodel aid: the General page's interface list 6284 in dialog 5284 with
// I0229W and its Ctrl+Alt+Shift bypass, the value stored per configuration
// and kept by the project file, and the new project page's list 6282 with
// I0227W. Offscreen; under Xvfb (KZ_SCREENSHOT_DIR) both pages are saved as
// pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "kzbld/settings.h"
#include "kzprj/config.h"
#include "kzprj/message.h"
#include "kzprj/prjfile.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/module.h"
#include "kzprjmod/new_sheet.h"
#include "kzprjmod/strings.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "kztolopt/dialog.h"
#include "kztolopt/sheet.h"
#include "kzui/dialog.h"
#include "kzui/helpers.h"

namespace {

namespace fs = std::filesystem;
using kzprjmod::CManagerModule;

constexpr int kAbiDefault = 8601, kAbiOther = 8361;

// A family with two call interfaces, otherwise the KZ family; its sheet is
// the KZ family's.
class TwoInterfaces : public kzprjmod::CKzFamilyAdapter {
 public:
  int GetAbiCount() const override { return 2; }
  int GetAbiNameId(int i) const override { return i == 0 ? kAbiDefault : i == 1 ? kAbiOther : 0; }
  void* CreateToolOptionSheet() override { return kztolopt::CreateKzToolOptionSheet(); }
};

// The boxes asked (their codes), answered from a queue (OK when empty).
class Boxes : public kzprj::MessageUi {
 public:
  Boxes() : previous_(kzprj::SetMessageUi(this)) {}
  ~Boxes() override { kzprj::SetMessageUi(previous_); }
  int show_message(uint32_t, const std::string& text, int, int) override {
    codes.push_back(text.substr(0, 6));
    if (answers.empty()) return kzprj::kIdOk;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> codes;
  std::deque<int> answers;

 private:
  kzprj::MessageUi* previous_;
};

// The configurator's gate of our own: KERNIVA(ABS) is offered.
int32_t kernel_type_offered(int32_t*, char*, int32_t) { return 1; }

// The manager core as the module starts it (profile, InitDLL, the
// cross-module table with a configurator that only opens its gate), then
// the family of two.
class ModuleStart : public testing::Environment {
 public:
  void SetUp() override {
    const std::string root = kztest::env_or_empty("KVTOOL");
    ASSERT_FALSE(root.empty());
    registry_ = std::make_unique<kzsettings::Registry>(kzsettings::Registry::default_folder());
    profile_ = std::make_unique<kzsettings::Profile>(*registry_, kzbld::kProfileRoot);
    CManagerModule& m = CManagerModule::instance();
    m.SetModuleFile(root + "/bin/prjmod.so");
    m.SetProfile(profile_.get());
    m.InitDLL("604", 0x11);
    kzprjmod::WrapResolvers r;
    r.kcf = [](const char* name) -> void* {
      return std::string(name) == "YciKcfAddProjectType" ? reinterpret_cast<void*>(&kernel_type_offered) : nullptr;
    };
    m.ReadyForInitInstance(r);
    m.SetAdapter(std::make_unique<TwoInterfaces>());
  }
  void TearDown() override {
    CManagerModule::instance().ExitDLL();
    CManagerModule::instance().SetProfile(nullptr);
  }

 private:
  std::unique_ptr<kzsettings::Registry> registry_;
  std::unique_ptr<kzsettings::Profile> profile_;
};
const auto* const g_start = testing::AddGlobalTestEnvironment(new ModuleStart);

QString text_of(uint32_t id) { return QString::fromStdString(kzprjmod::ModuleText(id, "")); }

// The visible push button of that id (the sheets hold hidden ones too).
QPushButton* button(QWidget* in, int id) {
  for (QPushButton* b : in->findChildren<QPushButton*>())
    if (kzui::control_id(b) == id && b->isVisible()) return b;
  return nullptr;
}

// Ctrl, Alt and Shift (those asked) held down by key events while f runs.
void with_keys(QWidget* at, Qt::KeyboardModifiers keys, const std::function<void()>& f) {
  const std::pair<Qt::Key, Qt::KeyboardModifier> order[] = {
      {Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_Alt, Qt::AltModifier}, {Qt::Key_Shift, Qt::ShiftModifier}};
  Qt::KeyboardModifiers held;
  for (const auto& [key, bit] : order)
    if (keys & bit) QTest::keyPress(at, key, held |= bit);
  f();
  for (auto it = std::rbegin(order); it != std::rend(order); ++it)
    if (keys & it->second) QTest::keyRelease(at, it->first, held &= ~it->second);
  ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
}

// Two projects of two configurations each (Debug the active one) in the
// module's model; sample the active project.
class CallInterfaces : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(QApplication::instance(), nullptr);
    dir = fs::absolute("callif") / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "p");
    fs::create_directories(dir / "q");
    const std::string csv = kztest::env_or_empty("KVTOOL") + "/lib/604/604.csv";
    std::ofstream(dir / "model.scr") << "ws-create " << (dir / "p").string() << " sample\n"
                                     << "ws-new " << (dir / "p").string() << " sample QC44011 " << csv << "\n"
                                     << "config Release Debug\nsave\n"
                                     << "ws-new " << (dir / "q").string() << " other QC44011 " << csv << "\n"
                                     << "config Release Debug\nsave\n"
                                     << "ws-activate sample.prj\nws-write\nws-close\n";
    kztest::RunOptions o;
    o.cwd = dir;
    const kztest::RunResult r = kztest::run({kztest::aid_path("prjmodel"), "run", (dir / "model.scr").string()}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Open();
  }
  void TearDown() override {
    model().CloseWorkspace();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::remove(dir.parent_path(), ec);  // when empty
  }
  static kzprj::CPrjModel& model() { return CManagerModule::instance().model(); }
  void Open() {
    ASSERT_TRUE(model().OpenWorkspace((dir / "p" / "sample.wsp").string()));
    kzprj::CPrjWorkspace* w = model().GetWorkspace();
    sample = w->FindProject("sample.prj");
    other = w->FindProject("other.prj");
    ASSERT_TRUE(sample && other);
    ASSERT_EQ(w->GetActiveProject(), sample);
    ASSERT_EQ(sample->GetActiveConfigName(), "Debug");
  }
  // The interfaces of sample's Debug and Release, other's Debug and Release.
  std::vector<int> abis() const {
    return {sample->FindConfigByName("Debug")->GetAbi(), sample->FindConfigByName("Release")->GetAbi(),
            other->FindConfigByName("Debug")->GetAbi(), other->FindConfigByName("Release")->GetAbi()};
  }
  void set_abis(const std::vector<int>& v) {
    sample->FindConfigByName("Debug")->SetAbi(v[0]);
    sample->FindConfigByName("Release")->SetAbi(v[1]);
    other->FindConfigByName("Debug")->SetAbi(v[2]);
    other->FindConfigByName("Release")->SetAbi(v[3]);
  }

  fs::path dir;
  kzprj::CPrjProject *sample = nullptr, *other = nullptr;
};

// Dialog 5284 on sample's Debug: the General page lists both interfaces;
// a choice asks I0229W unless Ctrl, Alt and Shift are all held, Cancel
// puts the list back, and OK of the dialog stores the choice in every
// configuration of the project, or with the three keys in the shown one.
TEST_F(CallInterfaces, GeneralPageAsksUnlessCtrlAltShift) {
  struct Case {
    const char* what;
    Qt::KeyboardModifiers keys;
    int answer;
    std::vector<std::string> asked;
    int shown_after;
    std::vector<int> stored;
  };
  const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
  const std::vector<Case> cases = {
      {"asked, Cancel", {}, kzprj::kIdCancel, {"I0229W"}, 0, {0, 0, 0, 0}},
      {"asked, OK", {}, kzprj::kIdOk, {"I0229W"}, 1, {1, 1, 0, 0}},
      {"Ctrl+Alt+Shift", all, kzprj::kIdOk, {}, 1, {1, 0, 0, 0}},
      {"Ctrl+Shift only", Qt::ControlModifier | Qt::ShiftModifier, kzprj::kIdOk, {"I0229W"}, 1, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_abis({0, 0, 0, 0});
    Boxes boxes;
    boxes.answers = {c.answer};
    bool seen = false;
    kzui::push_modal_hook([&](QDialog* d) {
      auto* list = kzui::find_control_as<QComboBox>(d, 6284);
      auto* label = kzui::find_control_as<QLabel>(d, 6283);
      ASSERT_TRUE(list && label);
      seen = true;
      EXPECT_TRUE(list->isVisible() && label->isVisible() && list->isEnabled());
      ASSERT_EQ(list->count(), 2);
      EXPECT_EQ(list->itemText(0), text_of(kAbiDefault));
      EXPECT_EQ(list->itemText(1), text_of(kAbiOther));
      EXPECT_EQ(list->currentIndex(), 0);
      with_keys(list, c.keys, [&] {
        list->setCurrentIndex(1);
        emit list->activated(1);
      });
      EXPECT_EQ(boxes.codes, c.asked);
      EXPECT_EQ(list->currentIndex(), c.shown_after);
      QPushButton* ok = button(d, kzui::kIdOk);
      ASSERT_NE(ok, nullptr);
      ok->click();
    });
    EXPECT_EQ(kztolopt::RunToolOptionDialog(), 1);
    EXPECT_TRUE(seen);
    EXPECT_EQ(abis(), c.stored);
  }
}

// All configurations of sample shown while they differ: no entry chosen,
// and Cancel of I0229W goes back to none; OK stores the choice in both.
TEST_F(CallInterfaces, GeneralPageOfDifferingConfigurationsShowsNone) {
  set_abis({0, 1, 0, 0});
  Boxes boxes;
  boxes.answers = {kzprj::kIdCancel, kzprj::kIdOk};
  kzui::push_modal_hook([&](QDialog* d) {
    auto* targets = kzui::find_control_as<QComboBox>(d, 6075);
    auto* list = kzui::find_control_as<QComboBox>(d, 6284);
    ASSERT_TRUE(targets && list);
    ASSERT_EQ(targets->count(), 3);
    targets->setCurrentIndex(2);
    emit targets->activated(2);
    EXPECT_EQ(list->currentIndex(), -1);
    for (int expected : {-1, 1}) {
      list->setCurrentIndex(1);
      emit list->activated(1);
      EXPECT_EQ(list->currentIndex(), expected);
    }
    EXPECT_EQ(boxes.codes, (std::vector<std::string>{"I0229W", "I0229W"}));
    button(d, kzui::kIdOk)->click();
  });
  EXPECT_EQ(kztolopt::RunToolOptionDialog(), 1);
  EXPECT_EQ(abis(), (std::vector<int>{1, 1, 0, 0}));
}

// A project of type 4 shows the list disabled.
TEST_F(CallInterfaces, GeneralPageOfAKernivaProjectKeepsTheListDisabled) {
  sample->SetProjectType(4);
  bool seen = false;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* list = kzui::find_control_as<QComboBox>(d, 6284);
    ASSERT_NE(list, nullptr);
    seen = true;
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isEnabled());
    d->done(kzui::kIdCancel);
  });
  kztolopt::RunToolOptionDialog();
  EXPECT_TRUE(seen);
}

// With two interfaces the project file keeps each configuration's own.
TEST_F(CallInterfaces, TheProjectFileKeepsEachConfigurationsInterface) {
  set_abis({1, 0, 0, 1});
  for (kzprj::CPrjProject* p : {sample, other}) {
    ASSERT_EQ(p->GetConfigurationMode(), 2);
    ASSERT_TRUE(kzprj::WriteProjectFile(p, p->GetProjectFilePath()));
  }
  model().CloseWorkspace();
  Open();
  EXPECT_EQ(abis(), (std::vector<int>{1, 0, 0, 1}));
}

// The new project page lists both interfaces; OK asks I0227W when adding
// to the open workspace and some configuration of some project (active or
// not) uses another interface than the chosen one. Cancel keeps the page
// open with no folder made; the chosen interface is the page's result.
TEST_F(CallInterfaces, NewProjectPageAsksWhenTheWorkspaceMixes) {
  struct Case {
    const char* what;
    std::vector<int> workspace;
    bool add;
    int chosen;
    int answer;
    std::vector<std::string> asked;
    int result;
  };
  const std::vector<Case> cases = {
      {"all alike", {0, 0, 0, 0}, true, 0, kzprj::kIdOk, {}, 1},
      {"an inactive configuration differs, Cancel", {0, 1, 0, 0}, true, 0, kzprj::kIdCancel, {"I0227W"}, 0},
      {"an inactive configuration differs, OK", {0, 1, 0, 0}, true, 0, kzprj::kIdOk, {"I0227W"}, 1},
      {"the chosen one differs from all", {0, 0, 0, 0}, true, 1, kzprj::kIdOk, {"I0227W"}, 1},
      {"a new workspace", {0, 1, 0, 0}, false, 1, kzprj::kIdOk, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_abis(c.workspace);
    Boxes boxes;
    boxes.answers = {c.answer};
    const fs::path folder = dir / "new" / "p3";
    bool stayed = false;
    kzui::push_modal_hook([&](QDialog* d) {
      auto* list = kzui::find_control_as<QComboBox>(d, kzprjmod::kNewAbiList);
      auto* label = kzui::find_control_as<QLabel>(d, kzprjmod::kNewAbiLabel);
      ASSERT_TRUE(list && label);
      EXPECT_TRUE(list->isVisible() && label->isVisible() && list->isEnabled());
      ASSERT_EQ(list->count(), 2);
      EXPECT_EQ(list->itemText(0), text_of(kAbiDefault));
      EXPECT_EQ(list->itemText(1), text_of(kAbiOther));
      kzui::find_control_as<QLineEdit>(d, kzprjmod::kNewName)->setText(QStringLiteral("p3"));
      kzui::find_control_as<QLineEdit>(d, kzprjmod::kNewDirectory)->setText(QString::fromStdString(folder.string()));
      kzui::find_control_as<QRadioButton>(d, c.add ? kzprjmod::kNewAddToWorkspace : kzprjmod::kNewCreateWorkspace)
          ->click();
      list->setCurrentIndex(c.chosen);
      button(d, kzui::kIdOk)->click();
      stayed = d->isVisible();
      if (stayed) d->done(kzui::kIdCancel);
    });
    kzprjmod::NewSheetResult result;
    kzprjmod::MadeFolders made;
    EXPECT_EQ(kzprjmod::RunNewSheet(3, {}, result, made), c.result);
    EXPECT_EQ(boxes.codes, c.asked);
    EXPECT_EQ(stayed, c.result == 0);
    EXPECT_EQ(fs::exists(folder), c.result == 1);
    if (c.result) {
      EXPECT_EQ(result.call_interface, c.chosen);
    }
  }
}

// The interface chosen for a project added to the workspace is its
// configuration's.
TEST_F(CallInterfaces, TheChosenInterfaceReachesTheNewProject) {
  Boxes boxes;
  kzui::push_modal_hook([&](QDialog* d) {
    kzui::find_control_as<QLineEdit>(d, kzprjmod::kNewName)->setText(QStringLiteral("p3"));
    kzui::find_control_as<QLineEdit>(d, kzprjmod::kNewDirectory)
        ->setText(QString::fromStdString((dir / "new" / "p3").string()));
    kzui::find_control_as<QComboBox>(d, kzprjmod::kNewAbiList)->setCurrentIndex(1);
    button(d, kzui::kIdOk)->click();
  });
  ASSERT_EQ(kzprjmod::NewSheetWorker(1, {}), 1);
  EXPECT_EQ(boxes.codes, std::vector<std::string>{"I0227W"});
  kzprj::CPrjProject* p3 = model().GetWorkspace()->FindProject("p3.prj");
  ASSERT_NE(p3, nullptr);
  ASSERT_GE(p3->GetConfigCount(), 1);
  for (kzprj::ListPos pos = p3->GetFirstConfigPosition(); pos;)
    EXPECT_EQ(kzprj::CPrjProject::GetNextConfig(pos)->GetAbi(), 1);
}

// KERNIVA(ABS) on the new project page puts the list on the first
// interface and disables it; another type brings the earlier choice back.
TEST_F(CallInterfaces, NewProjectPageKernivaTypeHoldsTheFirstInterface) {
  bool seen = false;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* types = kzui::find_control_as<QListWidget>(d, kzprjmod::kNewTypeList);
    auto* list = kzui::find_control_as<QComboBox>(d, kzprjmod::kNewAbiList);
    ASSERT_TRUE(types && list);
    ASSERT_EQ(types->count(), 4);
    ASSERT_EQ(types->item(3)->text(), QStringLiteral("KERNIVA(ABS)"));
    seen = true;
    list->setCurrentIndex(1);
    struct Step {
      int type, shown;
      bool enabled;
    };
    for (const Step& s : std::vector<Step>{{3, 0, false}, {0, 1, true}, {3, 0, false}, {2, 1, true}}) {
      types->setCurrentRow(s.type);
      EXPECT_EQ(list->currentIndex(), s.shown) << "type row " << s.type;
      EXPECT_EQ(list->isEnabled(), s.enabled) << "type row " << s.type;
    }
    d->done(kzui::kIdCancel);
  });
  kzprjmod::NewSheetResult result;
  kzprjmod::MadeFolders made;
  EXPECT_EQ(kzprjmod::RunNewSheet(3, {}, result, made), 0);
  EXPECT_TRUE(seen);
}

// Under Xvfb (KZ_SCREENSHOT_DIR): the General page with the second
// interface chosen and the new project page with both lists, as pictures.
TEST_F(CallInterfaces, Screenshots) {
  const char* dir = std::getenv("KZ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "only under Xvfb";
  auto shoot = [dir](QWidget* w, const char* name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString((fs::path(dir) / name).string()), "PNG")) << name;
  };
  Boxes boxes;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* list = kzui::find_control_as<QComboBox>(d, 6284);
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(1);
    emit list->activated(1);
    shoot(d, "general_page_callif.png");
    d->done(kzui::kIdCancel);
  });
  kztolopt::RunToolOptionDialog();
  kzui::push_modal_hook([&](QDialog* d) {
    kzui::find_control_as<QLineEdit>(d, kzprjmod::kNewName)->setText(QStringLiteral("p3"));
    kzui::find_control_as<QRadioButton>(d, kzprjmod::kNewAddToWorkspace)->click();
    kzui::find_control_as<QComboBox>(d, kzprjmod::kNewAbiList)->setCurrentIndex(1);
    shoot(d, "new_project_callif.png");
    d->done(kzui::kIdCancel);
  });
  kzprjmod::NewSheetResult result;
  kzprjmod::MadeFolders made;
  kzprjmod::RunNewSheet(3, {}, result, made);
}

}  // namespace
