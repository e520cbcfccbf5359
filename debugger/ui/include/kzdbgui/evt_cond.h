// kzdbgui/evt_cond.h: the hardware event condition the performance area,
// trace trigger and sequence pages keep (a code address, or a data access
// with mask, size, attribute and an optional data compare), the access
// sizes every detail dialog offers, the conversions between the condition
// and the dialogs' controls, and the three detail dialogs of one family:
// "ｲﾍﾞﾝﾄ詳細" (2335), "ﾄﾚｰｽﾄﾘｶﾞ詳細" (2334) and "ｼｰｹﾝｽ詳細" (2294).
#pragma once

#include <cstdint>

#include "kdv_i64.h"
#include "kzdbg/value_field.h"
#include "kzui/dialog.h"
#include "pqdi.h"

class QBoxLayout;
class QWidget;
class QGridLayout;

// Nineteen words: kind, pass count, the code and data addresses, and the
// data event's parts.
struct AnlEventCondition {
  uint32_t kind = 1;  // 1 code event, 2 data event
  uint32_t passCount = 1;
  TargetAddress codeAddress{};
  TargetAddress dataAddress{};
  uint32_t addressMask = 0xFFFFFFFF;
  uint32_t sizeCode = 3;  // an EventSizeTable code, or 3: size ignored
  uint32_t access = 3;    // bit 0 read, bit 1 write
  uint32_t compare = 0;
  uint32_t compareNot = 0;
  I64Value data{0, 0, 0};
  I64Value dataMask{0, 0xFFFFFFFF, 0xFFFFFFFF};
};
static_assert(sizeof(AnlEventCondition) == 19 * 4, "nineteen words");

inline constexpr uint32_t kAnlSizeIgnored = 3;

struct EventSizeRow {
  int32_t code;  // -10 ends the table
  uint32_t nameId;
  uint32_t bytes;
};
// Byte, halfword, word, then the end.
extern const EventSizeRow EventSizeTable[4];
// The value size of the data and data-mask fields: the last entry's bytes.
uint32_t EventSizeValueBytes();

// The conversions every page uses between a condition and the controls.
void AnlSizeToControls(uint32_t sizeCode, int* ignoreSize, int* sizeIndex);
uint32_t AnlSizeFromControls(int ignoreSize, int sizeIndex);
void AnlAccessToControls(uint32_t access, int* read, int* write);
uint32_t AnlAccessFromControls(int read, int write);
int AnlCompareToRadio(uint32_t compare, uint32_t compareNot);
// Radio 0 clears compare and keeps compareNot.
void AnlCompareFromRadio(int radio, uint32_t* compare, uint32_t* compareNot);

// An arrow of the pages' diagrams, drawn in code: down, or (back) up and
// over to the start.
QWidget* AnlArrowWidget(QWidget* parent, int id, bool back);

// The family's fields, controls and enabling rules.
class CAnlEventDetailDlg : public kzui::Dialog {
 public:
  // The controls of one member.
  struct Ids {
    int dialog;
    int addressLabel, address, maskLabel, mask, ignoreSize, sizeLabel, size, attrGroup, read, write;
    int compareGroup, compareFirst, dataLabel, data, dataMaskLabel, dataMask;
  };
  CAnlEventDetailDlg(QWidget* parent, const Ids& ids, const char* caption);

  // The page's address field (empty refused from now on) and the
  // condition's data-event parts; back after IDOK.
  void FromCondition(const CValueField& address, const AnlEventCondition& c);
  void ToCondition(AnlEventCondition* c) const;

  CValueField m_address, m_addressMask, m_data, m_dataMask;
  int m_ignoreSize = 0, m_size = 0, m_read = 1, m_write = 1, m_compare = 0;
  int m_dataKind = 0;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
  // The member's own controls above the shared ones.
  virtual void BuildOwn(QBoxLayout* layout) = 0;
  // Rows of the member's own between the address and the address mask.
  virtual void BuildAfterAddress(QGridLayout*, int*) {}
  virtual bool ExchangeOwn(bool) { return true; }
  virtual void EnableOwn() {}
  // The read and write rule: the clicked box's partner is looked at after
  // the click (trace trigger) or before it (the others).
  virtual bool PartnerAfterClick() const { return false; }
  bool Exchange(bool save);
  void Enable();
  void OnAttribute(bool read);
  QWidget* Ctl(int id) const;

  Ids m_ids;
};

// "ｲﾍﾞﾝﾄ詳細": one side of a performance area.
class CAnlPfmEvtDetailDlg : public CAnlEventDetailDlg {
 public:
  explicit CAnlPfmEvtDetailDlg(QWidget* parent = nullptr);
  int m_area = 1;     // 1-based
  int m_end = 0;      // 1: the END side

 protected:
  void BuildOwn(QBoxLayout* layout) override;
  bool ExchangeOwn(bool save) override;
};

// "ﾄﾚｰｽﾄﾘｶﾞ詳細": a trace trigger and its action.
class CAnlTrcTrgDetailDlg : public CAnlEventDetailDlg {
 public:
  explicit CAnlTrcTrgDetailDlg(QWidget* parent = nullptr);
  int m_action = 0;  // 0 trace start, 1 trace stop

 protected:
  void BuildOwn(QBoxLayout* layout) override;
  bool ExchangeOwn(bool save) override;
  bool PartnerAfterClick() const override { return true; }
};

// "ｼｰｹﾝｽ詳細": a sequence level's condition and pass count.
class CAnlSeqDetailDlg : public CAnlEventDetailDlg {
 public:
  explicit CAnlSeqDetailDlg(QWidget* parent = nullptr);
  int m_level = 1;  // 0 RESTART, 1-3 LEVEL1-3
  CExprValueEx m_passCount;

 protected:
  void BuildOwn(QBoxLayout* layout) override;
  void BuildAfterAddress(QGridLayout* grid, int* row) override;
  bool ExchangeOwn(bool save) override;
  void EnableOwn() override;
};
