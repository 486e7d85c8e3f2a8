#pragma once
#include <string>

namespace plat::quarantine {

// A database file and the journal files SQLite keeps beside it.
inline constexpr const char* kCompanions[] = {"", "-wal", "-shm"};

// Unreachable: it cannot be looked at (a folder on the way denies it); errno says why.
enum class PathKind { Missing, File, Other, Unreachable };
PathKind Probe(const std::string& path);
bool AnyCompanionExists(const std::string& base);

// Moves the file and its journal companions (or only the journal files) to
// "<path>.corrupt-YYYYMMDD-HHMM[-N]" (with their "-wal", "-shm"), never over an existing file;
// returns the new name, or "" with the reason.
enum class Companions { All, JournalOnly };
std::string MoveAside(const std::string& path, std::string& why, Companions which = Companions::All);

enum class Orphans { None, Moved, Failed };
// Journal files left without their database would be replayed into a new one: moves them aside.
Orphans MoveOrphans(const std::string& path, std::string& why);

}  // namespace plat::quarantine
