// The add-members dialog's lists: the member kinds it offers and the insert
// positions (a project, or a folder inside it) of the open workspace, in
// their text form "\"NAME\"FOLDER\SUB" (the project's file name without its
// extension between double quotes, then the folder path, none for the
// project itself).
#pragma once
#include <string>
#include <vector>

namespace kzprj {
class CPrjFileItem;
class CPrjFolder;
class CPrjProject;
}  // namespace kzprj

namespace kzprjmod {

struct MemberKindEntry {
  std::string text;
  int kind;  // 0 automatic (from the extension)
};
// The nine kinds in the dialog's order.
std::vector<MemberKindEntry> MemberKindEntries();

std::string InsertPositionText(const std::string& project_file, const std::string& folder_path);
// Every project of the workspace in its order, each followed by its folders
// (the fixed "Dependencies" and "Debug" folders at its top left out; none
// for a project kept in the earlier single-configuration layout).
std::vector<std::string> InsertPositionEntries();
// The position of an item (a folder or a file; null: the first item of the
// active project); "" without a project.
std::string DefaultInsertPosition(kzprj::CPrjFileItem* item);
// The project and folder (null: its top) a position names; false when no
// project of the workspace has that name.
bool ParseInsertPosition(const std::string& text, kzprj::CPrjProject*& project, kzprj::CPrjFolder*& folder);

}  // namespace kzprjmod
