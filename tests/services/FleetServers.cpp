/*
 * Starts a PostgreSQL cluster and a Redis server in temporary folders, runs their setup programs
 * with output going to log files, and stops both again. Each constructor leaves its outcome in two
 * texts, one for a server that cannot run here and one for a start that failed, and fleetAbsence
 * merges these for the tests. The PostgreSQL cluster is shared through one static object, and
 * freshDatabase must be called only once that cluster is running. A Redis server belongs to the
 * object that started it.
 */
#include "tests/services/FleetServers.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "services/postgres/PostgresConnection.h"
#include "services/redis/RedisClient.h"
#include "tests/services/ServerProcess.h"

namespace openride::services::testing {
namespace {

/// The first of `names` found in PATH or in Debian's PostgreSQL folders.
std::string findProgram(const std::string& name) {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream parts(path);
    for (std::string folder; std::getline(parts, folder, ':');) folders.push_back(folder);
  }
  // Tried after PATH and from the newest version down, so with 15 and 13 both installed the
  // programs of 15 are found.
  for (int version = 20; version >= 11; --version)
    folders.push_back("/usr/lib/postgresql/" + std::to_string(version) + "/bin");
  for (const std::string& folder : folders) {
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Waits for the program and gives its exit code, or -1 when it could not be spawned or a signal
// ended it. The log is opened for appending, so the setup steps that share one log keep each
// other's output.
int runToEnd(std::vector<std::string> argv, const std::string& logPath) {
  const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const pid_t pid = spawnProgram(std::move(argv), fd, fd);
  close(fd);
  if (pid <= 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that does not exist reads as empty text, so a failure report can name a log that was
// never created.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes a folder path fit for a URL's query: "/tmp/a" becomes "%2Ftmp%2Fa". The loop takes
// unsigned characters because isalnum is undefined for negative values.
std::string percentEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// PostgreSQL refuses to run as root; under root the cluster belongs to this user.
constexpr const char* kUnprivilegedUser = "nobody";

}  // namespace

PostgresServer& PostgresServer::shared() {
  static PostgresServer server;
  return server;
}

// Runs one setup step and records why it failed: missing_ when root has no runuser, failure_ when
// the program itself did not exit with 0.
bool PostgresServer::runAsOwner(const std::vector<std::string>& argv, const std::string& what) {
  std::vector<std::string> full = argv;
  if (geteuid() == 0) {
    const std::string runuser = findProgram("runuser");
    if (runuser.empty()) {
      missing_ = "running as root and runuser is missing: PostgreSQL cannot run as root";
      return false;
    }
    // The "--" ends runuser's own options, so "-D" and the rest reach the PostgreSQL program.
    full.insert(full.begin(), {runuser, "-u", kUnprivilegedUser, "--"});
  }
  const std::string log = folder_ / "setup.log";
  if (runToEnd(full, log) == 0) return true;
  failure_ = what + " failed:\n" + readText(log) + readText(folder_ / "server.log");
  return false;
}

PostgresServer::PostgresServer() {
  const std::string initdb = findProgram("initdb");
  const std::string pgCtl = findProgram("pg_ctl");
  if (initdb.empty() || pgCtl.empty()) {
    missing_ = "PostgreSQL's initdb and pg_ctl are not installed (scripts/deps installs them)";
    return;
  }
  if (geteuid() == 0) {
    const passwd* user = getpwnam(kUnprivilegedUser);
    if (!user) {
      missing_ = std::string("running as root and there is no user ") + kUnprivilegedUser;
      return;
    }
    chown(folder_.path().c_str(), user->pw_uid, user->pw_gid);
    // The folder above must let that user through.
    chmod(folder_.path().c_str(), 0700);
  }
  const std::string data = folder_ / "data";
  // Trust authentication lets the user openride in without a password, which is why the addresses
  // from freshDatabase carry none.
  if (!runAsOwner({initdb, "-D", data, "-A", "trust", "-U", "openride", "--no-sync", "-E", "UTF8",
                   "--locale=C"},
                  "initdb"))
    return;
  // Sockets only, in the temp folder: nothing listens on the machine's ports.
  // Durability is the tests' business only where they kill our server, not
  // PostgreSQL, so its own flushing is off to keep them fast.
  const std::string settings = "-c listen_addresses= -c unix_socket_directories=" + folder_.path() +
                               " -c fsync=off -c full_page_writes=off -c max_connections=300";
  // With -w, pg_ctl returns only when the server is ready or 60 seconds have passed, so running_
  // below means that connections work.
  if (!runAsOwner({pgCtl, "-D", data, "-l", folder_ / "server.log", "-o", settings, "-w", "-t", "60",
                   "start"},
                  "pg_ctl start"))
    return;
  running_ = true;
}

PostgresServer::~PostgresServer() {
  if (!running_) return;
  // Immediate mode skips the shutdown checkpoint, since the data is not needed again. The members,
  // folder_ among them, are destroyed only after this body ends.
  runAsOwner({findProgram("pg_ctl"), "-D", folder_ / "data", "-m", "immediate", "-w", "stop"},
             "pg_ctl stop");
}

std::string PostgresServer::freshDatabase() {
  const std::string base = "postgresql://openride@/";
  const std::string host = "?host=" + percentEncoded(folder_.path());
  const std::string name = "fleet" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  // CREATE DATABASE needs a connection to some existing database, here the standard one named
  // postgres.
  postgres::Connection admin(base + "postgres" + host, "");
  admin.execute("CREATE DATABASE " + name);  // our own fixed name, not outside text
  return base + name + host;
}

RedisServer::RedisServer() {
  std::string binary;
  for (const char* candidate : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
    if (access(candidate, X_OK) == 0) binary = candidate;
  if (binary.empty()) {
    missing_ = "redis-server is not installed (scripts/deps installs it)";
    return;
  }
  const std::string log = folder_ / "redis.log";
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Port 0 turns TCP off, and the empty save rule with appendonly off keeps Redis from persisting
  // its data.
  pid_ = spawnProgram({binary, "--port", "0", "--unixsocket", socket_, "--unixsocketperm", "700",
                       "--save", "", "--appendonly", "no", "--dir", folder_.path()},
                      fd, fd);
  close(fd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(socket_)) {
      try {
        // The socket file can exist before the server answers, so only a PING that succeeds ends
        // the wait; a RedisError means another try 20 ms later.
        redis::RedisClient probe(*redis::parseRedisAddress(address()), "", 1);
        probe.command({"PING"});
        return;
      } catch (const redis::RedisError&) {
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  failure_ = "redis-server did not start:\n" + readText(log);
}

RedisServer::~RedisServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waiting here means Redis is really gone once the destructor returns, which a test that takes
  // Redis away relies on.
  waitpid(pid_, nullptr, 0);
}

FleetAbsence fleetAbsence(const PostgresServer& postgres, const RedisServer& redis) {
  // The two texts are picked separately, PostgreSQL's first, so one server can be missing while
  // the other failed.
  return {postgres.missing().empty() ? redis.missing() : postgres.missing(),
          postgres.failure().empty() ? redis.failure() : postgres.failure()};
}

}  // namespace openride::services::testing
