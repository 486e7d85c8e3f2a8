#pragma once
// Runs the real `clinic` binary, as a player's machine would, in a temp folder of its own:
// a fresh save file, a fixed step and seed, and a script of taps and waits. Only for the test
// layers that build the binary (CLINIC_BINARY).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

struct ClinicResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

class ClinicSandbox {
 public:
  ClinicSandbox() {
    char tmpl[] = "/tmp/clinic-play-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~ClinicSandbox() { std::filesystem::remove_all(dir_); }
  ClinicSandbox(const ClinicSandbox&) = delete;
  ClinicSandbox& operator=(const ClinicSandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path savePath() const { return dir_ / "save.db"; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // clinic --headless --seed 1 --save <sandbox> <extra> [--script <script>]
  ClinicResult Run(const std::string& extraArgs, const std::string& script = {}) const {
    std::string args = "--headless --seed 1 --log-level warning --save '" + savePath().string() + "' " + extraArgs;
    if (!script.empty()) {
      const std::string file = Path("script.txt");
      std::ofstream(file) << script;
      args += " --script '" + file + "'";
    }
    ClinicResult r;
    const std::string cmd = std::string("'") + CLINIC_BINARY + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  // A dump the script wrote with "dump <name>"; null when it is missing or not JSON.
  nlohmann::json Dump(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str(), nullptr, false);
  }

 private:
  std::filesystem::path dir_;
};
