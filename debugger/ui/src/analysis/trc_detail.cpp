// The trace detail: the block of a branch trace around a frame, its
// implied instructions and their data accesses, and the dialog that shows
// them.
#include "kzdbgui/trc_detail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/trcwnd.h"
#include "kzdbgui/ui_texts.h"
#include "run/line_assembler.h"
#include "run/trace.h"
#include "symbols/sources.h"

namespace {

constexpr uint32_t kIdMode = 3336, kIdList = 3338, kIdSource = 3334, kIdPrev = 3339, kIdNext = 3340;
constexpr uint32_t kFormatWidth = 2048;

// Guards the indexing of record words such as kUtAddress and kUtCount: a shorter record is handled
// like a frame that could not be read.
bool recordOk(const std::vector<uint32_t>& r) { return r.size() >= kUtFrameWords; }

}  // namespace

// ---- The block

bool TrcDetail::branchAt(int32_t frame) {
  std::vector<uint32_t> r;
  return source_->Frame(frame, &r) && recordOk(r) && utIsBranchFrame(r.data());
}

// Narrows blockFirst and blockLast to the branches around currentFrame and derives the address
// range blockStart to blockEnd. On entry the two bounds are the outer limits of the search, so
// Open, Previous and Next set them and currentFrame before the call.
void TrcDetail::findBlock() {
  // Forward to the branch that ends the block; its address is the block's
  // last instruction and its count says where the block began.
  std::vector<uint32_t> r, lastRead;
  // When the current frame is the lower bound it may be the branch that entered the block, so the
  // forward scan starts one frame later; otherwise that branch would be taken as the block's end.
  int32_t n = currentFrame == blockFirst ? currentFrame + 1 : currentFrame;
  for (; n <= blockLast; ++n) {
    if (source_->Abort()) break;
    if (!source_->Frame(n, &r) || !recordOk(r)) break;
    lastRead = r;
    if (utIsBranchFrame(r.data())) break;
  }
  if (n < blockLast) blockLast = n;
  if (!lastRead.empty()) {
    blockEnd = lastRead[kUtAddress];
    // The count is in the low 16 bits and measures halfwords, the last one included: with blockEnd
    // 0x1006 and a count of 4, blockStart is 0x1006 - 6 = 0x1000.
    const uint32_t count = lastRead[kUtCount] & 0xFFFF;
    // A frame without a count stands for its own instruction alone.
    blockStart = count ? blockEnd - (2 * count - 2) : blockEnd;
  }
  // Backward to the branch that entered it.
  n = currentFrame == blockLast ? currentFrame - 1 : currentFrame;
  // The scan begins one frame before the upper bound when the current frame is that bound, so that
  // the ending branch is not found again as the entering one.
  for (; n >= blockFirst; --n) {
    if (source_->Abort()) break;
    if (!source_->Frame(n, &r) || !recordOk(r)) break;
    if (utIsBranchFrame(r.data())) {
      if (r[kUtAddress2] < blockStart) blockStart = r[kUtAddress2];
      break;
    }
  }
  // Without a branch, n has dropped to blockFirst - 1, and the maximum restores the bound.
  blockFirst = std::max(n, blockFirst);
}

int TrcDetail::Open(bool haveDocument, int32_t current, int32_t docFirst, int32_t docLast) {
  haveDocument_ = haveDocument;
  int32_t first = 1, last = 0;
  const int r = source_->Range(&first, &last);
  if (r != 0) return r;
  currentFrame = haveDocument ? current : 0;
  blockFirst = haveDocument ? docFirst : first;
  blockLast = haveDocument ? docLast : last;
  currentFrame = std::min(currentFrame, last);
  findBlock();
  prevEnabled = first < blockFirst;
  if (!prevEnabled) blockFirst = first;
  nextEnabled = blockLast < last;
  if (!nextEnabled) blockLast = last;
  // Enter goes to the direction that is still open; 0 means neither button is the default. With
  // both closed, the choice falls on kIdNext.
  defaultButton = !prevEnabled ? kIdNext : !nextEnabled ? kIdPrev : 0;
  return 0;
}

void TrcDetail::Previous() {
  int32_t first = 1, last = 0;
  source_->Range(&first, &last);
  // Neighbouring blocks share their boundary branch: the frame that began the old block ends the
  // new one.
  blockLast = blockFirst;
  const bool instruction = source_->InstructionTrace();
  int32_t n = blockFirst;
  while (n > first) {
    --n;
    if (source_->Abort()) break;
    if (instruction && branchAt(n)) {
      nextEnabled = true;
      break;
    }
  }
  blockFirst = n;
  // Puts the current frame between the bounds so that findBlock scans outward from inside the
  // block: bounds 30 and 50 give 30 + 1 + 10 = 41, and bounds 30 and 31 give 31.
  currentFrame = n + 1 + (blockLast - blockFirst) / 2;
  findBlock();
  if (first < blockFirst) {
    defaultButton = kIdPrev;
  } else {
    prevEnabled = false;
    blockFirst = first;
    defaultButton = kIdNext;
    nextEnabled = blockLast < last;
  }
}

// Mirror of Previous: the old upper bound becomes the lower one and the scan runs forward to the
// next branch or the last frame.
void TrcDetail::Next() {
  int32_t first = 1, last = 0;
  source_->Range(&first, &last);
  blockFirst = blockLast;
  const bool instruction = source_->InstructionTrace();
  int32_t n = blockLast;
  while (n < last) {
    ++n;
    if (source_->Abort()) break;
    if (instruction && branchAt(n)) {
      prevEnabled = true;
      break;
    }
  }
  blockLast = n;
  currentFrame = n - (blockLast - blockFirst) / 2;
  findBlock();
  if (blockLast < last) {
    defaultButton = kIdNext;
  } else {
    nextEnabled = false;
    blockLast = last;
    defaultButton = kIdPrev;
    prevEnabled = first < blockFirst;
  }
}

// ---- The lines

void TrcDetail::Fill(std::vector<std::string>* lines, int* selected) {
  lines->clear();
  *selected = -1;
  if (sourceMode) fillSource(lines);
  else fillInstructions(lines, selected);
}

void TrcDetail::fillSource(std::vector<std::string>* lines) {
  uint32_t pos = blockStart;
  // Counts the halfwords from blockStart to blockEnd, both included: 0x1000 to 0x1006 gives 4. As
  // a limit on the passes it ends the loop even if the position fails to advance.
  const uint32_t span = (blockEnd + 2 - blockStart) / 2;
  const uint32_t limit = std::min<uint32_t>(kSourceLines, span);
  for (uint32_t i = 0; i < limit; ++i) {
    if (source_->Abort()) break;
    std::string line;
    if (source_->Instruction(2, i == 0, &pos, &line, nullptr) != 0) break;
    if (!line.empty()) lines->push_back(line);
    if (pos > blockEnd || pos < blockStart) break;
  }
}

// Rebuilds the executed instructions from the address range and places the block's recorded frames
// among them. Two cursors run side by side: pos over the code and dataFrame over the frames after
// the entering one.
void TrcDetail::fillInstructions(std::vector<std::string>* lines, int* selected) {
  uint32_t pos = blockStart;
  int32_t dataFrame = blockFirst + 1;
  const int64_t frames = int64_t(blockLast) - blockFirst + 1;
  // Counts recorded frames that have been printed, not lines; implied instructions do not add to
  // it. The loop ends once the block's frames are used up.
  int64_t counted = 0;
  bool firstTime = true;
  std::string lastSource;
  std::vector<uint32_t> r;
  // Takes the last pushed line as the frame's row, so it has to be called after the push_back.
  auto markIf = [&](int32_t frame) {
    if (frame == currentFrame) *selected = int(lines->size()) - 1;
  };
  while (counted < frames) {
    if (source_->Abort()) break;
    if (showSource) {
      // Before an instruction that begins a new source line.
      std::string s;
      // pos stays the same after the entering branch's line; comparing with lastSource keeps the
      // source line from being printed twice.
      if (source_->SourceLine(pos, &s) && s != lastSource) lines->push_back(s), lastSource = s;
    }
    std::string line;
    uint32_t n = 0;
    // Stays at INT32_MIN for an implied instruction, which has no frame of its own and so is not
    // offered as the selection.
    int32_t lineFrame = INT32_MIN;
    bool asInstruction = true;
    if (firstTime) {
      firstTime = false;
      if (!source_->Frame(blockFirst, &r) || !recordOk(r)) break;
      // The branch that entered the block: its own line, then its data
      // accesses; the block's first instruction follows.
      if (utIsBranchFrame(r.data()) && r[kUtAddress2] == pos) {
        if (source_->FrameLine(blockFirst, r, &line) != 0) break;
        // pos is left alone here: the next pass decodes the instruction at blockStart.
        n = source_->DataLength(r);
        lineFrame = blockFirst;
        ++counted;
        asInstruction = false;
      }
    } else if (pos >= blockEnd && branchAt(blockLast)) {
      // The branch that ends the block stands for its last instruction.
      if (!source_->Frame(blockLast, &r) || source_->FrameLine(blockLast, r, &line) != 0) break;
      const uint32_t length = source_->InstrLength(r);
      // The ending branch has to be the last line: pos is at or past blockEnd here, so adding a
      // length moves it beyond, and a length outside 1 to 6 is replaced by blockEnd + 1. The test
      // at the bottom then stops the loop.
      pos = length == 0 || length > 6 ? blockEnd + 1 : pos + length;
      lineFrame = blockLast;
      ++counted;
      asInstruction = false;
    }
    if (asInstruction) {
      std::vector<uint32_t> code;
      if (source_->Instruction(1, lines->empty(), &pos, &line, &code) != 0) break;
      n = source_->DataLength(code);
    }
    lines->push_back(line);
    if (lineFrame != INT32_MIN) markIf(lineFrame);
    // The data accesses of that instruction follow it.
    for (uint32_t i = 0; i < n && dataFrame <= blockLast; ++i) {
      if (!source_->Frame(dataFrame, &r) || !recordOk(r) || !utIsDataAccessFrame(r.data())) break;
      std::string data;
      if (source_->FrameLine(dataFrame, r, &data) != 0) return;
      lines->push_back(data);
      markIf(dataFrame);
      ++counted;
      ++dataFrame;
    }
    if (pos > blockEnd || pos < blockStart) break;
  }
}

// ---- The engine's source

CEngineTrcDetailSource::CEngineTrcDetailSource(TrcFrameCache* cache) : cache_(cache) {
  // Without a shared cache it builds its own. The frame source comes first because the cache keeps
  // a pointer to it, and Reload has to run before use, since a cache with no range refuses every
  // Get.
  if (!cache_) {
    ownSource_ = std::make_unique<CEngineTrcSource>();
    ownCache_ = std::make_unique<TrcFrameCache>(ownSource_.get());
    ownCache_->Reload();
    cache_ = ownCache_.get();
  }
}

CEngineTrcDetailSource::~CEngineTrcDetailSource() = default;

int CEngineTrcDetailSource::Range(int32_t* first, int32_t* last) {
  EngineLockGuard engine(EngineLock());
  return utGetFrameRange(first, last);
}

bool CEngineTrcDetailSource::Frame(int32_t frame, std::vector<uint32_t>* record) {
  TrcFrame f;
  if (!cache_->Get(frame, &f)) return false;
  *record = f.record;
  // Pads a short record with zeros and cuts a longer one, so frames from here pass recordOk.
  record->resize(kUtFrameWords, 0);
  return true;
}

int CEngineTrcDetailSource::Instruction(int form, bool firstLine, uint32_t* pos, std::string* line,
                                        std::vector<uint32_t>* record) {
  char buffer[kFormatWidth + 1] = {};
  std::vector<uint32_t> words(kUtFrameWords, 0);
  TargetAddress at{*pos, 0, 0};
  EngineLockGuard engine(EngineLock());
  const int r = utFormatInstrFrame(buffer, sizeof buffer, firstLine ? 1 : 0, form, &at, words.data());
  if (r != 0) {
    // The listing ends silently at what it built.
    ErrorClear();
    return r;
  }
  *pos = at.offset;
  *line = buffer;
  if (record) *record = std::move(words);
  return 0;
}

int CEngineTrcDetailSource::FrameLine(int32_t frame, const std::vector<uint32_t>& record, std::string* line) {
  std::vector<char> buffer(3 * (kFormatWidth + 1), 0);
  uint32_t n = 0;
  EngineLockGuard engine(EngineLock());
  const int r = utFormatDataFrame(buffer.data(), kFormatWidth, &n, frame, record.data());
  if (r != 0) {
    ErrorClear();
    return r;
  }
  *line = std::string(buffer.data(), strnlen(buffer.data(), kFormatWidth));
  return 0;
}

bool CEngineTrcDetailSource::SourceLine(uint32_t address, std::string* line) {
  char buffer[kFormatWidth + 1] = {};
  const TargetAddress at{address, 0, 0};
  EngineLockGuard engine(EngineLock());
  const int found = srcFormatAddressLine(&at, kFormatWidth, buffer, sizeof buffer);
  // Closing and clearing happen on every outcome; a missing source line is a normal result here
  // and must not leave an error behind.
  srcCloseFile();
  ErrorClear();
  if (found != 1) return false;
  *line = buffer;
  return true;
}

uint32_t CEngineTrcDetailSource::InstrLength(const std::vector<uint32_t>& record) {
  uint8_t code[8] = {};
  std::memcpy(code, record.data() + kUtCode, 8);
  EngineLockGuard engine(EngineLock());
  return uaGetInstrLength(code, 6);
}

uint32_t CEngineTrcDetailSource::DataLength(const std::vector<uint32_t>& record) {
  if (!recordOk(record)) return 0;
  const uint32_t word = record[kUtCode];
  return utGetFrameDataLength(uint8_t(word), uint8_t(word >> 8));
}

bool CEngineTrcDetailSource::InstructionTrace() {
  EngineLockGuard engine(EngineLock());
  return utIsInstructionTrace() != 0;
}

bool CEngineTrcDetailSource::Abort() {
  CDebCore* core = GetDebCore();
  return core && core->ProgressCheckAbort(0);
}

// ---- The dialog

CTrcDetailDlg::CTrcDetailDlg(TrcDetailSource* source) : CVarDialogBase(2234, 0, "ﾄﾚｰｽ詳細") {
  if (!source) {
    CTrcDoc* doc = OpenTrcDoc();
    ownSource_ = std::make_unique<CEngineTrcDetailSource>(doc ? &doc->Cache() : nullptr);
    source = ownSource_.get();
  }
  detail_ = std::make_unique<TrcDetail>(source);
  setSizeGripEnabled(true);
  auto* top = new QHBoxLayout;
  auto* label = new QLabel(DebUiText("表示ﾓｰﾄﾞ(&M):"), this);
  mode_ = new QComboBox(this);
  DebNameControl(mode_, kIdMode);
  label->setBuddy(mode_);
  source_ = new QCheckBox(DebUiText("ｿｰｽ表示(&S)"), this);
  DebNameControl(source_, kIdSource);
  top->addWidget(label);
  top->addWidget(mode_);
  top->addSpacing(12);
  top->addWidget(source_);
  top->addStretch();
  form_->addRow(top);
  auto* listLabel = new QLabel(DebUiText("ﾄﾚｰｽ詳細ﾘｽﾄ(&L)"), this);
  list_ = new QListWidget(this);
  DebNameControl(list_, kIdList);
  listLabel->setBuddy(list_);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  list_->setFont(fixed);
  list_->setMinimumSize(560, 260);
  form_->addRow(listLabel);
  form_->addRow(list_);
  auto* moves = new QHBoxLayout;
  prev_ = new QPushButton(DebUiText("<<前へ(&P)"), this);
  DebNameControl(prev_, kIdPrev);
  next_ = new QPushButton(DebUiText("次へ(&N)>>"), this);
  DebNameControl(next_, kIdNext);
  // One button closes, on the row of the moves: Close in place of OK and
  // Cancel.
  if (auto* box = findChild<QDialogButtonBox*>()) {
    box->hide();
    // The hidden buttons give up their object names so that a lookup by id finds the close button
    // named below.
    if (auto* ok = box->button(QDialogButtonBox::Ok)) ok->setObjectName(QString());
    if (auto* cancel = box->button(QDialogButtonBox::Cancel)) cancel->setObjectName(QString());
  }
  auto* close = new QPushButton(DebUiText("閉じる"), this);
  DebNameControl(close, 2);
  // Qt makes a dialog's push buttons auto-default; turning that off leaves the Enter key to the
  // default that loadButtons sets.
  close->setAutoDefault(false);
  prev_->setAutoDefault(false);
  next_->setAutoDefault(false);
  moves->addStretch();
  moves->addWidget(prev_);
  moves->addWidget(next_);
  moves->addSpacing(16);
  moves->addWidget(close);
  form_->addRow(moves);
  connect(close, &QPushButton::clicked, this, [this] { EndDialog(2); });
  // activated and clicked fire on user input alone, so the setCurrentIndex and setChecked calls in
  // loadButtons do not write the settings back or refill the list.
  connect(mode_, qOverload<int>(&QComboBox::activated), this, [this] { OnModeChanged(); });
  connect(source_, &QCheckBox::clicked, this, [this] { OnSourceChecked(); });
  connect(prev_, &QPushButton::clicked, this, [this] { OnPrevious(); });
  connect(next_, &QPushButton::clicked, this, [this] { OnNext(); });
}

CTrcDetailDlg::~CTrcDetailDlg() = default;

bool CTrcDetailDlg::OnInitDialog() {
  mode_->clear();
  mode_->addItem(DebUiText("ｲﾝｽﾄﾗｸｼｮﾝ"));
  mode_->addItem(DebUiText("ｿｰｽ"));
  int kind = 1;
  uint32_t word = 0;
  {
    EngineLockGuard engine(EngineLock());
    utGetSearchSetting(&kind, &word);
  }
  // The two display choices live in the engine's search setting: kind 2 is source mode, and word 1
  // turns on source lines among the instructions.
  detail_->sourceMode = kind == 2;
  detail_->showSource = word == 1;
  CTrcDoc* doc = OpenTrcDoc();
  CTrcView* view = doc ? doc->GetView(-1) : nullptr;
  const int32_t current = view ? view->Listing().caretPos.frame : 0;
  const int r = detail_->Open(doc != nullptr, current, doc ? doc->Cache().First() : 0, doc ? doc->Cache().Last() : 0);
  if (r != 0) {
    ErrorsShow();
    return false;
  }
  fill();
  loadButtons();
  laidOut_ = true;
  return true;
}

void CTrcDetailDlg::fill() {
  std::vector<std::string> lines;
  int selected = -1;
  detail_->Fill(&lines, &selected);
  if (CDebCore* core = GetDebCore()) core->ProgressEnd();
  list_->clear();
  for (const std::string& l : lines) list_->addItem(QString::fromStdString(l));
  if (selected >= 0) list_->setCurrentRow(selected);
  list_->setFocus();
}

void CTrcDetailDlg::loadButtons() {
  mode_->setCurrentIndex(detail_->sourceMode ? 1 : 0);
  source_->setChecked(detail_->showSource);
  prev_->setEnabled(detail_->prevEnabled);
  next_->setEnabled(detail_->nextEnabled);
  prev_->setDefault(detail_->defaultButton == kIdPrev);
  next_->setDefault(detail_->defaultButton == kIdNext);
}

void CTrcDetailDlg::OnModeChanged() {
  detail_->sourceMode = mode_->currentIndex() == 1;
  {
    EngineLockGuard engine(EngineLock());
    int kind = 1;
    uint32_t word = 0;
    // The setting is a pair, so it is read first and the word is written back unchanged; a mode
    // change alone would otherwise reset the source choice.
    utGetSearchSetting(&kind, &word);
    utSetSearchSetting(detail_->sourceMode ? 2 : 1, word);
  }
  fill();
}

void CTrcDetailDlg::OnSourceChecked() {
  detail_->showSource = source_->isChecked();
  {
    EngineLockGuard engine(EngineLock());
    int kind = 1;
    uint32_t word = 0;
    // The same read before write, this time to keep the kind.
    utGetSearchSetting(&kind, &word);
    utSetSearchSetting(kind, detail_->showSource ? 1 : 0);
  }
  fill();
}

void CTrcDetailDlg::OnPrevious() {
  detail_->Previous();
  if (CDebCore* core = GetDebCore()) core->ProgressEnd();
  fill();
  loadButtons();
}

void CTrcDetailDlg::OnNext() {
  detail_->Next();
  if (CDebCore* core = GetDebCore()) core->ProgressEnd();
  fill();
  loadButtons();
}
