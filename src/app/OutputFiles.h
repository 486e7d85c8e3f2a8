#pragma once
#include <string>

// Files a run writes on request (dumps, screenshots): never one of the save's own files, and a
// write that did not reach the disk is an error, not a silent loss.

// False with a one-line reason when `file` is the store's database or one of its journals,
// compared by real path, so "./save.db", a symlink or a hard link to it are caught too.
bool CheckNotStoreFile(const std::string& file, std::string& error);
// Whether `file` is the store database `store` or one of its journals, by real path.
bool IsStoreFileOf(const std::string& file, const std::string& store);
// Writes `text` and a newline to `file`, checked after the data is flushed and the file closed.
bool WriteTextFile(const std::string& file, const std::string& text, std::string& error);
