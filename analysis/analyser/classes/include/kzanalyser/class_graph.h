// The class hierarchy window's document and picture. CClassGraphDoc takes
// one summary record per class from the class model when it is made and
// works on its own copies: which classes are shown (the whole hierarchy or
// the part around one class, a stack of 255 focus steps above the whole),
// their levels (the columns of the picture) and per level a ring of graph
// nodes with their base and derived links, the bases of a class with
// several bases grouped. ClassHierarchyPicture measures, places and draws
// the rings through a CGraphPainter (levels left to right, bases left of
// their derived classes); the view, printing and the BMP export all draw
// with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kzanalyser/classes.h"
#include "kzanalyser/graph_painter.h"

namespace kzanalyser {

// Focus kinds: all bases, all derived classes, both, direct neighbours,
// the whole hierarchy (slot 0 only).
enum FocusKind : int32_t { kFocusBases = 201, kFocusDerived = 202, kFocusBoth = 203, kFocusNeighbours = 204, kFocusWhole = 205 };

// A class as the document keeps it (the model's summary record with a
// copy of the name and the walks' scratch mark). Levels are plain ints.
struct ClassGraphRecord {
  uint32_t id = 0;
  std::string name;
  int32_t level = 0;
  uint8_t hidden = 0, non_abstract = 0;
  std::vector<uint32_t> base_ids, derived_ids;
  int16_t template_flag = 0;
  uint32_t line = 0;
  int32_t visited = 0;
};

struct ClassBox {
  uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct GraphNode {
  std::string name;
  uint32_t id = 0;
  uint8_t non_abstract = 0, hidden = 0;
  int32_t level = 0;
  GraphNode* next = nullptr;  // the ring of its level
  GraphNode* prev = nullptr;
  std::vector<GraphNode*> bases, derived;
  GraphNode* following = nullptr;  // ring order from the head; null on the last node
  ClassBox box;
  int32_t placed = 0;
  int16_t template_flag = 0;
};

struct GraphLevel {
  int32_t index = 0;
  uint32_t right_edge = 0;
  GraphNode* head = nullptr;
};

// The node every level-0 node has as its base, from which the layout
// starts; never drawn.
GraphNode& AppNode();

class CClassGraphDoc {
 public:
  static constexpr int32_t kMaxFocusLevel = 255;
  struct FocusEntry {
    int32_t class_id = 0;
    int32_t kind = 0;
  };

  // Copies the model's classes (names included) and shows the whole
  // hierarchy.
  explicit CClassGraphDoc(const ClassModel& model);
  // The box shown for a refused push ("Overflow FocusLevel"), and the
  // update of the class lists and of this document's views after every
  // rebuild.
  std::function<void(const std::string&)> message_box;
  std::function<void()> update_class_lists;

  void ShowWhole();
  void Focus(int32_t kind, bool push);
  void ToggleHidden();
  void Back();

  int32_t level_count() const { return level_count_; }
  int32_t class_count() const { return class_count_; }
  int32_t shown_count() const { return static_cast<int32_t>(shown_.size()); }
  int32_t focus_level() const { return focus_level_; }
  const FocusEntry* focus_slot(int32_t i) const {
    return i >= 0 && i <= kMaxFocusLevel && focus_[static_cast<size_t>(i)] ? &*focus_[static_cast<size_t>(i)] : nullptr;
  }
  // The class of the top focus step (0 at the whole hierarchy).
  uint32_t focus_class() const;
  bool show_hidden() const { return show_hidden_; }
  uint32_t current_class = 0;
  uint32_t highlighted_class = 0;
  const std::vector<ClassGraphRecord>& shown() const { return shown_; }
  const std::vector<ClassGraphRecord>& all() const { return all_; }
  std::vector<GraphLevel>& levels() { return levels_; }
  const std::vector<GraphLevel>& levels() const { return levels_; }
  GraphNode* FindNode(uint32_t id) const;
  const ClassGraphRecord* FindRecord(uint32_t id) const;

 private:
  ClassGraphRecord* Record(uint32_t id);
  void UpdateClassLists();
  bool ReachesVisible(const ClassGraphRecord& r, bool up);
  // Counts (copy false) or copies the classes of a walk from id.
  void Walk(uint32_t id, bool up, bool copy, bool skip_start, int32_t& count);
  void Take(const ClassGraphRecord& r, bool copy, int32_t& count);
  void BuildRings();
  void GroupBases();
  static void InsertAfter(GraphNode* a, GraphNode* n);
  static void Remove(GraphNode* x);

  int32_t level_count_ = 0;
  int32_t class_count_ = 0;
  std::vector<std::unique_ptr<FocusEntry>> focus_;  // 256 slots
  bool show_hidden_ = false;
  std::vector<ClassGraphRecord> shown_, all_;
  std::vector<GraphLevel> levels_;
  std::vector<std::unique_ptr<GraphNode>> nodes_;
  std::unordered_map<uint32_t, GraphNode*> by_id_;
  std::unordered_map<uint32_t, size_t> record_at_;  // id to its index in all_
  int32_t focus_level_ = 0;
};

// The face of the hierarchy's font: "ＭＳ ゴシック" with the Japanese user
// interface, else "Courier New".
std::string ClassGraphFontFace(bool japanese);

// The picture of a document: the view's metrics, layout cursor, picture
// size, print fields and scroll target, and the drawing routine.
class ClassHierarchyPicture {
 public:
  explicit ClassHierarchyPicture(CClassGraphDoc& doc) : doc_(doc) {}

  int32_t font_height = -11;  // -23, -20, ..., -5
  bool japanese = false;
  uint32_t char_w = 0, char_h = 0, H = 0, V = 0, U = 0, G = 0;
  uint32_t Y = 0, M = 0;
  uint32_t picture_w = 0, picture_h = 0;
  uint32_t print_columns = 0, print_lines = 0;
  GraphPoint print_offset;
  GraphPoint scroll_target;
  // The visible part of the picture (the client rectangle moved by the
  // scroll position), for the scroll target of the highlighted class.
  GraphRect visible;

  // Measures, lays out and draws; the painter's failures are thrown.
  void DrawClassHierarchy(CGraphPainter& p, bool printing);
  // The first node whose box holds the point (edges included), levels
  // from 0, rings from the head; null when none.
  GraphNode* HitTest(int32_t x, int32_t y) const;
  // Whether the line through S and T crosses another box of the node's
  // ring (a vertical line never does).
  bool EdgeBlocked(const GraphNode& n, GraphPoint s, GraphPoint t) const;

 private:
  void MeasureLevels(CGraphPainter& p);
  void PlaceNode(GraphNode* n, GraphNode* parent, uint32_t x, int32_t depth);
  void PlaceChildren(GraphNode* n, GraphNode* e, int32_t depth, bool from_4e);
  uint32_t ResolveOverlap(GraphNode* n);
  void AdvanceCursor(uint32_t y, uint32_t h);
  void ComputePictureSize();
  void DrawNode(CGraphPainter& p, GraphNode& n);
  GraphNode* FirstChild(const GraphNode* n, int32_t level) const;
  GraphLevel* Level(int32_t i);

  CClassGraphDoc& doc_;
};

}  // namespace kzanalyser
