/*
 * Hands an address to an opener program in a child process, and judges reachability from the local
 * network interfaces without sending anything.
 */
#include "platform/headless/PosixShell.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "core/log/Log.h"

extern char** environ;

namespace openride {

Result<Done> PosixShell::openInBrowser(const std::string& address) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(opener_.c_str()));
  argv.push_back(const_cast<char*>(address.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (rc != 0) {
    return Result<Done>::failure("shell", log::concat("open address: could not start ", opener_, ": ",
                                                      std::strerror(rc)));
  }
  // The browser may outlive us; only its launcher is reaped, off the main thread.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait; without the retry the finished launcher could stay a
    // zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  log::info("opened ", address, " with ", opener_);
  return Result<Done>::success();
}

bool PosixShell::networkReachable() const {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // ifa_addr may be null for an interface without an address, so it is tested before the family
    // is read.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    int family = a->ifa_addr->sa_family;
    // Only an IPv4 or IPv6 address counts; true does not prove that a remote host answers.
    up = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return up;
}

}  // namespace openride
