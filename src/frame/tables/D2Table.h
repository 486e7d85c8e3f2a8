#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One parsed row: field name -> cell text. It views the text of its table, so it is valid while
// the table (or a copy of it) lives. A row holds the cells its line has (at most one per field);
// the fields past them read as "".
class D2Row {
 public:
  D2Row() = default;
  D2Row(const std::string_view* fields, std::size_t columns, const std::string_view* cells, std::size_t present,
        std::string_view key)
      : fields_(fields), cells_(cells), columns_(columns), present_(present), key_(key) {}

  // The cell of `field`, nothing when the table has no such field; a repeated field name gives
  // the later column.
  std::optional<std::string_view> Find(std::string_view field) const {
    for (std::size_t i = columns_; i-- > 0;)
      if (fields_[i] == field) return cellAt(i);
    return std::nullopt;
  }
  bool Has(std::string_view field) const { return Find(field).has_value(); }
  std::string_view Get(std::string_view field) const { return Find(field).value_or(std::string_view()); }

  std::string_view key() const { return key_; }  // the first cell, untrimmed
  std::size_t columnCount() const { return columns_; }
  std::string_view fieldAt(std::size_t i) const { return fields_[i]; }
  std::string_view cellAt(std::size_t i) const { return i < present_ ? cells_[i] : std::string_view(); }
  bool empty() const { return columns_ == 0; }

 private:
  const std::string_view* fields_ = nullptr;
  const std::string_view* cells_ = nullptr;
  std::size_t columns_ = 0;
  std::size_t present_ = 0;
  std::string_view key_;
};

// A parsed table: rows in text order, each under its text key. Copies share the text.
class D2Table {
 public:
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  const std::vector<std::string_view>& fields() const { return fields_; }
  // The file the rows came from, for messages ("refdata/units.txt").
  const std::string& source() const { return source_; }

  D2Row operator[](std::size_t i) const {
    return D2Row(fields_.data(), fields_.size(), cells_.data() + rowStart_[i], rowStart_[i + 1] - rowStart_[i],
                 keys_[i]);
  }
  // The row stored under a text key, nothing when there is none.
  std::optional<D2Row> Find(std::string_view textKey) const {
    auto it = index_.find(textKey);
    if (it == index_.end()) return std::nullopt;
    return (*this)[it->second];
  }

  class iterator {
   public:
    iterator(const D2Table* t, std::size_t i) : t_(t), i_(i) {}
    D2Row operator*() const { return (*t_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const D2Table* t_;
    std::size_t i_;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size()); }

 private:
  friend class D2TableMgr;
  std::shared_ptr<const std::string> text_;
  std::string source_;
  std::vector<std::string_view> fields_;
  // The cells each line has, row after row: memory follows the text, never rows x fields.
  std::vector<std::string_view> cells_;
  std::vector<std::size_t> rowStart_{0};  // row i is cells_[rowStart_[i], rowStart_[i + 1])
  std::vector<std::string_view> keys_;
  std::unordered_map<std::string_view, std::uint32_t> index_;
};
