// kzdbgui/value_exchange.h: the data exchange of the debugger dialogs' edit
// fields (the controls found by their id as object name): value fields
// entered as expressions, with or without range, value lists, required
// texts and file names. Load shows the stored value; save reads the
// control, checks it and on a bad entry shows the pending errors, puts the
// focus on the field and fails the exchange (the dialog stays open). A
// value that does not evaluate or fails its range is not stored.
#pragma once

#include <cstdint>

#include "kzdbg/setting_helpers.h"
#include "kzdbg/value_field.h"

class QWidget;
class QLineEdit;

struct CDataExchange {
  QWidget* dialog = nullptr;
  bool save = false;      // from the controls into the records
  bool failed = false;    // a save found a bad entry
  uint32_t failedId = 0;  // the control that holds it
};

// The characters read from a control at most.
inline constexpr int kExchangeTextMax = 2048;

bool DDX_ExprValue(CDataExchange& dx, uint32_t id, CExprValue& value);
bool DDX_ExprValueEx(CDataExchange& dx, uint32_t id, CExprValueEx& value);
inline bool DDX_ValueField(CDataExchange& dx, uint32_t id, CExprValue& value) { return DDX_ExprValue(dx, id, value); }
inline bool DDX_ValueFieldEx(CDataExchange& dx, uint32_t id, CExprValueEx& value) {
  return DDX_ExprValueEx(dx, id, value);
}
// Nothing at all while the control is disabled.
bool DDX_ValueList(CDataExchange& dx, uint32_t id, CExprValueList& list);
bool DDX_RequiredText(CDataExchange& dx, uint32_t id, CTextField& field);
bool DDX_FileNameText(CDataExchange& dx, uint32_t id, CFileNameField& field);

// A dialog control named by its id: the id as object name (how the
// exchange finds it) and as the platform's control id.
void DebNameControl(QWidget* control, int id);

// The line edit of a control id, or null.
QLineEdit* ExchangeEdit(QWidget* dialog, uint32_t id);
