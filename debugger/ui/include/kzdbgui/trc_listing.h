// kzdbgui/trc_listing.h: the trace window's listing without a widget. A
// trace holds far more frames than a window could hold as text, so the
// listing never builds the whole text: it keeps positions (a frame number
// and a line of that frame's lines), asks the frame cache for the frames
// it needs, has each one formatted by the frame source and produces only
// the lines a window shows (or, for the save, every line in turn).
//
// TrcFrameSource is the seam to the trace data (the engine's trace buffer
// in the window, a table of frames in the tests and the bench);
// TrcFrameCache is the document's cache over it; TrcListing the view's
// positions, fills, moves and scroll mapping.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Display modes (the request 25 values).
enum TrcMode : int { kTrcCycle = 0, kTrcInstruction = 1, kTrcSource = 2, kTrcNone = 3, kTrcTask = 4 };

// Flags byte values of a frame.
inline constexpr uint8_t kTrcInstrStart = 1;  // first halfword of an executed instruction
inline constexpr uint8_t kTrcHasData = 2;
inline constexpr uint8_t kTrcHasSource = 4;
inline constexpr uint8_t kTrcBlockFrame = 5;  // exactly 5: a run of instructions
inline constexpr uint8_t kTrcDataFrame = 2;   // exactly 2: a data access of the instruction before
// Above this many halfwords a block keeps no code copy.
inline constexpr uint32_t kTrcMaxBlockHalfwords = 1u << 20;
// How far the listing looks for a frame with lines, or back for a block.
inline constexpr int32_t kTrcLookLimit = 500;
// The scroll bar's fixed range.
inline constexpr int32_t kTrcScrollRange = 16384;

// One frame as the window keeps it.
struct TrcFrame {
  uint32_t address = 0;
  uint32_t kind = 0;  // 1 an instruction fetch
  uint8_t code[6] = {};
  uint8_t flags = 0;
  uint32_t halfwords = 0;  // block frames: 16-bit units executed
  uint32_t index = 0;      // the instruction of a block being walked
  // The block's code (halfwords x 2 bytes and 7 more), shared by copies.
  std::shared_ptr<const std::vector<uint8_t>> block;
  // The source's own record (the engine's 33 words).
  std::vector<uint32_t> record;
};

class TrcFrameSource {
 public:
  virtual ~TrcFrameSource() = default;
  // The frame range: an empty buffer gives first 1, last 0. 0 or an error
  // code.
  virtual int Range(int32_t* first, int32_t* last) = 0;
  // One frame: 0 or an error code.
  virtual int Read(int32_t frame, TrcFrame* out) = 0;
  // The code of a block frame: the halfwords read from its address (the
  // count read may fall short).
  virtual int ReadCode(uint32_t address, uint32_t halfwords, std::vector<uint8_t>* out, uint32_t* read) {
    (void)address, (void)halfwords, (void)out;
    *read = 0;
    return 0;
  }
  // The header line of a mode for the range.
  virtual std::string Header(int mode, int32_t first, int32_t last) = 0;
  // The lines of a frame in a mode (at most three): 0 or an error code.
  virtual int Format(int mode, int32_t frame, const TrcFrame& f, std::vector<std::string>* lines) = 0;
  // The expanded listing's symbol and source lines of an instruction
  // (mode 1): true with the line.
  virtual bool SymbolLine(int32_t frame, const TrcFrame& f, std::string* line) { return (void)frame, (void)f, (void)line, false; }
  virtual bool SourceLine(int32_t frame, const TrcFrame& f, std::string* line) { return (void)frame, (void)f, (void)line, false; }
  // The length of the instruction at code (limit 6; 0 or all ones when it
  // cannot be decoded).
  virtual uint32_t InstrLength(const uint8_t* code) { return (void)code, 2; }
  // How many data-access frames the instruction produced.
  virtual uint32_t DataAccesses(const uint8_t* code) { return (void)code, 0; }
  // The expanded listing (blocks walked) in this mode.
  virtual bool Expanded(int mode) { return (void)mode, false; }
};

// The document's frame cache: the range at the last reload and the frames
// read so far (each read once until the next reload).
class TrcFrameCache {
 public:
  explicit TrcFrameCache(TrcFrameSource* source) : source_(source) {}
  TrcFrameSource* Source() const { return source_; }
  // Empties the cache and reads the range again: 0 or the error code.
  int Reload();
  // Empty, as a buffer without frames.
  void Clear() {
    frames_.clear();
    first_ = 1;
    last_ = 0;
  }
  int32_t First() const { return first_; }
  int32_t Last() const { return last_; }
  int32_t Count() const { return int32_t(frames_.size()); }
  bool Empty() const { return frames_.empty(); }
  // A copy of the frame (read first when not cached): false outside the
  // range or when the read fails (the error in LastError).
  bool Get(int32_t frame, TrcFrame* out);
  bool Cached(int32_t frame) const;
  int LastError() const { return error_; }
  // Frames read from the source since the last reset.
  uint64_t reads = 0;
  // Bytes held by the cached frames.
  size_t CachedBytes() const;

 private:
  void markContinuation(size_t index);
  TrcFrameSource* source_;
  int32_t first_ = 1, last_ = 0;
  std::vector<std::unique_ptr<TrcFrame>> frames_;
  int error_ = 0;
};

// A position in the listing.
struct TrcLinePos {
  int32_t frame = 0;
  int32_t line = 0;
  bool operator==(const TrcLinePos& o) const { return frame == o.frame && line == o.line; }
  bool operator!=(const TrcLinePos& o) const { return !(*this == o); }
};
int TrcComparePos(const TrcLinePos& a, const TrcLinePos& b);

// One line of the listing with the frame it belongs to.
struct TrcLine {
  TrcLinePos pos;
  std::string text;
};

// The save's progress window.
struct TrcProgress {
  std::function<void(uint32_t)> total;
  std::function<bool()> step;
  std::function<void()> end;
};

class TrcListing {
 public:
  explicit TrcListing(TrcFrameCache* cache) : cache_(cache) {}

  int mode = kTrcCycle;
  int visibleRows = 0;  // rows of the window, the header row included
  int reposition = 0;
  int filled = 0;
  TrcLinePos topPos, endPos, caretPos, selEndPos;

  TrcFrameCache* Cache() const { return cache_; }
  // The frames listed: the trace's, or the task trace's in task mode.
  void SetCache(TrcFrameCache* cache) { cache_ = cache; }
  bool Expanded() const;
  int32_t First() const { return cache_->First(); }
  int32_t Last() const { return cache_->Last(); }
  // The lines of a frame in the current mode (0 outside the range).
  int32_t LinesOfFrame(int32_t frame);
  // The next (previous) frame with lines within 500 frames: true and the
  // frame; false and the last (first) frame.
  bool NextFrame(int32_t* frame);
  bool PrevFrame(int32_t* frame);
  int32_t FindEndFrame();
  TrcLinePos MoveDown(TrcLinePos p, int32_t n);
  TrcLinePos MoveUp(TrcLinePos p, int32_t n);
  int32_t LinesBetween(TrcLinePos a, TrcLinePos b);
  // The row (1 ..) of a position in the window, or 0.
  int PosToRow(TrcLinePos p, int* row);
  int RowToPos(int row, TrcLinePos* p);

  // Fills the window: rows[0] the header, then the frame lines (visible
  // rows - 1 at most). Sets endPos and filled; with reposition first
  // moves to the end of the trace.
  void Fill(std::vector<std::string>* rows);
  // The scroll position of the top frame (0 .. 16384).
  int32_t ScrollPos() const;
  // A scroll code of CmnScrollCode with the thumb position: true when the
  // top moved (the caller fills again).
  bool VScroll(int code, int32_t thumb);
  // Makes the position the last visible line when it lies after the
  // window, the top when before: true when the top changed.
  bool EnsureVisibleLine(TrcLinePos p);
  // The frame's first line made visible and selected: true with its row.
  bool SelectFrame(int32_t frame, int* row);
  void ShowAtTop(int32_t frame);

  // Every line of the listing from the first frame to the last (all of
  // every item's lines), the header before the first: false from the sink
  // stops. The progress gets last - first steps when there are more than
  // one frame, and a step after each frame (true: aborted).
  void WalkAll(const std::function<bool(const std::string&)>& sink, const TrcProgress* progress = nullptr);

  // Lines generated from a position (the fill's and the save's road): the
  // sink answers false to stop. A fill ends at a frame it cannot read,
  // after the last frame or after 500 frames in a row without a line; the
  // save (allLines) passes over unreadable frames and calls afterFrame
  // after each frame (true stops). Answers the frame where it stopped.
  int32_t Generate(TrcLinePos from, bool allLines, const std::function<bool(const TrcLine&)>& sink,
                   const std::function<bool(int32_t)>* afterFrame = nullptr);

 private:
  // The lines of one frame of the standard listing.
  bool frameLines(int32_t frame, bool allLines, std::vector<std::string>* out);
  // The block frame before a data-access frame, or first - 1.
  int32_t blockOf(int32_t frame);
  // Walks one block from its frame: the lines with their frames; answers
  // the last frame the block consumed.
  int32_t walkBlock(int32_t frame, bool allLines, const std::function<bool(const TrcLine&)>& sink, bool* stopped);
  TrcFrameCache* cache_;
};
