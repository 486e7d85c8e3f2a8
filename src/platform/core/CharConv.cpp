/*
 * Reads and writes doubles as text, choosing at compile time between the standard library's
 * functions and versions built on strtod and snprintf. The C versions are compiled either way; the
 * macro only decides where the plat functions forward to. Their reading takes two steps:
 * ScanNumber finds where the number ends, then strtod converts just that stretch.
 */
#include "platform/core/CharConv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

// libc++ before 17 has no floating-point from_chars, and before 14 no to_chars either.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#define CLINIC_C_CHARCONV 1
#endif

namespace plat {
namespace charconv_c {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// word must be lower case, since only the text is lowered. Text that runs out early is no match.
bool StartsWithWord(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p == last || Lower(*p) != *word) return false;
  return true;
}

// The end of the longest text std::from_chars would read from p (after any '-'), or p itself.
// nonzero says whether a decimal mantissa holds a digit other than 0.
const char* ScanNumber(const char* p, const char* last, bool& special, bool& nonzero) {
  special = nonzero = false;
  if (StartsWithWord(p, last, "inf")) {
    special = true;
    // "infin" is not the longer word, so just its first three characters are taken.
    return StartsWithWord(p, last, "infinity") ? p + 8 : p + 3;
  }
  if (StartsWithWord(p, last, "nan")) {
    special = true;
    const char* q = p + 3;
    if (q != last && *q == '(') {
      const char* r = q + 1;
      while (r != last && (IsDigit(*r) || (Lower(*r) >= 'a' && Lower(*r) <= 'z') || *r == '_')) ++r;
      // Without a proper closing bracket only the bare nan counts, and the '(' stays unread.
      if (r != last && *r == ')') return r + 1;
    }
    return q;
  }
  const char* q = p;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone is refused.
  int digits = 0;
  for (; q != last && IsDigit(*q); ++q, ++digits) nonzero |= *q != '0';
  if (q != last && *q == '.') {
    ++q;
    for (; q != last && IsDigit(*q); ++q, ++digits) nonzero |= *q != '0';
  }
  if (digits == 0) return p;
  if (q != last && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    // The exponent is taken only if it has a digit: "1e+x" ends after the 1.
    if (e != last && IsDigit(*e)) {
      while (e != last && IsDigit(*e)) ++e;
      q = e;
    }
  }
  return q;
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  // A lone "-" leaves nothing to scan, so end equals p and the call is refused with first as the
  // position.
  const char* p = first != last && *first == '-' ? first + 1 : first;
  bool special = false, nonzero = false;
  const char* end = ScanNumber(p, last, special, nonzero);
  if (end == p) return {first, std::errc::invalid_argument};
  // strtod reads a terminated copy, and only what was scanned, so it never reads hex or spaces.
  std::string text(first, end);
  const double v = std::strtod(text.c_str(), nullptr);
  // strtod gives infinity on overflow and may give 0 on underflow. nonzero tells "1e-999", out of
  // range, from "0e5", a true zero; special lets a written "inf" through.
  if (!special && (std::isinf(v) || (v == 0 && nonzero))) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc()};
}

std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision) {
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, "%.*e", precision, value);
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  // The terminator is not copied, as std::to_chars writes none.
  std::memcpy(first, buf, static_cast<std::size_t>(n));
  return {first + n, std::errc()};
}

}  // namespace charconv_c

#ifdef CLINIC_C_CHARCONV
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return charconv_c::FromChars(first, last, value);
}
std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision) {
  return charconv_c::ToCharsScientific(first, last, value, precision);
}
#else
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}
#endif

}  // namespace plat
