// A network host in its own process, for the test that joins a host over a
// real process boundary. Prints "PORT <n>" once listening, names its own
// bike "host-process", and stops when a client asks it to (or after
// --seconds), then exits 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/platform/enet/NetTestWorld.h"

using namespace openride;
using namespace openride::nettest;

namespace {
void usage() {
  std::printf(
      "usage: net_host_process [--port N] [--encrypted] [--seconds S]\n"
      "  --port N      UDP port to listen on (0, the default, takes a free one)\n"
      "  --encrypted   use the encrypted connection type\n"
      "  --seconds S   give up after S seconds (default 60)\n");
}
}  // namespace

// Exit codes: 0 after a requested stop or --help, 1 when the host cannot start, 2 for bad
// arguments, 3 when the time runs out.
int main(int argc, char** argv) {
  int port = 0;
  bool encrypted = false;
  double seconds = 60;
  // An option that takes a value matches only if another argument follows, so a trailing "--port"
  // ends up as an unknown argument.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else if (a == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--encrypted") {
      encrypted = true;
    } else {
      std::fprintf(stderr, "net_host_process: unknown argument \"%s\"\n", a.c_str());
      usage();
      return 2;
    }
  }
  // Has to come before the cast to 16 bits below, where 65536 would wrap to 0 and quietly mean
  // "any free port".
  if (port < 0 || port > 65535) {
    std::fprintf(stderr, "net_host_process: --port expects 0 to 65535\n");
    return 2;
  }
  // Declared ahead of the host, and so destroyed after it, because the host's transport is given
  // its address.
  sodium::SodiumCipherSuite cipher;
  Peer host(&cipher);
  DirectConnectionData listen;
  listen.address = "127.0.0.1";
  listen.port = static_cast<std::uint16_t>(port);
  listen.connectionType = encrypted ? kEncryptedConnectionType : "";
  host.transport->setDirectConnectionData(listen);
  if (!host.manager->startHost()) return 1;
  std::printf("PORT %u\n", host.transport->boundPort());
  // Stdout is usually fully buffered when it is a pipe, and a parent waiting for the PORT line
  // would not see it without the flush.
  std::fflush(stdout);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool named = false;
  while (std::chrono::steady_clock::now() < deadline) {
    host.engine.runFrame(1.0f / 60);
    // The host's own bike is spawned some frames after the start, so this retries until it exists
    // and then names it once.
    if (!named) {
      if (RiderState* own = host.bikeOf(0)) {
        own->playerName = FixedString32("host-process");
        named = true;
      }
    }
    for (PlayerProbe* p : host.engine.findAll<PlayerProbe>()) {
      if (p->stopRequested) {
        host.manager->shutdown();
        host.engine.runFrames(2, 1.0f / 60);
        return 0;
      }
    }
    // A pass advances the game by 1/60 s but sleeps only 2 ms, so game time can run ahead of the
    // clock; the deadline counts real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::fprintf(stderr, "net_host_process: nobody asked me to stop within %.0f s\n", seconds);
  return 3;
}
