// The main frame's editor side: the outside editor list (loaded when the
// frame is made, saved at shut-down), the internal editor's documents,
// the opener that OpenFileAtLine uses with both, and the stop notice of a
// compile run.
#pragma once

#include <memory>
#include <string>

#include "kzanaexted/ext_editor_list.h"
#include "kzanaintedit/editor_view.h"
#include "kzanalyser/main_frame.h"
#include "kzanalyser/stop_notice.h"

namespace kzanalyser {

class FrameEditors {
 public:
  explicit FrameEditors(CMainFrame& frame);
  ~FrameEditors();

  kzexted::CExtEditorList& ext_editors() { return list_; }
  kzanaintedit::CIntEditorDocs& documents() { return *docs_; }
  // OpenFileAtLine with the list's selected editor, else the internal one.
  AnaFrameEditor& opener() { return opener_; }
  // Command 32945: missing programs leave the list (2833), then dialog 761.
  int ExternalEditorSettings();
  // Command 33021: the settings sheet; OK updates every view.
  int EditorSettingsSheet();
  // Command 33004: dialog 718 for the current compiler; after OK the
  // compiler's folder and its standard include folder.
  int CompilerEnvironment();
  // The shut-down's save: the settings record, then the list.
  void SaveAtExit();
  // The active internal editor view; null without one.
  kzanaintedit::CIntEditorView* ActiveView() const;
  // Command 33003's notice and message 2045's end of it.
  void ShowStopNotice();
  void EndStopNotice();
  CStopNoticeDlg* stop_notice() const { return notice_.get(); }
  const std::string& user_func_file() const { return user_func_; }
  // The program's box of a message box type (its icon kind), id and text.
  int Box(uint32_t type, int id, const QString& text);

 private:
  class Site;
  class Opener : public AnaFrameEditor {
   public:
    explicit Opener(FrameEditors& e) : e_(e) {}
    void Open(const std::optional<std::string>& file, int32_t line) override;

   private:
    FrameEditors& e_;
  };
  CMainFrame& frame_;
  kzexted::CExtEditorList list_;
  std::string user_func_;  // native
  std::unique_ptr<Site> site_;
  std::unique_ptr<kzanaintedit::CIntEditorDocs> docs_;
  Opener opener_{*this};
  AnaLauncher launcher_;
  std::unique_ptr<CStopNoticeDlg> notice_;
};

}  // namespace kzanalyser
