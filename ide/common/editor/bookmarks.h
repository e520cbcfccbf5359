// The bookmark list dialog (4307, modeless): the bookmarks of the open
// editor windows and of the closed files of the store, with add, delete
// and jump.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

namespace kzcmn {

class CYiiEdDataBase;

class BookmarkDialog : public QDialog {
 public:
  explicit BookmarkDialog(CYiiEdDataBase& store);
  // Rebuilds the list from the open documents and the store.
  void Rebuild();
  void UpdateButtons();
  void OnAdd();
  void OnDelete();
  void OnJump();
  QListWidget* list() const { return list_; }
  // The list's texts, in order.
  std::vector<std::string> Items() const;

 private:
  CYiiEdDataBase& store_;
  QListWidget* list_;
};

// Splits "PATH:LINE" at the last colon; false without one.
bool split_bookmark(const std::string& text, std::string* path, uint32_t* line);
// Rebuilds the dialog when it is visible.
void rebuild_bookmarks_if_visible();
// Opens the dialog: rebuilt, shown, raised.
void show_bookmark_dialog();

}  // namespace kzcmn
