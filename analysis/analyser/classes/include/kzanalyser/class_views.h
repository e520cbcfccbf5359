// The class windows: CClassGraphView (the hierarchy on a scroll area
// through the tile cache, with the overview, zoom, focus commands, the
// context menu of menu 107, printing over a grid of pages and the BMP
// export), the class, inheritance and usage lists, the friend list, the
// summary form and the namespace list and contents. Every list is a
// CReportListCtrl; lists that name a "ListViewColumn\..." section keep
// their column widths there. What the windows ask of the program (texts,
// boxes, menus, files, the class views of the current class, the source
// request) goes through ClassViewHost.
#pragma once

#include <QAbstractScrollArea>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzanaexted/report_list.h"
#include "kzanalyser/class_graph.h"
#include "kzanalyser/graph_marks.h"
#include "kzanalyser/namespaces.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QMenu;

namespace kzprint {
class PrintSurface;
}
namespace kzsettings {
class Profile;
}

namespace kzanalyser {

enum ClassViewText : int {
  kTextClassHierarchy = 2190,
  kMsgNoClass = 2191,
  kTextClassList = 2192,
  kMsgNoMembers = 2202,
  kTextSummaryTitle = 2203,
  kMsgNoDataMembers = 2294,
  kMsgNoMemberFunctions = 2295,
  kTextNoSpecialKind = 2293,
  kMsgClassTooLarge = 2674,
  kMsgClassGraphError = 2709,
};

class ClassViewHost {
 public:
  virtual ~ClassViewHost() = default;
  // A text of the tables (code page 932 with the Japanese interface).
  virtual std::string Text(int id) = 0;
  // kind 0x10 error, 0x30 warning, 0x40 information.
  virtual int Box(int kind, int id, const std::string& text) = 0;
  virtual bool Japanese() { return false; }
  // The main frame's printing flag, set while the view prints or is
  // previewed.
  virtual void FramePrinting(bool on) { (void)on; }
  // The save dialog of the BMP export (filter 2173, title 2675) with the
  // proposed name; true with a native path.
  virtual bool BitmapFileName(const std::string& proposed, std::string& path) {
    (void)proposed, (void)path;
    return false;
  }
  virtual std::string ProjectFile() { return {}; }
  virtual void RunMenu(QMenu& menu, const QPoint& global);
  // OpenFileAtLine.
  virtual void OpenFile(const std::string& path, int32_t line) { (void)path, (void)line; }
  // Command 33046: the source of the class (the main frame's class source
  // request and message 2043).
  virtual void ClassSource(uint32_t class_id) { (void)class_id; }
  // Commands 32958 to 32961 of the hierarchy: the summary, inheritance,
  // usage or friend window of the current class.
  virtual void OpenClassView(uint32_t command) { (void)command; }
  // The settings of the list columns (null: widths not kept).
  virtual kzsettings::Profile* Profile() { return nullptr; }
};

// The file whose logic chart shows a class (command 33046): its definition
// file when that is a source of the project (without regard to case, "/"
// read as "\\"), else the first source whose include list holds it;
// empty when neither.
std::string ResolveClassSourcePath(const std::string& definition_file, const std::vector<std::string>& sources,
                                   const std::vector<IncludeRecord>& includes);

// The class source request of a class (GetClassSourceLocation): its name,
// definition file and line and the resolved path above; false when the id
// names no class.
bool GetClassSourceLocation(const ClassModel& classes, uint32_t class_id, const std::vector<std::string>& sources,
                            const std::vector<IncludeRecord>& includes, ClassSourceLocation& out);

// "%s" (and "%1") of a text replaced by the argument.
std::string FormatWith(std::string text, const std::string& arg);

class CClassGraphView : public QAbstractScrollArea {
 public:
  CClassGraphView(CClassGraphDoc& doc, ClassViewHost& host, QWidget* parent = nullptr);
  ~CClassGraphView() override;

  void OnInitialUpdate();
  // Measures the picture, caps it at the maximum extent (2674 once per
  // update when cut), scrolls to a pending target, resets the tiles and
  // the overview.
  void OnUpdate();
  bool OnCommand(uint32_t id);
  static bool HandlesCommand(uint32_t id);
  struct CmdState {
    bool enabled = true, checked = false;
  };
  CmdState UpdateCommand(uint32_t id);
  // A press in picture pixels: right picks the current class (0 on empty
  // space) and shows sub-menu 0 or 1 of menu 107; left navigates by the
  // overview. The menu's items, for the probes.
  enum class Press { left, right };
  void Click(int32_t x, int32_t y, Press press);
  std::vector<uint32_t> MenuItems(int submenu) const;

  // Prints over pages across and down; the number of pages.
  int Print(kzprint::PrintSurface& surface);
  // The pagination of a print surface (lines per page, characters per
  // line, pages across and down).
  struct Pages {
    int lines = 0, chars = 0, across = 0, down = 0;
  };
  Pages Paginate(int horz, int vert) const;
  // The print offset of a page (from 1): its column and row in the grid.
  GraphPoint PageOffset(int page, const Pages& g) const;
  // The export image (cut to the maximum extent); empty when it cannot be
  // made.
  QImage RenderBitmap();
  // Command 33031 with the host's file dialog; to a path: 1, or 0 after
  // 2175 (no file left).
  int SaveBitmap(const std::string& native_path);

  CClassGraphDoc& doc() { return doc_; }
  ClassHierarchyPicture& picture() { return pic_; }
  int zoom() const { return zoom_; }
  int32_t max_extent = 300000;
  GraphSize picture_size() const { return {recorded_w_, recorded_h_}; }
  GraphPoint scroll_position() const;
  void ScrollViewTo(int32_t x, int32_t y);
  CTileGrid& grid() { return grid_; }
  int last_error() const { return last_error_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ZoomTo(uint32_t command);
  void ShowError(int code);
  void UpdateScrollBars();
  bool Navigate(int32_t x, int32_t y);

  CClassGraphDoc& doc_;
  ClassHierarchyPicture pic_;
  ClassViewHost& host_;
  int32_t recorded_w_ = 2000, recorded_h_ = 2000;
  CTileGrid grid_;
  CNavigationOverview overview_;
  bool dragging_ = false;
  int zoom_ = 100;
  int last_error_ = 0;
  bool showing_error_ = false;
};

// A report list whose columns come from string ids, with widths read from
// "Column<i>" of its section (0 or none: the header's width plus 30) and
// written back when it goes. Without a section the given widths are used.
class ClassReportList : public kzexted::CReportListCtrl {
 public:
  ClassReportList(ClassViewHost& host, std::string section, const std::vector<int>& headers,
                  const std::vector<int>& fixed_widths = {}, QWidget* parent = nullptr);
  ~ClassReportList() override;
  int column_count() const { return columnCount(); }
  // The header's text width plus 30.
  int DefaultWidth(int column) const;

 private:
  ClassViewHost& host_;
};

// The ruled print of a report list: the title, one table row per item
// (cells wrapped at the column limits), the page number ("Page%d" or
// "page%d") at the bottom; the number of pages.
struct RuledListForm {
  std::string title;
  std::vector<size_t> limits;  // characters per column
  std::string page_format;     // "Page%d" or "page%d"
  bool centred_title = false;  // the namespace contents' title position
};
int PrintRuledList(kzprint::PrintSurface& surface, const QTreeWidget& list, const RuledListForm& form,
                   const std::string& face, bool japanese);
// The namespace contents' print title: the part from the first "[" cut to
// 14 + "..." + 14 bytes when longer than 35 (15 on a side that would cut a
// double-byte character).
std::string ShortenPrintTitle(const std::string& title);

// The class list (all classes of the hierarchy document): sorting by name
// or file, the highlighted class of the graph, the source request.
class CClassListView : public QWidget {
 public:
  CClassListView(CClassGraphDoc& doc, const ClassModel& model, ClassViewHost& host, QWidget* parent = nullptr);
  void OnUpdate();
  ClassReportList& list() { return *list_; }
  void ColumnClick(int column);
  // A row chosen (the graph's highlighted class and its scroll target).
  void RowChosen();
  void ContextMenu(const QPoint& global);
  bool OnCommand(uint32_t id);
  int Print(kzprint::PrintSurface& surface);
  int sort_key() const { return sort_key_; }
  // Told after the graph's highlighted class changed.
  std::function<void()> graph_changed;

 private:
  void Sort();
  struct Row {
    uint32_t id;
    std::string name, file;
  };
  std::vector<Row> rows_;
  CClassGraphDoc& doc_;
  const ClassModel& model_;
  ClassViewHost& host_;
  ClassReportList* list_;
  int sort_key_ = 0;
  bool flags_[2] = {true, true};
};

// A window of one class (inheritance, usage, friends, summary): the class
// it was opened for.
class ClassWindow : public QWidget {
 public:
  using QWidget::QWidget;
  uint32_t class_id = 0;
  uint32_t command = 0;  // 32958 summary, 32959 inheritance, 32960 usage, 32961 friends
};

// Each opens for the current class of the hierarchy document; null (after
// its box) when the class has nothing to show.
ClassWindow* MakeInheritanceView(CClassGraphDoc& doc, const ClassModel& model, ClassViewHost& host);
ClassWindow* MakeUsageView(CClassGraphDoc& doc, const ClassModel& model, ClassViewHost& host);
ClassWindow* MakeFriendView(CClassGraphDoc& doc, const ClassModel& model, ClassViewHost& host);
ClassWindow* MakeSummaryView(CClassGraphDoc& doc, ClassModel& model, ClassViewHost& host);
// The summary's scroll height for a row height h: 7*10 + 6h + 202.
int SummaryScrollHeight(int h);

// The namespace list (ids 1000, 1001, ... in model order) and the contents
// of one namespace.
class CNameSpaceView : public QWidget {
 public:
  CNameSpaceView(const NamespaceModel& model, ClassViewHost& host, QWidget* parent = nullptr);
  ClassReportList& list() { return *list_; }
  // The selected item becomes the chosen namespace (false when none).
  bool Choose();
  int32_t chosen_id = 0;
  std::string chosen_name;
  // Command 33001: the contents of the chosen namespace (the program
  // activates an open one).
  std::function<void()> show_contents;
  bool OnCommand(uint32_t id);
  void ContextMenu(const QPoint& global);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ClassViewHost& host_;
  ClassReportList* list_;
};

class CNameSpaceContentsView : public QWidget {
 public:
  // Null (after its box) when the namespace has no member.
  static CNameSpaceContentsView* Make(const NamespaceModel& model, int32_t id, const std::string& name,
                                      ClassViewHost& host);
  ClassReportList& list() { return *list_; }
  int32_t namespace_id() const { return id_; }
  int Print(kzprint::PrintSurface& surface);

 private:
  CNameSpaceContentsView(ClassViewHost& host, int32_t id);
  ClassViewHost& host_;
  int32_t id_;
  ClassReportList* list_;
};

}  // namespace kzanalyser
