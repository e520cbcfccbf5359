// prjmodprobe's part for the service exports: the stand-ins of the seams
// (file chooser, editor launcher, the children of a run, the project
// window's selection, the option applications) and the verbs over them.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// run_line runs one script line (the verb "during" hands lines to it);
// open_answer and saveas are the -answer open= and saveas= texts.
void InstallServiceStandIns(const std::function<void(std::string)>& run_line, const std::string& open_answer,
                            const std::string& saveas, std::map<std::string, intptr_t>* answers);
// False for a verb it does not know.
bool ServiceVerb(const std::string& verb, const std::vector<std::string>& args, const std::string& line,
                 std::string& error, const std::function<void()>& start);
// Around each line of the script itself: the children of the line are
// counted from 1, and the "during" lines given before it are used up by it.
void BeginScriptLine();
void EndScriptLine(const std::string& line);
