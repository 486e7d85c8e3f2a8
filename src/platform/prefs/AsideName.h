#pragma once
#include <functional>
#include <string>

namespace plat {

// "<name>.corrupt-YYYYMMDD-HHMM", or with "-2", "-3" … when taken(name) says the plainer one is:
// where a save that cannot be read is kept, so that nothing a player had is ever written over.
// Empty when every candidate is taken.
std::string AsideName(const std::string& name, const std::function<bool(const std::string&)>& taken);

}  // namespace plat
