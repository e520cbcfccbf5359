// The internal editor's settings sheet (pages 723 and 724) and the keyword
// list dialog (725). The sheet edits the application's IntEditorSettings;
// pages never shown leave their part of the record as it was. Keyword
// files are written by the keyword dialog's OK, not by the sheet's.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "kzanalyser/state.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"

class QListWidget;

namespace kzsettings {
class Profile;
}

namespace kzanaintedit {

class CColorSwatchButton;

// What the sheet works on. Paths are native.
struct IntEditorHost {
  kzanalyser::IntEditorSettings* settings = nullptr;
  std::string tool_root;                 // native, no trailing "/"
  std::string user_func_file;            // in and out
  kzsettings::Profile* profile = nullptr;
  std::function<QString(int)> text;      // the program's strings
  // The program's boxes (message box type, string id, text); the
  // framework's message box when not set.
  std::function<int(uint32_t type, int id, const QString& text)> box;
  int Box(QWidget* parent, uint32_t type, int id, const QString& text) const;
};

class CIntEditorSheet;

class CIntEditorPage1 : public kzui::PropertyPage {
 public:
  explicit CIntEditorPage1(CIntEditorSheet& sheet);
  bool on_init_dialog() override;
  bool on_apply() override;

 protected:
  void build() override;

 private:
  CIntEditorSheet& sheet_;
  std::array<uint32_t, 8> colours_{};  // the seven pairs, then colErrorTag
};

class CIntEditorPage2 : public kzui::PropertyPage {
 public:
  explicit CIntEditorPage2(CIntEditorSheet& sheet);
  bool on_init_dialog() override;
  bool on_apply() override;
  // Buttons 1214 (keyword lists) and 1281 (the user function file).
  void OnKeywords();
  void OnBrowseUserFunc();
  const std::string& user_func_file() const { return user_func_file_; }
  bool initialised() const { return initialised_; }

 protected:
  void build() override;

 private:
  void UpdateEnables();
  CIntEditorSheet& sheet_;
  std::array<uint32_t, 6> colours_{};  // C, C++, asm, ext, user functions, search result
  std::array<std::vector<std::string>, 5> lists_;
  std::string user_func_file_;
  bool initialised_ = false;
};

class CIntEditorSheet : public kzui::PropertySheet {
 public:
  CIntEditorSheet(QWidget* parent, IntEditorHost& host);
  ~CIntEditorSheet() override;
  IntEditorHost& host() { return host_; }
  QString text(int id) const { return host_.text ? host_.text(id) : QString(); }
  std::string header() const;
  CIntEditorPage1* page1() const { return page1_; }
  CIntEditorPage2* page2() const { return page2_; }

 private:
  IntEditorHost& host_;
  CIntEditorPage1* page1_;
  CIntEditorPage2* page2_;
};

class CKeywordDlg : public kzui::Dialog {
 public:
  CKeywordDlg(QWidget* parent, std::array<std::vector<std::string>, 5>& lists, const IntEditorHost& host);
  int kind = 1;  // 0 to 4

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void Refill();
  void SetButtons();
  void Select(int row);
  bool Duplicate(const std::string& word);
  std::array<std::vector<std::string>, 5>& lists_;
  const IntEditorHost& host_;
  QListWidget* box_ = nullptr;
};

}  // namespace kzanaintedit
