// kzdbgui/trc_detail.h: the trace detail dialog (2234). A branch trace
// records only the frames where the program branched and the data
// accesses; the instructions executed between two branches are implied.
// TrcDetail rebuilds them for the block around a frame without a widget:
// it finds the block (the frames between the branch that entered it and
// the branch that ended it), lists every instruction (or every source
// line) with the data accesses after the instruction they belong to, and
// moves to the previous and the next block. CTrcDetailDlg shows it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzdbgui/var_dialogs.h"

class QComboBox;
class QCheckBox;
class QListWidget;
class QPushButton;
class TrcFrameCache;
class TrcFrameSource;

// What the detail reads: frames as the engine's records, instructions
// and their source lines from target memory.
class TrcDetailSource {
 public:
  virtual ~TrcDetailSource() = default;
  // The buffer's frame range (empty: first 1, last 0): 0 or an error.
  virtual int Range(int32_t* first, int32_t* last) = 0;
  // The record of a frame (the engine's words): false when there is none.
  virtual bool Frame(int32_t frame, std::vector<uint32_t>* record) = 0;
  // The instruction at *pos in form 1 (instruction) or 2 (source line;
  // empty when no new source line begins there); *pos advances by its
  // length and record gets its address and code: 0 or an error.
  virtual int Instruction(int form, bool firstLine, uint32_t* pos, std::string* line,
                          std::vector<uint32_t>* record) = 0;
  // A frame's own line: 0 or an error.
  virtual int FrameLine(int32_t frame, const std::vector<uint32_t>& record, std::string* line) = 0;
  // The source line of an address: true with it.
  virtual bool SourceLine(uint32_t address, std::string* line) = 0;
  // Length (0 or all ones: cannot be decoded) and data accesses of the
  // instruction whose code a record holds.
  virtual uint32_t InstrLength(const std::vector<uint32_t>& record) = 0;
  virtual uint32_t DataLength(const std::vector<uint32_t>& record) = 0;
  // The trace holds branch frames.
  virtual bool InstructionTrace() = 0;
  // The user asked to stop a long walk.
  virtual bool Abort() { return false; }
};

class TrcDetail {
 public:
  explicit TrcDetail(TrcDetailSource* source) : source_(source) {}

  // The block around the current frame: with a document, the frames it
  // holds bound the walk. Sets the buttons' states. 0 or the range's error.
  int Open(bool haveDocument, int32_t current, int32_t docFirst, int32_t docLast);
  // The block's lines; selected the row of the current frame (-1 none).
  void Fill(std::vector<std::string>* lines, int* selected);
  void Previous();
  void Next();

  // The listing's forms (kept by the engine's search setting pair).
  bool sourceMode = false;
  bool showSource = false;

  int32_t currentFrame = 0;
  int32_t blockFirst = 0, blockLast = 0;
  uint32_t blockStart = 0, blockEnd = 0;
  bool prevEnabled = false, nextEnabled = false;
  // 3339 previous, 3340 next, 0 neither made the default.
  uint32_t defaultButton = 0;
  // Most lines of the source form.
  static constexpr int kSourceLines = 500;

 private:
  void findBlock();
  bool branchAt(int32_t frame);
  void fillSource(std::vector<std::string>* lines);
  void fillInstructions(std::vector<std::string>* lines, int* selected);
  TrcDetailSource* source_;
  bool haveDocument_ = false;
};

// The detail source over the engine: frames through a trace document's
// cache (or a cache of its own over the engine's buffer).
class CEngineTrcDetailSource : public TrcDetailSource {
 public:
  explicit CEngineTrcDetailSource(TrcFrameCache* cache);
  ~CEngineTrcDetailSource() override;
  int Range(int32_t* first, int32_t* last) override;
  bool Frame(int32_t frame, std::vector<uint32_t>* record) override;
  int Instruction(int form, bool firstLine, uint32_t* pos, std::string* line,
                  std::vector<uint32_t>* record) override;
  int FrameLine(int32_t frame, const std::vector<uint32_t>& record, std::string* line) override;
  bool SourceLine(uint32_t address, std::string* line) override;
  uint32_t InstrLength(const std::vector<uint32_t>& record) override;
  uint32_t DataLength(const std::vector<uint32_t>& record) override;
  bool InstructionTrace() override;
  bool Abort() override;

 private:
  std::unique_ptr<TrcFrameSource> ownSource_;
  std::unique_ptr<TrcFrameCache> ownCache_;
  TrcFrameCache* cache_;
};

// Dialog 2234 "ﾄﾚｰｽ詳細": the mode combo (3336), the list (3338), the
// source check (3334), previous (3339), next (3340) and close (2).
class CTrcDetailDlg : public CVarDialogBase {
 public:
  // Null source: the engine's, over the open trace document.
  explicit CTrcDetailDlg(TrcDetailSource* source = nullptr);
  ~CTrcDetailDlg() override;
  bool OnInitDialog() override;
  void OnOK() override { EndDialog(2); }
  void OnModeChanged();
  void OnSourceChecked();
  void OnPrevious();
  void OnNext();
  TrcDetail& Detail() { return *detail_; }

 private:
  void fill();
  void loadButtons();
  std::unique_ptr<TrcDetailSource> ownSource_;
  std::unique_ptr<TrcDetail> detail_;
  QComboBox* mode_ = nullptr;
  QListWidget* list_ = nullptr;
  QCheckBox* source_ = nullptr;
  QPushButton* prev_ = nullptr;
  QPushButton* next_ = nullptr;
  bool laidOut_ = false;
};
