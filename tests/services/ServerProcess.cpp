/*
 * Runs the server binary as a child process and gathers its output and exit code. ServerProcess
 * keeps one running: its constructor reads standard output through a pipe until the first full
 * line, takes the ports from that line, and sends standard error to a log file. runServerToEnd is
 * for runs that end by themselves, with both outputs in one file. Both start the child through
 * spawn() and reap it through waitExit(). A pid_ of -1 means there is no child to signal.
 */
#include "tests/services/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace openride::services::testing {

// Takes the strings by value because argv needs writable pointers into them, which must stay valid
// until posix_spawn returns. The program is not looked up in PATH, so the first entry must be a
// path.
pid_t spawnProgram(std::vector<std::string> all, int stdoutFd, int stderrFd) {
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates made by dup2 do not carry the close-on-exec flag, so a file opened with
  // O_CLOEXEC still reaches the child as its output.
  posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

namespace {

pid_t spawn(const std::vector<std::string>& args, int stdoutFd, int stderrFd) {
  std::vector<std::string> all{OPENRIDE_SERVICES_BIN};
  all.insert(all.end(), args.begin(), args.end());
  return spawnProgram(std::move(all), stdoutFd, stderrFd);
}

/// The port after "NAME=HOST:" in the listening line; 0 when that half is off.
std::uint16_t listedPort(const std::string& line, const std::string& name) {
  const auto at = line.find(" " + name + "=");
  if (at == std::string::npos) return 0;
  const auto end = line.find_first_of(" \n", at + 1);
  const std::string address = line.substr(at + name.size() + 2, end - at - name.size() - 2);
  const auto colon = address.rfind(':');
  return colon == std::string::npos ? 0 : static_cast<std::uint16_t>(std::atoi(address.c_str() + colon + 1));
}

// Generous: a loaded two-core CI machine may take seconds to start a process.
constexpr auto kStartTimeout = std::chrono::seconds(30);

// Polls every 20 ms, as waitpid has no timeout. A child that outlives the deadline is killed and
// then reaped, so no zombie stays behind; that case and death by a signal both give -1.
int waitExit(pid_t pid, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> extraArgs, Addresses addresses) {
  const int logFd = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int out[2];
  if (logFd < 0 || pipe(out) != 0) return;
  std::vector<std::string> args;
  if (addresses == Addresses::BothOnFreePorts) args = {"--http", "127.0.0.1:0", "--relay", "127.0.0.1:0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = spawn(args, out[1], logFd);
  // The parent must drop its copy of the write end, or read() would not see end of file when the
  // child dies before printing its line.
  close(out[1]);
  close(logFd);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (pid_ > 0 && text.find('\n') == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd ready{out[0], POLLIN, 0};
    // Waits at most 100 ms at a time so that the deadline is checked even while the child prints
    // nothing.
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  if (text.rfind("openride-services listening ", 0) == 0) {
    httpPort_ = listedPort(text, "http");
    relayPort_ = listedPort(text, "relay");
    // One port is enough, because a server may be told to serve only HTTP or only the relay.
    started_ = httpPort_ != 0 || relayPort_ != 0;
  }
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop(SIGKILL);
}

int ServerProcess::stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  const int code = waitExit(pid_, std::chrono::seconds(20));
  // Forgetting the pid keeps the destructor or a second stop() from signalling a number the system
  // may have given to another process.
  pid_ = -1;
  return code;
}

std::string ServerProcess::log() const {
  std::ifstream in(logPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int runServerToEnd(const std::vector<std::string>& args, std::string& output) {
  const test::TempFolder folder("services-run");
  const std::string path = folder / "output.txt";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = spawn(args, fd, fd);
  close(fd);
  const int code = pid > 0 ? waitExit(pid, std::chrono::seconds(30)) : -1;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  return code;
}

}  // namespace openride::services::testing
