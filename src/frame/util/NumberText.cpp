/*
 * Reads and writes numbers in one fixed spelling. The parsers trim blanks, require the whole
 * remaining text to match, and change `out` only when they succeed. ParseDouble first copies the
 * text into a plainer form for plat::FromChars. FormatFixed goes the other way: it takes 15
 * significant digits and does the rounding and the placing of the point on the characters
 * themselves.
 */
#include "frame/util/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/core/CharConv.h"

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <class I>
bool ParseInteger(std::string_view text, I& out) {
  text = NumberText::Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Refuses a lone sign and a second one, as in "+-5".
  if (text.empty() || !IsDigit(text.front())) return false;
  // Accumulate negatively so the most negative value fits.
  I value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    const I digit = static_cast<I>(c - '0');
    // Tests whether value * 10 - digit would fall below the minimum, before computing it. For a
    // 32-bit int and value -214748364, digit 8 gives the limit -214748364 and passes, making
    // -2147483648; digit 9 gives the limit -214748363 and is refused.
    if (value < (std::numeric_limits<I>::min() + digit) / 10) return false;
    value = static_cast<I>(value * 10 - digit);
  }
  if (!negative) {
    // The minimum has no positive counterpart: "-2147483648" fits a 32-bit int, "2147483648" does
    // not.
    if (value == std::numeric_limits<I>::min()) return false;
    value = static_cast<I>(-value);
  }
  out = value;
  return true;
}
}  // namespace

// The result is a view into the caller's text and lives no longer than it; text of blanks alone
// gives an empty view.
std::string_view NumberText::Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool NumberText::ParseInt(std::string_view text, int& out) { return ParseInteger(text, out); }

bool NumberText::ParseInt64(std::string_view text, long long& out) { return ParseInteger(text, out); }

bool NumberText::ParseBool(std::string_view text, bool& out) {
  text = Trim(text);
  // `word` must be in lower-case letters. Setting bit 0x20 turns 'T' into 't' and leaves 't'
  // alone, so both cases match.
  auto same = [&](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if ((text[i] | 0x20) != word[i]) return false;
    return true;
  };
  if (same("true")) {
    out = true;
    return true;
  }
  if (same("false")) {
    out = false;
    return true;
  }
  return false;
}

NumberText::Fault NumberText::ParseDouble(std::string_view text, double& out) {
  text = Trim(text);
  if (text.empty()) return Fault::Empty;
  // Copy the accepted grammar without commas and '+' into a form from_chars reads.
  std::string heap;
  char stack[64];
  char* buf = stack;
  // Each character written uses up one character of the text, so a buffer longer than the text is
  // enough. `heap` is declared outside this block because buf may point into it until the end.
  if (text.size() >= sizeof stack) {
    heap.resize(text.size() + 1);
    buf = heap.data();
  }
  std::size_t n = 0, i = 0;
  if (text[i] == '+' || text[i] == '-') {
    if (text[i] == '-') buf[n++] = '-';
    ++i;
  }
  int digits = 0;
  bool intPartZero = true;
  // Commas are skipped wherever they follow a digit of the integer part, without checking groups
  // of three: "1,234.5" becomes "1234.5". A leading comma, or one after the point, ends in
  // Fault::Format.
  while (i < text.size() && (IsDigit(text[i]) || (text[i] == ',' && digits > 0))) {
    if (text[i] != ',') {
      if (text[i] != '0') intPartZero = false;
      buf[n++] = text[i];
      ++digits;
    }
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    buf[n++] = text[i++];
    while (i < text.size() && IsDigit(text[i])) {
      buf[n++] = text[i++];
      ++digits;
    }
  }
  // Digits on both sides of the point are counted, so "." fails here while ".5" and "5." go on.
  if (digits == 0) return Fault::Format;
  bool negativeExponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    buf[n++] = 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      if (negativeExponent) buf[n++] = '-';
      ++i;
    }
    // An exponent mark needs at least one digit after it, so "1e" and "1e-" are refused.
    if (i >= text.size() || !IsDigit(text[i])) return Fault::Format;
    while (i < text.size() && IsDigit(text[i])) buf[n++] = text[i++];
  }
  if (i != text.size()) return Fault::Format;
  double value = 0;
  auto [p, ec] = plat::FromChars(buf, buf + n, value);
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is a fault.
    if (negativeExponent || intPartZero) {
      out = 0;
      return Fault::None;
    }
    return Fault::Range;
  }
  if (ec != std::errc() || p != buf + n) return Fault::Format;
  out = value;
  return Fault::None;
}

const char* NumberText::Describe(Fault fault) {
  switch (fault) {
    case Fault::None: return "no fault";
    case Fault::Empty: return "the text is empty";
    case Fault::Format: return "the text is not a number";
    case Fault::Range: return "the number is too large for a double";
  }
  return "unknown fault";
}

// Writes no terminating zero; the returned length marks the end. `decimals` is held to 0..15, so
// `out` needs at most 326 characters: a sign, 309 integer digits, the point and 15 decimals.
std::size_t NumberText::FormatFixed(double value, int decimals, char* out) {
  const int k = std::clamp(decimals, 0, 15);
  char* o = out;
  if (std::isnan(value)) {
    std::memcpy(o, "NaN", 3);
    return 3;
  }
  if (std::isinf(value)) {
    if (value < 0) *o++ = '-';
    std::memcpy(o, "\xE2\x88\x9E", 3);  // ∞
    return static_cast<std::size_t>(o - out) + 3;
  }

  // digits holds the significant digits d1 d2 ... of 0.d1d2... x 10^intDigits.
  char digits[kFixedCapacity];
  int count = 0;
  int intDigits = 0;
  if (value != 0) {
    char sci[40];
    // Rounding starts from these 15 digits, not from the exact binary value. 1.005 is stored
    // slightly below 1.005 but reads 1.00500000000000 here, so two decimals give "1.01".
    auto res = plat::ToCharsScientific(sci, sci + sizeof sci, std::fabs(value), 14);
    // "d.ddddddddddddddde+XX"
    char sig[15];
    sig[0] = sci[0];
    std::memcpy(sig + 1, sci + 2, 14);
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(res.ptr - sci)));
    int exponent = 0;
    // std::from_chars does not accept a leading '+', so it is stepped over; a '-' is left in
    // place.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exponent);
    intDigits = exponent + 1;
    // The number of significant digits that stay visible. 12.345 with two decimals has intDigits 2
    // and keep 4: "1234" is kept, the next digit 5 rounds it up, and the result is "12.35".
    const int keep = intDigits + k;
    // With two decimals, 0.004 has keep 0 and first digit 4, so nothing is left; 0.006 takes the
    // next branch and becomes a single 1 in the last place, "0.01".
    if (keep < 0 || (keep == 0 && sig[0] < '5')) {
      count = 0;  // rounds to zero
    } else if (keep == 0) {
      digits[0] = '1';
      count = 1;
      intDigits += 1;
    } else {
      count = keep;
      // Only 15 digits are known, so places beyond them are filled with zeros.
      const int copied = std::min(keep, 15);
      std::memcpy(digits, sig, static_cast<std::size_t>(copied));
      std::memset(digits + copied, '0', static_cast<std::size_t>(keep - copied));
      if (keep < 15 && sig[keep] >= '5') {
        int j = keep - 1;
        while (j >= 0 && digits[j] == '9') digits[j--] = '0';
        if (j >= 0) {
          ++digits[j];
        } else {
          // All kept digits were 9, so the carry needs a new leading digit. 9.996 with two
          // decimals goes from "999" to "1000", and the extra integer digit makes it "10.00".
          std::memmove(digits + 1, digits, static_cast<std::size_t>(count));
          digits[0] = '1';
          ++count;
          ++intDigits;
        }
      }
    }
  }
  bool allZero = true;
  // No digits at all also counts as zero, so -0.001 with two decimals prints "0.00" without a
  // minus.
  for (int j = 0; j < count && allZero; ++j) allZero = digits[j] == '0';
  if (count == 0) intDigits = 0;
  if (!allZero && value < 0) *o++ = '-';
  if (intDigits <= 0) {
    *o++ = '0';
  } else {
    std::memcpy(o, digits, static_cast<std::size_t>(intDigits));
    o += intDigits;
  }
  if (k > 0) {
    *o++ = '.';
    for (int j = 0; j < k; ++j) {
      // A negative index stands for a zero between the point and the first digit: 0.05 has
      // intDigits -1, so the places read index -1 and 0 and give "05".
      const int idx = intDigits + j;
      *o++ = (idx >= 0 && idx < count) ? digits[idx] : '0';
    }
  }
  return static_cast<std::size_t>(o - out);
}

std::string NumberText::FormatFixed(double value, int decimals) {
  char buf[kFixedCapacity];
  return std::string(buf, FormatFixed(value, decimals, buf));
}
