/*
 * Writes a run's text files, refusing any path that names the preference store or one of its side
 * files. WriteTextFile checks before it opens, because opening with trunc would already empty the
 * file.
 */
#include "app/OutputFiles.h"

#include <filesystem>
#include <fstream>

#include "platform/prefs/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;  // both exist: one inode, whatever the names
  // Reached also when a file does not exist yet: weakly_canonical resolves the part that exists
  // and normalizes the rest, so a journal is recognized before it is created.
  const fs::path ra = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path rb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ra.empty() && ra == rb;
}
}  // namespace

bool IsStoreFileOf(const std::string& file, const std::string& store) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    if (SameFile(file, store + suffix)) return true;
  return false;
}

bool CheckNotStoreFile(const std::string& file, std::string& error) {
  const std::string& store = plat::PreferenceStore::Main().path();
  // With no store path, the bare suffixes would be compared as file names.
  if (store.empty()) return true;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    if (SameFile(file, store + suffix)) {
      error = "will not write " + file + ": it is the save's file " + store + suffix;
      return false;
    }
  }
  return true;
}

bool WriteTextFile(const std::string& file, const std::string& text, std::string& error) {
  if (!CheckNotStoreFile(file, error)) return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) {
    out << text << '\n';
    out.flush();
    out.close();  // a full disk may show only here
  }
  if (!out) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}
