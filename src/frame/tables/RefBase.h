#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frame/tables/D2Table.h"
#include "frame/tables/RefValueParser.h"
#include "frame/util/EnumNames.h"

// Thrown by a reader when the row cannot be built; the loader catches it and skips the row.
class RefRowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Base of every table row class. A row class declares `static constexpr const char* kClassName`
// (its table is "refdata/" + the name without "Ref", lower case), overrides ClassName and
// GetFirstKeyName, and reads its fields in LoadByLine after calling the base.
class RefBase {
 public:
  virtual ~RefBase() = default;

  // The row being loaded; set by LoadByLine, emptied by ClearData.
  static D2Row lineValue;
  int line = 0;

  virtual std::string_view GetFirstKeyName() const { return "refbase"; }
  virtual void LoadByLine(const D2Row& row, int lineNo);
  virtual const char* ClassName() const { return "RefBase"; }
  static void ClearData() { lineValue = D2Row(); }

  // "RefScene" -> "scene".
  static std::string TableName(std::string_view className);

 protected:
  int GetInt(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  bool GetBool(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  // An integer cell that sizes something the game allocates (GetInt's rules). A number outside
  // [lo, hi] gives the nearer bound and an error naming the table, the row's key and the column.
  int GetCount(std::string_view key, int lo, int hi) const;

  // A missing column fails the row (RefRowError); an unknown name gives the zero value.
  template <class E>
  E GetEnum(std::string_view key) const {
    static_assert(std::is_enum_v<E>, "GetEnum reads enumerations");
    const auto cell = lineValue.Find(key);
    if (!cell) {
      ColumnError(key, {});
      throw RefRowError(std::string(ClassName()) + ": no column " + std::string(key) + " for " + EnumTypeName<E>());
    }
    if (cell->empty()) return E{};
    if (auto e = EnumFromString<E>(*cell)) return *e;
    EnumError(key, EnumTypeName<E>(), *cell);
    return E{};
  }

  // The cell split at ';', each part converted.
  template <class T>
  std::vector<T> GetList(std::string_view key) const {
    std::vector<T> list;
    const auto cell = lineValue.Find(key);
    if (!cell) {
      ColumnError(key, {});
      return list;
    }
    if (cell->empty()) return list;
    ForEachPart(*cell, ';', [&](std::string_view part) {
      if (auto v = RefValueParser::Parse<T>(part)) {
        list.push_back(std::move(*v));
      } else {
        ColumnError(key, *cell);
        list.push_back(T{});
      }
    });
    return list;
  }

  // Any text split at `separator`, each part converted.
  template <class T>
  std::vector<T> GetList(std::string_view text, char separator) const {
    std::vector<T> list;
    if (text.empty()) {
      ListEmptyError(text);
      return list;
    }
    ForEachPart(text, separator, [&](std::string_view part) {
      if (auto v = RefValueParser::Parse<T>(part)) {
        list.push_back(std::move(*v));
      } else {
        ListPartError(text);
        list.push_back(T{});
      }
    });
    return list;
  }

  void ColumnError(std::string_view key, std::string_view cell) const;

 private:
  template <class F>
  static void ForEachPart(std::string_view text, char separator, F&& f) {
    for (;;) {
      const auto at = text.find(separator);
      f(text.substr(0, at));
      if (at == std::string_view::npos) return;
      text.remove_prefix(at + 1);
    }
  }
  static void EnumError(std::string_view key, std::string_view enumName, std::string_view cell);
  static void ListEmptyError(std::string_view text);
  static void ListPartError(std::string_view text);
};
