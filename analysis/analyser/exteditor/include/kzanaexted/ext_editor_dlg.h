// CExtEditorDlg: the outside editor list edited in a dialog (the
// analyser's 761, the checker's 838: the policy of the list decides). The
// rows are working copies; OK rebuilds the list from them, Cancel leaves it.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "kzanaexted/ext_editor_list.h"
#include "kzui/dialog.h"

class QLabel;

namespace kzsettings {
class Profile;
}

namespace kzexted {

class CReportListCtrl;

class CExtEditorDlg : public kzui::Dialog {
 public:
  // text gives the program's string of an id; profile is where a policy
  // that saves at OK writes the list (may be null otherwise).
  CExtEditorDlg(QWidget* parent, CExtEditorList& list, std::function<QString(int)> text,
                kzsettings::Profile* profile = nullptr);
  ~CExtEditorDlg() override;

  // The program's boxes (message box type, string id, text) and the answer;
  // the framework's message box when not set.
  std::function<int(uint32_t type, int id, const QString& text)> box;
  // The program's help for the Help button; the keyword help of the
  // policy's string when not set.
  std::function<void()> help;

  // Preset by the caller before do_modal.
  int Use = 0;
  int current = 0;
  QString Name, Path, Dir, CommandLine;
  // The caller's preset: Use from the list, the selected entry's fields.
  void PresetFromList();

  void InsertEditorItem(const ExtEditorEntry& entry);
  void SelectEditorItem(int row, bool set_state);
  void UpdateControls();
  int GetSelectedIndex() const;
  CReportListCtrl* list_control() const { return list_; }
  const std::vector<ExtEditorEntry>& rows() const { return rows_; }

 protected:
  void build() override;
  void do_data_exchange(kzui::DataExchange& dx) override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  const ExtEditorControls& ids() const { return list_ref_.policy().controls; }
  const ExtEditorTexts& tx() const { return list_ref_.policy().texts; }
  int Box(int id, const QString& arg, uint32_t type);
  // Add's and Modify's checks; modify: the loaded name may stay.
  bool CheckFields(bool modify);
  void ShowIcon();
  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnBrowseProgram();
  void OnBrowseFolder();
  ExtEditorEntry FieldsEntry() const;
  void ToControls();
  bool to_controls_ = false;

  CExtEditorList& list_ref_;
  std::function<QString(int)> text_;
  kzsettings::Profile* profile_;
  std::vector<ExtEditorEntry> rows_;
  QString loaded_name_;
  bool notify_ = false;
  CReportListCtrl* list_ = nullptr;
  QLabel* icon_ = nullptr;
};

}  // namespace kzexted
