/*
 * Turns JSON text into a tree, or only checks how deep it nests, by handling the parser's events
 * one at a time instead of recursing. Both entry points hand an event handler to Run, which drives
 * the parse and turns a failure of either kind, reported or thrown, into false plus a message. The
 * base handler counts open containers and keeps the error text, and the derived one also places
 * values in the caller's tree. A handler stops the parse by returning false.
 */
#include "platform/resources/JsonText.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat {
namespace {

using nlohmann::json;

// "line 3, column 7: syntax error ..." from the parser's message.
std::string SyntaxMessage(const json::parse_error& e) {
  const std::string what = e.what();
  const auto at = what.find("parse error at ");
  return at == std::string::npos ? what : what.substr(at + 15);
}

// "line L, column C" of the byte at `offset` of `text`.
std::string Place(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's events with the nesting counted; every parser error (syntax, number overflow,
// too deep) ends up in error() instead of an exception. Builds nothing: the tree builder below
// adds that.
class DepthSax : public nlohmann::json_sax<json> {
 public:
  DepthSax(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}
  const std::string& error() const { return error_; }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
    // Syntax errors carry their own position. Others, such as a number overflow, do not, so the
    // place is worked out: `position` lies just after the token, and a 5-byte token ending at 12
    // starts at 7. The comparison keeps the unsigned subtraction from wrapping.
    if (const auto* syntax = dynamic_cast<const json::parse_error*>(&e)) error_ = SyntaxMessage(*syntax);
    else error_ = Place(text_, position >= token.size() ? position - token.size() : 0) + ": " + PlainJsonMessage(e);
    return false;
  }

 protected:
  bool Open() {
    // Tested before counting, so with a limit of 2 the third nested container is refused. The
    // parser does not call parse_error when a handler returns false, so the message has to be set
    // here.
    if (depth_ >= maxDepth_) {
      error_ = "objects and arrays nested deeper than " + std::to_string(maxDepth_) + " levels";
      return false;
    }
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

 private:
  std::string_view text_;
  int maxDepth_;
  int depth_ = 0;
  std::string error_;
};

// The stack points at the containers still open, inside the tree itself. Those pointers stay valid
// because a parent gains no new element while one of its children is open.
class TreeBuilder : public DepthSax {
 public:
  TreeBuilder(std::string_view text, json& root) : DepthSax(text, kMaxJsonDepth), root_(root) {}

  bool null() override { return Value(nullptr); }
  bool boolean(bool v) override { return Value(v); }
  bool number_integer(number_integer_t v) override { return Value(v); }
  bool number_unsigned(number_unsigned_t v) override { return Value(v); }
  bool number_float(number_float_t v, const string_t&) override { return Value(v); }
  bool string(string_t& v) override { return Value(std::move(v)); }
  bool binary(binary_t& v) override { return Value(json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open() && Push(json::object()); }
  bool key(string_t& k) override {
    // operator[] finds or creates the member, so a repeated key overwrites: {"a": 1, "a": 2} ends
    // with 2.
    slot_ = &(*stack_.back())[k];
    return true;
  }
  bool end_object() override { return Pop(); }
  bool start_array(std::size_t) override { return Open() && Push(json::array()); }
  bool end_array() override { return Pop(); }

 private:
  template <class V>
  json* Put(V&& v) {
    // With nothing open, the value is the document's top level.
    if (stack_.empty()) {
      root_ = json(std::forward<V>(v));
      return &root_;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(json(std::forward<V>(v)));
      return &top.back();
    }
    *slot_ = json(std::forward<V>(v));
    return slot_;
  }
  template <class V>
  bool Value(V&& v) {
    Put(std::forward<V>(v));
    return true;
  }
  bool Push(json empty) {
    // Keeps the address of the container as stored in the tree, so later values land there and not
    // in a temporary.
    stack_.push_back(Put(std::move(empty)));
    return true;
  }
  bool Pop() {
    stack_.pop_back();
    return Close();
  }

  json& root_;
  std::vector<json*> stack_;
  json* slot_ = nullptr;
};

template <class Sax>
bool Run(std::string_view text, Sax& sax, std::string& error) {
  try {
    // The last two flags refuse anything but whitespace and comments after the value, and let
    // comments through.
    if (json::sax_parse(text.begin(), text.end(), &sax, json::input_format_t::json, true, true)) return true;
    error = sax.error().empty() ? "not valid JSON" : sax.error();
  } catch (const std::exception& e) {
    error = PlainJsonMessage(e);
  }
  return false;
}

}  // namespace

std::string PlainJsonMessage(const std::exception& e) {
  const std::string what = e.what();
  // The search runs backwards from the first space, so it finds the bracket closing the prefix and
  // not a "] " later in the message.
  const auto close = what.rfind("] ", what.find(' '));
  return what.rfind("[json.exception.", 0) == 0 && close != std::string::npos ? what.substr(close + 2) : what;
}

bool ReadJsonText(std::string_view text, json& out, std::string& error) {
  // Builds straight into `out`, so its former value is lost even on failure, when it ends up null.
  TreeBuilder builder(text, out);
  if (Run(text, builder, error)) return true;
  out = json();  // a partial tree is never used
  return false;
}

bool CheckJsonDepth(std::string_view text, int maxDepth, std::string& error) {
  // The plain counting handler builds no tree. A `maxDepth` of 0 accepts only a bare value such as
  // 5.
  DepthSax sax(text, maxDepth);
  return Run(text, sax, error);
}

}  // namespace plat
