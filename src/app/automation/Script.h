#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An automation script: one command a line, run in order against the live game, so tests, bug
// reports and benchmarks play through the same input a player gives. Blank lines and lines
// starting with '#' are skipped.
struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;  // the words after the verb
  std::string rest;               // everything after the verb, trimmed (paths may hold blanks)
};

struct Script {
  std::string name;  // the file, in messages
  std::vector<ScriptCommand> commands;
};

// Checks every line before anything runs: an unknown command or a bad argument is one message
// "<name>:<line>: <reason>" in `error`.
std::optional<Script> ParseScript(std::string_view text, const std::string& name, std::string& error);
std::optional<Script> LoadScript(const std::string& path, std::string& error);
