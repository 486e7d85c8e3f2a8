/*
 * Turns a whole preference map into one line-based text and back. Encoding escapes keys and texts
 * so that spaces and newlines can serve as separators, then closes with a count of the values.
 * Decoding walks the lines once, splits each into fields, undoes the escapes and stops at the
 * first fault, so a caller gets the full map or none of it.
 */
#include "platform/prefs/PrefText.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plat {
namespace {

constexpr std::string_view kHeader = "needle-clinic prefs 1";
constexpr const char* kHex = "0123456789ABCDEF";

void Escape(std::string& out, std::string_view bytes) {
  for (unsigned char c : bytes) {
    // Space and newline must not appear raw, as they separate fields and lines, and a raw '%'
    // would read as an escape: "a b%" becomes "a%20b%25".
    if (c > ' ' && c <= '~' && c != '%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// Lowercase digits are refused because Escape writes uppercase ones.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view field, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (c == '%') {
      // Both digits must lie inside the field: "%4" fails here, while "%41" has enough characters.
      if (i + 2 >= field.size()) return false;
      int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
      if (hi < 0 || lo < 0) return false;
      unsigned char b = static_cast<unsigned char>(hi * 16 + lo);
      if (b > ' ' && b <= '~' && b != '%') return false;  // never written escaped
      out += static_cast<char>(b);
      i += 2;
    } else if (c > ' ' && c <= '~') {
      out += static_cast<char>(c);
    } else {
      return false;
    }
  }
  return true;
}

// Splits at every single space and keeps empty fields, so the line of an empty text, "s k ", still
// gives three fields, the last one empty. The views point into the caller's text.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t space = line.find(' ', start);
    out.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) return out;
    start = space + 1;
  }
}

template <typename T>
bool WholeNumber(std::string_view field, T& value, int base = 10) {
  if (field.empty()) return false;
  // from_chars stops quietly at the first character it cannot use, so the end check is what
  // refuses "12x". A value too large for T comes back as an error in ec.
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, base);
  return ec == std::errc() && end == field.data() + field.size();
}

}  // namespace

std::string EncodePrefText(const PrefMap& values) {
  std::string out(kHeader);
  out += '\n';
  // Enough for the longest int, "-2147483648", at 11 characters.
  char number[16];
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      out += "i ";
      Escape(out, key);
      auto [end, ec] = std::to_chars(number, number + sizeof number, *i);
      (void)ec;
      out += ' ';
      out.append(number, end);
    } else if (const float* f = std::get_if<float>(&value)) {
      out += "f ";
      Escape(out, key);
      std::uint32_t bits = 0;
      std::memcpy(&bits, f, sizeof bits);
      out += ' ';
      // Highest four bits first, with leading zeros kept, so the field has 8 digits: 1.0f gives
      // 3f800000.
      for (int shift = 28; shift >= 0; shift -= 4) out += "0123456789abcdef"[(bits >> shift) & 15];
    } else {
      out += "s ";
      Escape(out, key);
      out += ' ';
      Escape(out, std::get<std::string>(value));
    }
    out += '\n';
  }
  // The count lets the decoder notice whole lines that went missing from the middle.
  out += "end " + std::to_string(values.size()) + "\n";
  return out;
}

std::optional<PrefMap> DecodePrefText(std::string_view text, std::string& why) {
  PrefMap values;
  int lineNo = 0;
  bool ended = false;
  auto fail = [&](const std::string& what) {
    why = "line " + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++lineNo;
    std::size_t nl = text.find('\n', pos);
    // Each line is written with its newline, so a last line without one was cut short.
    if (nl == std::string_view::npos) return fail("the text is cut off");
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (ended) return fail("text after the end line");
    if (lineNo == 1) {
      if (line.rfind("needle-clinic prefs ", 0) == 0 && line != kHeader)
        return fail("written by another version of the game (format " + std::string(line.substr(20, 20)) + ")");
      if (line != kHeader) return fail("not a saved game");
      continue;
    }
    std::vector<std::string_view> f = Fields(line);
    if (f.size() == 2 && f[0] == "end") {
      std::size_t count = 0;
      if (!WholeNumber(f[1], count) || count != values.size()) return fail("the end line does not match the values above it");
      ended = true;
      continue;
    }
    // The one-character check also makes reading f[0][0] below valid.
    if (f.size() != 3 || f[0].size() != 1) return fail("not a value line");
    std::string key;
    if (!Unescape(f[1], key)) return fail("a damaged key");
    if (values.count(key)) return fail("key \"" + key + "\" twice");
    switch (f[0][0]) {
      case 'i': {
        int v = 0;
        if (!WholeNumber(f[2], v)) return fail("key \"" + key + "\": not a 32-bit integer");
        values.emplace(std::move(key), v);
        break;
      }
      case 'f': {
        std::uint32_t bits = 0;
        // Checked apart from the parse, since from_chars would also take uppercase digits and
        // fewer than eight.
        bool lower = f[2].find_first_not_of("0123456789abcdef") == std::string_view::npos;
        if (f[2].size() != 8 || !lower || !WholeNumber(f[2], bits, 16)) return fail("key \"" + key + "\": not a float");
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        values.emplace(std::move(key), v);
        break;
      }
      case 's': {
        std::string v;
        if (!Unescape(f[2], v)) return fail("key \"" + key + "\": a damaged text");
        values.emplace(std::move(key), std::move(v));
        break;
      }
      default:
        return fail("unknown kind '" + std::string(f[0]) + "'");
    }
  }
  if (!ended) return lineNo == 0 ? (why = "empty", std::nullopt) : (++lineNo, fail("the text is cut off"));
  return values;
}

}  // namespace plat
