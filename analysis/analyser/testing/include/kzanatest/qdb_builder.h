// Writes analysis databases (.q) for the analyser's tests through the
// front end's record writer: the record framing, top-level items,
// sub-items, padded texts and the name entries of "#xre" that "#grf"
// points at by byte offset from the "#xre" record's head.
#pragma once

#include "kzana/qdb.h"
#include "kzanarec/records.h"

namespace kzanatest {

using kzanarec::int32s;
using kzanarec::item;
using kzanarec::padded;
using kzanarec::put16;
using kzanarec::put32;
using kzanarec::record;
using kzanarec::sub_item;

using QdbBuilder = kzanarec::DatabaseWriter;

}  // namespace kzanatest
