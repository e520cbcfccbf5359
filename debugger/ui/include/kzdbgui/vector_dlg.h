// kzdbgui/vector_dlg.h: the vector dialogs: the table of the 256
// interrupt vectors (2121) with their addresses, symbols and causes, the
// copy of vectors into a new table (2122) and the edit of one vector
// (2123); the jump shows a vector's code in the source window.
#pragma once

#include <cstdint>
#include <string>

#include "kzdbg/value_field.h"
#include "kzui/dialog.h"

class QComboBox;
class QTreeWidget;

class CVectorCopyDlg : public kzui::Dialog {
 public:
  explicit CVectorCopyDlg(QWidget* parent = nullptr);
  int m_copyMode = 0;  // 0 all, 1 the debugger's, 2 the vector m_vectorNumber
  CExprValueEx m_vectorNumber{0, 1};
  CExprValue m_baseAddress;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void applyMode();
  QComboBox* m_pMode = nullptr;
};

class CVectorEditDlg : public kzui::Dialog {
 public:
  explicit CVectorEditDlg(QWidget* parent = nullptr);
  CExprValueEx m_vectorNumber{0, 1};
  CExprValue m_address;
  std::string m_causeText;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
};

class CVectorDlg : public kzui::Dialog {
 public:
  explicit CVectorDlg(QWidget* parent = nullptr);
  void OnCopy();
  void OnEdit();
  void OnJump();
  void Fill();
  void RefreshRow(int n);
  // The list never loses its selection: without one the row selected
  // last is selected again.
  void Resync();
  QTreeWidget* List() const { return m_list; }
  int m_lastSelected = 0;

 protected:
  void build() override;
  bool on_init_dialog() override;

 private:
  int firstSelected(int from) const;
  QTreeWidget* m_list = nullptr;
};
