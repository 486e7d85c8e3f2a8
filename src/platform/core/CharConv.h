#pragma once
#include <charconv>

namespace plat {

// std::from_chars and std::to_chars for doubles, also where the standard library lacks the
// floating-point ones (the browser build's). FromChars takes and refuses exactly what
// std::from_chars does: an optional '-' (never '+', never leading space), decimal digits with an
// optional point and exponent, or inf, infinity, nan, nan(chars) in any case; no hex floats. On a
// refusal or a value out of range, value is left as it was.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
// As std::to_chars(first, last, value, std::chars_format::scientific, precision).
std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision);

// The versions built on the C library, used where std's are missing; open for tests.
namespace charconv_c {
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision);
}  // namespace charconv_c

}  // namespace plat
