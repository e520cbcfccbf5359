// Dialog 5295, the workspace settings.
#include "kzprjmod/wsp_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/strings.h"
#include "kzui/dialog.h"
#include "dialog_rows.h"
#include "option_tree.h"

namespace kzprjmod {

namespace {

// Shows three workspace settings as groups of three radio items and writes the choices back on OK.
// One table row describes each setting, with its texts and its get and set functions. build()
// creates the tree that on_init_dialog() fills from the getters; clicks then change only the
// dialog's own copy, so the settings stay as they were until on_ok().
struct WspSetting {
  int mark;
  uint32_t group;
  uint32_t values[3];
  const char* group_text;
  const char* value_texts[3];
  int (*get)();
  void (*set)(int);
};

// A value's position in its row is the value passed to the setter, so reordering the texts changes
// what is stored.
const WspSetting kWspSettings[] = {
    {4096, 8638, {8524, 8521, 8522}, "ﾜｰｸｽﾍﾟｰｽｵｰﾌﾟﾝ時のﾃﾞﾊﾞｯｸﾞ",
     {"ﾃﾞﾊﾞｯｸﾞを開始しない", "ﾃﾞﾊﾞｯｸﾞを開始する", "ｳｨｻﾞｰﾄﾞを起動して開始する"}, &GetWsDebugExec, &SetWsDebugExec},
    {8192, 8639, {8525, 8526, 8523}, "ﾃﾞﾊﾞｯｸﾞ終了時にﾃﾞﾊﾞｯｶﾞｾｯﾄｱｯﾌﾟﾌｧｲﾙ(ﾃﾞﾊﾞｯｸﾞ環境)の保存",
     {"保存しない", "保存する", "保存を問い合わせる"}, &GetWsAutoSave, &SetWsAutoSave},
    {16384, 8640, {8667, 8668, 8669}, "ﾒｲｸ/ﾋﾞﾙﾄﾞ後のﾀｰｹﾞｯﾄﾌｧｲﾙの自動ﾛｰﾄﾞ(ﾃﾞﾊﾞｯｸﾞｾｯｼｮﾝ)",
     {"ﾛｰﾄﾞしない", "ﾛｰﾄﾞする", "ﾛｰﾄﾞを問い合わせる"}, &GetWsAutoLoad, &SetWsAutoLoad},
};

QString wsp_text_of(uint32_t id, const char* fallback) { return QString::fromStdString(ModuleText(id, fallback)); }

class CManGuiWspSetting : public kzui::Dialog {
 public:
  explicit CManGuiWspSetting(QWidget* parent) : kzui::Dialog(parent) {}

 protected:
  void build() override {
    const bool ja = CManagerModule::instance().language() == 17;
    kzui::set_control_id(this, 5295);
    setWindowTitle(QString::fromUtf8(ja ? "ﾜｰｸｽﾍﾟｰｽの設定" : "Workspace Settings"));
    auto* label = new QLabel(QString::fromUtf8(ja ? "設定(&S):" : "&Settings:"), this);
    kzui::set_control_id(label, 6159);
    tree_ = new OptionTree(this);
    kzui::set_control_id(tree_, kWspSettingTree);
    // The buddy makes the label's Alt+S shortcut move the focus to the tree.
    label->setBuddy(tree_);
    QHBoxLayout* buttons = ok_cancel_row(this, QString::fromUtf8(ja ? "ｷｬﾝｾﾙ" : "Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(tree_, 1);
    layout->addLayout(buttons);
    resize(460, 330);
  }

  // The groups at the root, expanded, each with its three radio items; the
  // current value's item on.
  bool on_init_dialog() override {
    const QIcon group_icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (size_t g = 0; g < std::size(kWspSettings); ++g) {
      const WspSetting& s = kWspSettings[g];
      // A stored value outside 0 to 2 turns no item on, and OK leaves it alone unless the user
      // picks one.
      values_[g] = s.get();
      QTreeWidgetItem* group = tree_->add_group(wsp_text_of(s.group, s.group_text), nullptr, group_icon);
      for (int v = 0; v < 3; ++v) {
        QTreeWidgetItem* item = tree_->add_radio(group, s.mark + v, wsp_text_of(s.values[v], s.value_texts[v]), values_[g] == v);
        // Group and value are packed into one number: group 2, value 1 gives 7, which the handler
        // below splits into 7 / 3 = 2 and 7 % 3 = 1.
        item->setData(0, Qt::UserRole, static_cast<int>(g) * 3 + v);
      }
    }
    tree_->option_changed = [this](QTreeWidgetItem* item) {
      const int at = item->data(0, Qt::UserRole).toInt();
      values_[at / 3] = at % 3;
    };
    return kzui::Dialog::on_init_dialog();
  }

  // Only the settings that changed are written.
  void on_ok() override {
    // The getter is read again here, so the comparison is with the setting as it is now, not as it
    // was when the dialog opened.
    for (size_t g = 0; g < std::size(kWspSettings); ++g)
      if (values_[g] != kWspSettings[g].get()) kWspSettings[g].set(values_[g]);
    kzui::Dialog::on_ok();
  }

 private:
  OptionTree* tree_ = nullptr;
  // One entry per row of kWspSettings, indexed by group; a fourth row needs a larger array.
  int values_[3] = {};
};

}  // namespace

int RunWorkspaceSettingDialog(QWidget* parent) {
  CManGuiWspSetting d(parent);
  return d.do_modal();
}

}  // namespace kzprjmod
