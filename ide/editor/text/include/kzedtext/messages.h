// The editor's message and string texts by id (code page 932) and the
// formatting of their inserts ("%lu", "%s" in order; "%1", "%2!u!" by
// position).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kzedtext {

// Message ids the text core raises.
enum : int {
  kMsgLineTooLong = 1411,
  kMsgNoMemory = 1412,
  kMsgFoundCount = 1413,
  kMsgReplacedCount = 1414,
  kMsgCKeywordsMissing = 1419,  // 1419-1422 by kind C, ASM, extended, C++
  kMsgNoSuchLine = 1423,
  kMsgKeywordCreate = 1427,
  kMsgKeywordRead = 1428,
  kStrKindNameC = 1429,  // 1429-1436 kind names by bit number
  kMsgStackAlloc = 1470,
  kStrUndo = 1471,
  kStrRedo = 1472,
  kMsgUndoLost = 1473,
};

// The text of an id; empty when the table has none.
const std::string& MessageText(int id);
std::string FormatMessage(int id, std::initializer_list<std::string_view> args);
std::string FormatText(std::string_view fmt, std::initializer_list<std::string_view> args);

}  // namespace kzedtext
