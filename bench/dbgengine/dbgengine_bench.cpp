// dbgengine_bench ITANIUM-FILE [COUNT]: times the debugger engine's
// cppDemangle over COUNT generated names (default 1,000,000) and writes
// COUNT Itanium names of the same lengths to ITANIUM-FILE for c++filt; then
// times sfTextToFloat over COUNT decimal texts beside glibc strtod on the
// same texts. Prints one line per measurement. A benchmark aid.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kzdbg/engine.h"

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::string ident(std::mt19937& rng) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s;
  const int n = 3 + static_cast<int>(rng() % 10);
  for (int i = 0; i < n; ++i) s += kChars[rng() % 52];
  return s;
}

// One name pair: the suite's encoding (member function of a class, with
// parameters) and an Itanium name with the same length.
void makePair(std::mt19937& rng, std::string& ours, std::string& itanium) {
  static const char* const kOurs[] = {"i", "c", "Pc", "RCi", "Ul", "d", "PCc", "f", "s", "Uc"};
  static const char* const kItanium[] = {"i", "c", "Pc", "RKi", "m", "d", "PKc", "f", "s", "h"};
  const std::string cls = ident(rng);
  std::string fn = ident(rng);
  std::string p1, p2;
  const int params = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < params; ++i) {
    const int k = static_cast<int>(rng() % 10);
    p1 += kOurs[k];
    p2 += kItanium[k];
  }
  ours = fn + "__" + std::to_string(cls.size()) + cls + "F" + p1;
  std::string fn2 = fn;
  for (;;) {
    itanium = "_ZN" + std::to_string(cls.size()) + cls + std::to_string(fn2.size()) + fn2 + "E" + p2;
    if (itanium.size() >= ours.size()) break;
    fn2 += 'x';
  }
  while (itanium.size() > ours.size()) {
    fn += 'y';
    ours = fn + "__" + std::to_string(cls.size()) + cls + "F" + p1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dbgengine_bench ITANIUM-FILE [COUNT]\n");
    return 2;
  }
  const size_t count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000000;
  std::mt19937 rng(26);
  std::vector<std::string> names(count);
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  size_t bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    std::string itanium;
    makePair(rng, names[i], itanium);
    std::fprintf(out, "%s\n", itanium.c_str());
    bytes += names[i].size();
  }
  std::fclose(out);

  char buf[4096];
  size_t decodable = 0, outBytes = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (const std::string& n : names) {
    int notDecodable = 0, overflow = 0;
    uint32_t needed = 0;
    cppDemangle(n.c_str(), buf, sizeof buf, &notDecodable, &overflow, &needed);
    decodable += notDecodable == 0;
    outBytes += needed;
  }
  auto t1 = std::chrono::steady_clock::now();
  const double dm = seconds(t0, t1);
  std::printf("cppDemangle  %zu names (%.1f bytes each, %zu decodable)  %.3f s  %.0f names/s\n", count,
              static_cast<double>(bytes) / static_cast<double>(count), decodable, dm,
              static_cast<double>(count) / dm);

  // Decimal texts of doubles below 10^32 with up to 17 digits.
  std::vector<std::string> texts(count), hostTexts(count);
  std::uniform_real_distribution<double> exponent(-31.0, 31.0);
  for (size_t i = 0; i < count; ++i) {
    char t[64];
    std::snprintf(t, sizeof t, "%.*e", static_cast<int>(1 + rng() % 17), std::pow(10.0, exponent(rng)));
    hostTexts[i] = t;
    std::string s(t);
    s[s.find('e')] = 'D';
    texts[i] = s;
  }
  uint8_t value[12];
  int size = 0;
  uint64_t check = 0;
  t0 = std::chrono::steady_clock::now();
  for (std::string& t : texts) {
    check += static_cast<uint64_t>(sfTextToFloat(t.data(), value, &size, 8)) + value[7];
  }
  t1 = std::chrono::steady_clock::now();
  double host = 0;
  auto t2 = std::chrono::steady_clock::now();
  for (const std::string& t : hostTexts) host += std::strtod(t.c_str(), nullptr);
  auto t3 = std::chrono::steady_clock::now();
  const double sf = seconds(t0, t1), st = seconds(t2, t3);
  std::printf("sfTextToFloat %zu texts  %.3f s  %.0f texts/s\n", count, sf, static_cast<double>(count) / sf);
  std::printf("strtod        %zu texts  %.3f s  %.0f texts/s\n", count, st, static_cast<double>(count) / st);
  std::printf("ratio (sfTextToFloat time / strtod time): %.2f (target at most 2)  [check %llu %g]\n", sf / st,
              static_cast<unsigned long long>(check % 1000), host > 0 ? 1.0 : 0.0);
  std::printf("demangle seconds %.6f\n", dm);
  return 0;
}
