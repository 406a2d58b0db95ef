/*
 * Spawns the program in a process group of its own and polls until it exits or its time is up.
 * Both output streams go to a file in a temporary folder, read back after the end, so a talkative
 * child cannot block on a full pipe while the parent only waits.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TempFolder.h"

extern char** environ;

namespace openride::test {

namespace {

// Drops each inherited variable that the options name, then appends those that have a value. A
// name with nullopt is thus simply gone, and a changed one does not appear twice.
std::vector<std::string> childEnvironment(const ChildOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (!options.environment.count(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : options.environment)
    if (value) env.push_back(name + "=" + *value);
  return env;
}

// The child leads its own process group, so a wrapper's children (xvfb-run's
// X server and program) end with it.
void stopGroup(pid_t pid, int& status) {
  ::kill(-pid, SIGTERM);
  // Up to 50 waits of 100 ms give the group about five seconds to end before SIGKILL.
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

}  // namespace

// An unset PATH gives false, and empty entries in it are skipped.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

ChildRun runChild(const std::vector<std::string>& args, const ChildOptions& options) {
  TempFolder folder("child");
  const std::string outputPath = folder / "output";
  std::vector<std::string> env = childEnvironment(options);
  // argv points into these copies, so they must not change before the spawn. `args` must hold at
  // least the program.
  std::vector<std::string> argStore = args;
  std::vector<char*> argv, envp;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the opening of standard output: sharing that one open file is what interleaves the
  // two streams.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means the child's own pid, which lets stopGroup signal the whole group as -pid.
  posix_spawnattr_setpgroup(&attributes, 0);

  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    run.output = "cannot start " + args[0];
    return run;
  }
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() - start > options.timeLimit) {
      run.timedOut = true;
      stopGroup(pid, status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // After a timeout the code stays -1, even if the program answered SIGTERM with a normal exit.
  if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  std::ifstream in(outputPath);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

}  // namespace openride::test
