// ilconv, the analyser's converter (phase 1 of anadrive): checks the front
// end's output (whole records) and spreads it over the three files the
// driver merges: "#mac" to -zva=mc=, "#xre" to -zva=xr=, "#grf" and "#msg"
// to -zva=dt=.
#pragma once

#include <string>
#include <vector>

namespace kzfront {

// 0 done; 2 with a message line on damage (the three files then empty).
int RunConverter(const std::vector<std::string>& args);

// The records of the front end's output appended to out[] by file ("#mac",
// "#xre", "#grf" and "#msg"); false with the reason on damage.
bool SpreadRecords(const std::string& data, std::string out[3], std::string& why);

}  // namespace kzfront
