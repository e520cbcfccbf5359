// The data exchange of number and text fields between the setup pages'
// value objects and their edit controls, in the manner of the framework's
// exchange routines: loading writes the value's text into the control,
// saving reads the control and fails the pass on a text that is not
// acceptable.
#pragma once
#include "kzprjmod/values.h"
#include "kzui/dialog.h"

namespace kzprjmod {

void DDX_RadixValue(kzui::DataExchange& dx, int id, RadixValue& value);
// Exchanges only when condition is 1.
void DDX_RadixValueIf(kzui::DataExchange& dx, int id, RadixValue& value, int condition);
void DDX_RadixValueRange(kzui::DataExchange& dx, int id, RadixValue& value);
// Nothing is exchanged while the control is disabled.
void DDX_RadixValueList(kzui::DataExchange& dx, int id, RadixValueList& list);
// Never fails; at most the maximum length is stored.
void DDX_LimitedText(kzui::DataExchange& dx, int id, LimitedText& text);

}  // namespace kzprjmod
