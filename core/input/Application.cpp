/*
 * Answers application-wide requests from static state, the engine or the platform's shell. The
 * frame-rate target lives here; quitting goes to the current engine, and browser and network calls
 * go to its SystemShell service, with a failure or NotReachable as the answer when there is none.
 */
#include "core/input/Application.h"

#include <atomic>

#include "core/input/SystemShell.h"
#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"

#ifndef OPENRIDE_VERSION
#define OPENRIDE_VERSION "0.0.0"
#endif

namespace openride::input {

namespace {
std::atomic<int> gTargetFrameRate{-1};

// Looked up on each call and null without an engine or an installed shell, so callers test it
// first.
SystemShell* shell() { return Engine::hasCurrent() ? Engine::current().service<SystemShell>() : nullptr; }

bool isWebAddress(const std::string& a) {
  // The browser gets only addresses it opens as pages; a path or an option
  // ("-something") could make it run or read something else.
  return a.rfind("https://", 0) == 0 || a.rfind("http://", 0) == 0 || a.rfind("mailto:", 0) == 0;
}
}  // namespace

std::string Application::version() { return OPENRIDE_VERSION; }

// Zero and negative rates are all stored as -1, so readers have one value to test for "no target".
void Application::setTargetFrameRate(int fps) { gTargetFrameRate = fps <= 0 ? -1 : fps; }
int Application::targetFrameRate() { return gTargetFrameRate; }

void Application::quit() {
  if (Engine::hasCurrent()) Engine::current().requestQuit();
}

Result<Done> Application::openInBrowser(const std::string& address) {
  // Checked before the shell is looked up, so a refused address gives the same error with or
  // without one. The prefixes are matched case-sensitively at the very start.
  if (!isWebAddress(address)) {
    return Result<Done>::failure(
        "shell", "open address: refusing \"" + address + "\": only http, https and mailto addresses open");
  }
  SystemShell* s = shell();
  if (!s) return Result<Done>::failure("shell", "open address: no system shell installed; not opening " + address);
  return s->openInBrowser(address);
}

NetworkReachability Application::networkReachability() {
  SystemShell* s = shell();
  return s && s->networkReachable() ? NetworkReachability::Reachable : NetworkReachability::NotReachable;
}

std::string Application::platformName() {
#if defined(__linux__)
  return "Linux";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Unknown";
#endif
}

double Application::secondsSinceStart() { return Time::realNow(); }

}  // namespace openride::input
