// openride-services: the cloud services server (see --help).
#include <csignal>
#include <cstdio>
#include <iostream>

#include "services/Secrets.h"
#include "services/ServerCommandLine.h"
#include "services/ServiceLog.h"
#include "services/ServicesServer.h"

using namespace openride::services;

int main(int argc, char** argv) {
  ServerOptions options;
  std::string message;
  switch (parseServerCommandLine(std::vector<std::string>(argv + 1, argv + argc), options,
                                 message)) {
    case CommandLineResult::Help: std::cout << serverUsage(); return 0;
    case CommandLineResult::Version: std::cout << serverVersion(); return 0;
    case CommandLineResult::Error:
      std::cerr << "openride-services: " << message << "\n";
      return 2;
    case CommandLineResult::Run: break;
  }

  // Blocked before any thread starts, so only sigwait below ever sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const bool console = !options.operatorKey.empty();
  ServicesServer server(options);
  // The server keeps its own copy only until start() hashes it; this one can go now.
  forgetSecret(options.operatorKey);
  forgetSecret(options.databasePassword);
  forgetSecret(options.cachePassword);
  try {
    server.start();
  } catch (const std::exception& e) {
    std::cerr << "openride-services: " << e.what() << "\n";
    return 1;
  }
  const auto address = [](bool serves, const std::string& host, std::uint16_t port) {
    return serves ? host + ":" + std::to_string(port) : std::string("off");
  };
  std::cout << "openride-services listening http="
            << address(options.serveHttp, options.httpHost, server.httpPort())
            << " relay=" << address(options.serveRelay, options.relayHost, server.relayPort())
            << std::endl;
  // Addresses carry no password (the command line refuses one), so they can be logged.
  logLine("store: ", options.postgresLocation.empty() ? "sqlite:" + options.databasePath
                                                      : options.postgresLocation,
          options.cacheLocation.empty() ? "" : ", cache: " + options.cacheLocation,
          ", lobby timeout ", options.settings.lobbyTimeoutSeconds,
          " s, relay timeout ", options.settings.relayTimeoutSeconds, " s, operator console ",
          console ? "on at /console" : "off (no operator key)");

  int received = 0;
  sigwait(&signals, &received);
  logLine("stopping on signal ", received);
  server.stop();
  logLine("stopped");
  return 0;
}
