/*
 * Runs the game binary headless in a child process, with the scenario handed over as a file and
 * both output streams sent to files in a temporary folder. `pid_` is positive only while there is
 * a child to reap; wait() and kill() set it to -1 afterwards, so repeated calls and the destructor
 * do nothing more. The readers open the files afresh on each call.
 */
#include "tests/game/multiplayer/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace openride::multiplayer::test {

GameProcess::GameProcess(const std::string& name, const std::string& scene, const nlohmann::json& scenario,
                         const std::string& servicesAddress)
    : folder_("room-" + name) {
  const std::string script = folder_ / "scenario.json";
  std::ofstream(script) << scenario.dump();
  const std::string out = folder_ / "out.jsonl", err = folder_ / "log.txt";
  std::vector<std::string> args{OPENRIDE_BIN, "--headless", "--scene", scene, "--scenario", script,
                                "--set", "servicesAddress=" + servicesAddress};
  pid_ = fork();
  if (pid_ == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers copied from the parent, and
    // wait() then reports 127.
    _exit(127);
  }
}

GameProcess::~GameProcess() {
  if (pid_ > 0) kill();
}

int GameProcess::wait(double seconds) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // A child ended by a signal has no exit code, so it gives -1, just as a time-out does.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill();
  return -1;
}

void GameProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::vector<nlohmann::json> GameProcess::lines() const {
  std::vector<nlohmann::json> out;
  std::ifstream in(folder_ / "out.jsonl");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '{') continue;
    // With exceptions off, a line cut short by a kill becomes a discarded value in the list.
    out.push_back(nlohmann::json::parse(line, nullptr, false));
  }
  return out;
}

std::string GameProcess::log() const {
  std::ifstream in(folder_ / "log.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace openride::multiplayer::test
