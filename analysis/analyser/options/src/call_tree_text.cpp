// The call tree's text lines, the rows of the function relation dialog and
// the member test of the analysis and compile runs.
#include "kzanalyser/compopt.h"
#include "kzanalyser/model.h"

namespace kzanalyser {

// Builds the text rows of the call tree and the function relation dialog. A node keeps its line in
// text_ and, given a counter and an owner vector, copies it into that shared vector, so nodes that
// share a counter fill one list in call order. RelationFunctionOfRow goes the other way from
// FuncRelationRowText and cuts the name back out of a row.
const char* CallTreeImageTag(int image) {
  switch (image) {
    case 1: return "[C]";
    case 2: return "[B]";
    case 3: return "[/]";
    case 5: return "[C(R)]";
    case 7: return "[Cpp]";
    default: return "";
  }
}

CallTreeTextNode& CallTreeTextNode::AddChild() {
  children_.push_back(std::make_unique<CallTreeTextNode>(owner_));
  return *children_.back();
}

void CallTreeTextNode::AppendLine(int image, const std::string& text, int depth, int* counter) {
  (void)value_;
  if (depth != 0) {
    for (int i = 0; i < depth; ++i) text_ += "  ";
    text_ += "+-";
  }
  text_ += CallTreeImageTag(image);
  text_ += text;
  if (!counter) return;
  if (owner_) {
    // Lines take the even slots only: counter 3 writes slot 6 and grows a shorter vector to 7
    // entries.
    const size_t slot = 2 * static_cast<size_t>(*counter);
    if (owner_->size() <= slot) owner_->resize(slot + 1);
    (*owner_)[slot] = text_;
  }
  ++*counter;
}

std::string FuncRelationRowText(const AnaFunction& f, const AnaFunction* current) {
  const char* tag = "";
  // The first match wins, so flags 4 and 8 together give "[U]".
  if (&f == current) tag = f.flags & 2 ? "[CR]" : "[FR]";
  else if (f.flags & 4) tag = "[U]";
  else if (f.flags & 8) tag = "[B]";
  else if (f.flags & 2) tag = "[C]";
  else if (f.flags & 1) tag = "[F]";
  std::string row = f.name + "  " + tag;
  if (row.size() > 1023) row.resize(1023);  // the row buffer's size
  return row;
}

std::vector<AnaFunction*> RelationCallees(const AnaFunction& current, bool show_bit4) {
  std::vector<AnaFunction*> out;
  for (AnaFunction* f : current.callees)
    if (f && (show_bit4 || !(f->flags & 4))) out.push_back(f);
  return out;
}

AnaFunction* RelationFunctionOfRow(const std::vector<AnaFunction*>& list, const std::string& row) {
  const std::string name = row.substr(0, row.find_first_of(" ["));
  for (AnaFunction* f : list)
    if (f && f->name == name) return f;
  return nullptr;
}

}  // namespace kzanalyser
