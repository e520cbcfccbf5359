// The save rule of the suite's documents (project files, workspaces, option
// data): the folder's writers take turns, a file changed on the disk since
// the program read it is not written over, the new text goes through a
// temporary beside the file and a rename, temporaries of a killed save go at
// the next save, and files that belong together are put in place as one set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kzsys/files.h"

namespace kzsys {

// An exclusive lock on the folder of a file, the one the settings files'
// writers take too: held while a save checks what is on the disk and puts
// its file in place, so that no other program writes between the two. It
// waits for its turn. Turns nest within a process (a save inside a save of
// the same folder), and the threads of a process take turns too.
class FolderTurn {
 public:
  explicit FolderTurn(const std::string& file);
  ~FolderTurn();
  FolderTurn(const FolderTurn&) = delete;
  FolderTurn& operator=(const FolderTurn&) = delete;
  // False when the folder could not be opened or locked (errno).
  bool held() const { return held_; }

 private:
  std::string folder_;
  bool held_ = false;
};

enum class SaveResult {
  saved,
  changed,  // the file on the disk is no longer the one read: nothing written
  failed,   // a write, close or rename failed (errno): the old file kept
};

// Saves text over path by the rule above: under the folder's turn, refused
// with changed when the file's stamp is no longer held (the stamp taken
// when the program read it; held.exists false: refused when a file is there
// now), else written (mode -1: the mode of the file it replaces, or the
// usual one) and held set to the new file's stamp. A set left by a killed
// save of path is finished first and stale temporaries of path removed.
// check false writes without the comparison (Save As over a file the person
// chose).
SaveResult save_document(const std::string& path, std::string_view text, FileStamp& held, bool check = true,
                         int mode = -1);

// Files that belong together (a project file and its option data) put in
// place as one: while a FileSet is open on a thread, every durable commit
// of an OutputFile (write_file_atomic included) on that thread leaves its
// complete temporary file and records it instead of renaming it. commit()
// then writes a record of the whole set beside the first file, renames every
// temporary over its file and removes the record; a save killed after the
// record is finished by finish_file_set at the next open or save, one killed
// before it leaves the old files. A set not committed removes its
// temporaries. Sets do not nest.
class FileSet {
 public:
  FileSet();
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;
  // Puts the recorded files in place; false (errno) when the record could
  // not be written (nothing renamed) or a rename failed (the record stays
  // for finish_file_set).
  bool commit();
  // The files recorded so far.
  std::vector<std::string> targets() const;

  struct Entry {
    std::string temp, dest;
  };
  // Called by OutputFile::commit: true when a set takes the temporary.
  static bool take(const std::string& temp, const std::string& dest);

 private:
  std::vector<Entry> entries_;
  bool active_ = true;
};

// Finishes the set a killed save of path (any of its files' first one)
// left: the temporaries the record names renamed over their files, the
// record removed. Returns true when a set was finished.
bool finish_file_set(const std::string& path);

// The record a FileSet of first file path writes: "." + name + ".set".
std::string file_set_record(const std::string& path);

// True when the native path lies in the native folder (or is the folder),
// its links and ".." followed as far as they exist: the test a path read
// from a project file passes before a program writes there.
bool inside_folder(const std::string& folder, const std::string& path);

}  // namespace kzsys
