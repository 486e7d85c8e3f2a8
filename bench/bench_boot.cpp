/*
 * Times the real program from outside: each iteration starts a new process, waits for it and
 * checks its exit code, with one save file in a temporary folder shared by all iterations.
 */
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {
// Wall time of a whole `clinic` process that boots to Main (the third frame) and quits.
void BM_HeadlessBootToMain(benchmark::State& state) {
  char tmpl[] = "/tmp/clinic-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string save = dir + "/save.db";
  std::vector<std::string> args = {CLINIC_BINARY, "--headless", "--frames", "3", "--log-level", "off", "--save", save};
  // These pointers lead into the strings of args, which must stay unchanged while argv is used.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start clinic");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("clinic failed");
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
// Real time, because the work happens in the child process.
BENCHMARK(BM_HeadlessBootToMain)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
