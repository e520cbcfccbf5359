// Date and time texts with fixed English names, independent of the locale.
#include "kzsys/datetime.h"

#include <cstdio>
#include <cstdlib>

namespace kzsys {

namespace {

const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

void put_num(std::string& out, int value, int width, char pad) {
  char buf[16];
  std::snprintf(buf, sizeof buf, pad == '0' ? "%0*d" : "%*d", width, value);
  out += buf;
}

void format_tm(std::string& out, const struct tm& tm, const char* fmt) {
  const int wday = tm.tm_wday >= 0 && tm.tm_wday < 7 ? tm.tm_wday : 0;
  const int mon = tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon : 0;
  const int year = tm.tm_year + 1900;
  for (const char* f = fmt; *f; ++f) {
    if (*f != '%' || f[1] == 0) {
      out += *f;
      continue;
    }
    switch (*++f) {
      case 'Y': put_num(out, year, 1, '0'); break;
      case 'y': put_num(out, std::abs(year % 100), 2, '0'); break;
      case 'm': put_num(out, tm.tm_mon + 1, 2, '0'); break;
      case 'd': put_num(out, tm.tm_mday, 2, '0'); break;
      case 'e': put_num(out, tm.tm_mday, 2, ' '); break;
      case 'j': put_num(out, tm.tm_yday + 1, 3, '0'); break;
      case 'H': put_num(out, tm.tm_hour, 2, '0'); break;
      case 'I': put_num(out, tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, 2, '0'); break;
      case 'M': put_num(out, tm.tm_min, 2, '0'); break;
      case 'S': put_num(out, tm.tm_sec, 2, '0'); break;
      case 'p': out += tm.tm_hour < 12 ? "AM" : "PM"; break;
      case 'a': out.append(kDays[wday], 3); break;
      case 'A': out += kDays[wday]; break;
      case 'b':
      case 'h': out.append(kMonths[mon], 3); break;
      case 'B': out += kMonths[mon]; break;
      case 'T': format_tm(out, tm, "%H:%M:%S"); break;
      case 'D': format_tm(out, tm, "%m/%d/%y"); break;
      case 'F': format_tm(out, tm, "%Y-%m-%d"); break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '%': out += '%'; break;
      default:  // unknown conversions stay as written
        out += '%';
        out += *f;
        break;
    }
  }
}

}  // namespace

std::string format_time(std::time_t t, const char* fmt, bool utc) {
  std::string out;
  if (!fmt) return out;
  struct tm tm;
  if (!utc) tzset();  // follow TZ when it changes during the run
  if ((utc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm)) == nullptr) return out;
  format_tm(out, tm, fmt);
  return out;
}

std::string stamp14(std::time_t t) { return format_time(t, "%Y%m%d%H%M%S"); }

std::string ctime_text(std::time_t t) { return format_time(t, "%a %b %e %H:%M:%S %Y"); }

}  // namespace kzsys
