// Dates and times in fixed English texts, never the locale.
#pragma once

#include <ctime>
#include <string>

namespace kzsys {

// strftime-like formatting with English names: %Y %m %d %H %M %S %y %a %b %h
// %A %B %e %j %p %I %T %D %F %n %t %% (unknown conversions are copied as they
// are). Local time follows TZ; empty when the time cannot be broken down.
std::string format_time(std::time_t t, const char* fmt, bool utc = false);
// "YYYYMMDDhhmmss" in local time.
std::string stamp14(std::time_t t);
// "Tue Dec 15 19:20:29 2026" in local time (no line end).
std::string ctime_text(std::time_t t);

}  // namespace kzsys
