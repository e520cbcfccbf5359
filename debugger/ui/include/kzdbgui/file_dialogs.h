// kzdbgui/file_dialogs.h: the debugger's six file dialogs: the file name
// (typed or chosen with the common file dialog) and, for four of them, the
// fields of their own templates below it: the binary save range (2100), the
// load-module options (2105), the binary load address (2107) and the
// command file's run-minimised box (2110). F1 opens help context 0x20000 +
// the help id. OK reads the fields; a field that does not evaluate keeps
// the dialog open.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "kzdbg/value_field.h"

class QCheckBox;
class QLineEdit;

class CDebFileDlg : public QDialog {
 public:
  // open: an open dialog, else a save dialog; templateId 0: none.
  CDebFileDlg(bool open, uint32_t templateId, uint32_t helpId, std::string defaultExt, std::string filter,
              std::string fileName);
  ~CDebFileDlg() override;

  // Runs the dialog (or the runner tests install): 1 OK, 2 Cancel.
  int DoModal();
  // The fields into the members; false keeps the dialog open.
  virtual bool OnFileNameOK();
  virtual void OnInitDialog();
  void SetInitialDir(const std::string& dir) { initialDir_ = dir; }
  std::string GetPathName() const;
  uint32_t HelpId() const { return helpId_; }
  uint32_t TemplateId() const { return templateId_; }
  bool IsOpen() const { return open_; }
  const std::string& Filter() const { return filter_; }
  QLineEdit* NameEdit() const { return name_; }
  // Chooses the file with the common file dialog.
  void Browse();
  // Tests: runs in place of the modal loop; the runner fills the controls
  // and calls Accept (false: Cancel).
  using Runner = std::function<bool(CDebFileDlg&)>;
  static void SetRunner(Runner runner);
  // OK as the button: true when the dialog ended.
  bool Accept();
  // F1: the help context of the dialog (0: none).
  uint32_t HelpContext() const { return helpId_ ? 0x20000 + helpId_ : 0; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QLineEdit* addAddress(uint32_t labelId, uint32_t labelText, uint32_t editId);
  QCheckBox* addCheck(uint32_t id, uint32_t textId);

 private:
  bool open_;
  uint32_t templateId_, helpId_;
  std::string defaultExt_, filter_, initialDir_;
  QLineEdit* name_ = nullptr;
  bool ended_ = false;
};

class CFileSaveBinDlg : public CDebFileDlg {
 public:
  CFileSaveBinDlg(const std::string& filter, const std::string& fileName);
  bool OnFileNameOK() override;
  CExprValue m_start, m_end;
};

class CFileLoadAbsDlg : public CDebFileDlg {
 public:
  CFileLoadAbsDlg(const std::string& filter, const std::string& fileName);
  void OnInitDialog() override;
  bool OnFileNameOK() override;
  int m_debugInfoOnly = 0, m_autoMap = 1, m_onDemand = 0;
};

class CFileLoadBinDlg : public CDebFileDlg {
 public:
  CFileLoadBinDlg(const std::string& filter, const std::string& fileName);
  bool OnFileNameOK() override;
  CExprValue m_start;
};

class CFileLoadPrcDlg : public CDebFileDlg {
 public:
  CFileLoadPrcDlg(const std::string& filter, const std::string& fileName);
  bool OnFileNameOK() override;
  int m_minimised = 0;
};

class CFileReferDlg : public CDebFileDlg {
 public:
  CFileReferDlg(uint32_t helpId, const std::string& defaultExt, const std::string& filter, const std::string& fileName)
      : CDebFileDlg(true, 0, helpId, defaultExt, filter, fileName) {}
};

class CFileWriteDlg : public CDebFileDlg {
 public:
  CFileWriteDlg(uint32_t helpId, const std::string& defaultExt, const std::string& filter, const std::string& fileName)
      : CDebFileDlg(false, 0, helpId, defaultExt, filter, fileName) {}
  bool OnFileNameOK() override { return true; }
};
