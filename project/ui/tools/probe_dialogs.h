// prjmodprobe's verbs over the family adapter's dialogs and sheets, run
// through the real dialogs offscreen.
#pragma once
#include <functional>
#include <string>
#include <vector>

// False for a verb it does not know.
bool DialogVerb(const std::string& verb, const std::vector<std::string>& args, std::string& error,
                const std::function<void()>& start);
