// kzdbgui/trc_search.h: the trace search sheet (caption 8160), modeless:
// the address page (2238) and the data page (2239; the ICDTR page 2240 in
// its place when the engine offers register search) find the next frame
// that matches from a start frame, show it in the trace window and move
// the start one frame on. The conditions and the find-next step are here
// without a widget.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

struct TargetAddress;

// The 15-word conditions of the pages (frames in the trace window's
// numbers; the start and end words are set by the find-next step).
void TrcSearchAddressCondition(uint32_t c[15], uint32_t address, uint32_t mask);
// sizeIndex: 0 all sizes, 1-3 byte, halfword, word.
void TrcSearchDataCondition(uint32_t c[15], uint64_t data, uint64_t mask, int sizeIndex);
void TrcSearchIcdtrCondition(uint32_t c[15], uint64_t data, uint64_t mask, int sizeIndex, bool dataSearch,
                             bool registerSearch, int registerIndex);
// The ICDTR page's size change: the word taken at its old size (byte or
// halfword sign-extended) for the new one.
uint32_t TrcSearchResize(uint32_t word, int oldIndex);

// One find-next: the range read, a start below the first frame raised,
// one hit asked for; after the end of the buffer the next search starts at
// the first frame again. An empty buffer is searched only when
// searchEmpty is set (the ICDTR page, with a count of 0).
struct TrcSearchStep {
  int error = 0;        // the range or the search failed
  bool found = false;
  int32_t hit = 0;
  bool endReached = false;
  int32_t nextStart = 0;  // the start number afterwards
};
struct TrcSearchCalls {
  std::function<int(int32_t* first, int32_t* last)> range;
  std::function<int(const uint32_t c[15], uint32_t* result, uint32_t limit, uint32_t count)> search;
  // The first frame for the window (the start after the end was reached).
  std::function<int32_t()> windowFirst;
};
TrcSearchStep TrcSearchNext(uint32_t c[15], int32_t start, const TrcSearchCalls& calls, bool searchEmpty = false);

// The sheet's pages by the engine's search kinds: the address page with
// kind 1, with kind 2 the ICDTR page when kind 3 is offered too (register
// search), else the data page.
struct TrcSearchKinds {
  bool address = false, data = false, registers = false;
};
TrcSearchKinds TrcSearchEngineKinds();

class CAnlTrcSchSheet : public QDialog {
 public:
  // Null kinds: the engine's.
  explicit CAnlTrcSchSheet(QWidget* parent = nullptr, const TrcSearchKinds* kinds = nullptr);
  // Shows the sheet (its pages filled from the trace window), or gives it
  // the focus when it is shown.
  void Open();
  int m_windowOpen = 0;
  // The pages' find-next (0 address, 1 data, 2 ICDTR).
  void FindNext(int page);
  // The ICDTR page's search-kind boxes and size change.
  void OnIcdtrKind();
  void OnIcdtrSize(int index);

 protected:
  void done(int r) override;

 private:
  void initPages();
  TrcSearchKinds kinds_;
  int icdtrSize_ = 0;
  // The address page's start number bounded by the frame range the trace
  // window answered when the pages were made (none without the window).
  bool startBounded_ = false;
  int32_t startLow_ = 0, startHigh_ = 0;
};
// The session's one sheet (made on its first use), and its window closed
// when the session's target closes.
CAnlTrcSchSheet& TraceSearchSheet();
void CloseTraceSearchSheet();
