// The editor dialogs' requests of the test drivers (editor_dialogs.cpp).
#pragma once

#include <string>
#include <vector>

namespace kzcmn {
// "dialog ID [show] STEP...", "modal ID STEP..." and "lastfind"; false with
// the reason in error (empty: not a dialog request).
bool editor_dialog_request(const std::vector<std::string>& w, std::string& out, std::string& error);
}  // namespace kzcmn
