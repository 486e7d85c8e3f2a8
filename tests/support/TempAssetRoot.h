#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/resources/Resources.h"
#include "support/TempDir.h"

// A fresh asset folder, made the resource root while it lives; the old root and an empty cache
// come back afterwards.
class TempAssetRoot {
 public:
  TempAssetRoot() : oldRoot_(plat::Resources::Root()) {
    plat::Resources::SetRoot(dir_.path());
    plat::Resources::ClearCache();
  }
  ~TempAssetRoot() {
    plat::Resources::SetRoot(oldRoot_);
    plat::Resources::ClearCache();
  }
  TempAssetRoot(const TempAssetRoot&) = delete;
  TempAssetRoot& operator=(const TempAssetRoot&) = delete;

  const std::string& path() const { return dir_.path(); }
  // Writes `bytes` to the file at `rel` under the root, making its folders.
  void Write(const std::string& rel, const std::string& bytes) const {
    const auto full = std::filesystem::path(dir_.path()) / rel;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
  }

 private:
  TempDir dir_;
  std::string oldRoot_;
};
