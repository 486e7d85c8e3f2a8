/*
 * Makes the directory with mkdtemp and deletes its tree on destruction.
 */
#include "support/TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "clinic-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then holds the real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temp dir from " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal is not thrown from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
