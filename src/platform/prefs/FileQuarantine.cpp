/*
 * Sets a database file and its journals aside under a free name. MoveOrphans does so only when
 * journals are left without their database, and passes the work to MoveAside, which takes a name
 * from AsideName and renames the files one by one through RenameNoReplace. Probe tells them what
 * exists at a path.
 */
#include "platform/prefs/FileQuarantine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/prefs/AsideName.h"

namespace plat::quarantine {
namespace {

// Renames without ever replacing an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to, std::string& why) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean the flag or the call is not supported here, so the link route below is
  // tried; any other error is final.
  if (errno != EINVAL && errno != ENOSYS) return why = std::strerror(errno), false;
#endif
  // link fails with EEXIST when the target exists, so this route replaces nothing either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return why = std::strerror(errno), false;
  if (Probe(to) != PathKind::Missing) return why = std::strerror(EEXIST), false;
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  return why = std::strerror(errno), false;
}

}  // namespace

PathKind Probe(const std::string& path) {
  struct stat st {};
  // lstat looks at a symlink itself, so a dangling one still counts as File.
  if (::lstat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Unreachable;
  return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? PathKind::File : PathKind::Other;
}

bool AnyCompanionExists(const std::string& base) {
  for (const char* c : kCompanions)
    if (Probe(base + c) != PathKind::Missing) return true;
  return false;
}

std::string MoveAside(const std::string& path, std::string& why, Companions which) {
  // A candidate is free only if its "-wal" and "-shm" names are too, so the moved files keep one
  // common stem.
  std::string target = AsideName(path, [](const std::string& candidate) { return AnyCompanionExists(candidate); });
  if (target.empty()) return why = "no free name next to it", "";
  bool movedAny = false;
  for (const char* c : kCompanions) {
    if (which == Companions::JournalOnly && !*c) continue;
    std::string from = path + c;
    if (Probe(from) != PathKind::File) continue;
    if (!RenameNoReplace(from, target + c, why)) return "";
    movedAny = true;
  }
  if (!movedAny) return why = "nothing to move", "";
  return target;
}

Orphans MoveOrphans(const std::string& path, std::string& why) {
  if (Probe(path) != PathKind::Missing || !AnyCompanionExists(path)) return Orphans::None;
  std::string moved = MoveAside(path, why);
  if (moved.empty()) return why = "cannot move its leftover journal aside: " + why, Orphans::Failed;
  Log::Error("Preference store: journal files of a missing \"" + path + "\" moved to \"" + moved + "\"");
  return Orphans::Moved;
}

}  // namespace plat::quarantine
