// prjmodprobe's part for project creation, setup files and the chip:
// the setup chooser's answer (-answer setup=N|cancel) and the setup
// wizard's (-answer wizard=ok|cancel), and the verbs over them.
#pragma once
#include <functional>
#include <string>
#include <vector>

void InstallKernelStandIns(const std::string& setup_answer, const std::string& wizard_answer);
// False for a verb it does not know.
bool KernelVerb(const std::string& verb, const std::vector<std::string>& args, std::string& error,
                const std::function<void()>& start);
