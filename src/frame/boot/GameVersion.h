#pragma once

// The game's version, as the settings card and `clinic --version` show it.
inline constexpr const char* kGameVersion = "1.0.0";
