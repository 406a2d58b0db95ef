// Opens the desktop window, queues SDL events as the window system would send
// them, and runs the game's windowed loop until it quits or 120 frames pass.
// A component stores the frame count in the preferences every frame.
//   window_quit_probe EVENTS DATA_DIR
// EVENTS: ctrl+q, q, ctrl, close or none. Prints "frames N in S s" (the
// loop's wall-clock time) and exits with the loop's code.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/DesktopPlatform.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "platform/sqlite/SqlitePreferenceStore.h"

using namespace openride;

namespace {

struct FrameCounter : Component {
  int frames = 0;
  void onUpdate() override { prefs::Preferences::setInt("framesRun", ++frames); }
};

void pushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

bool pushEvents(const std::string& events) {
  if (events == "ctrl+q") {
    pushKey(SDLK_LCTRL);
    pushKey(SDLK_q);
  } else if (events == "q") {
    pushKey(SDLK_q);
  } else if (events == "ctrl") {
    pushKey(SDLK_RCTRL);
  } else if (events == "close") {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
  } else if (events != "none") {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ctrl+q|q|ctrl|close|none DATA_DIR\n", argv[0]);
    return 2;
  }
  prefs::Preferences::install(SqlitePreferenceStore::open(argv[2]));
  Engine engine;
  FrameCounter& counter = engine.createObject("Counter").addComponent<FrameCounter>();
  WindowOptions o;
  o.sound = false;
  o.width = 320;
  o.height = 240;
  auto platform = DesktopPlatform::open(engine, o);
  if (!platform) return 3;
  if (!pushEvents(argv[1])) return 2;
  const auto start = std::chrono::steady_clock::now();
  const int rc = platform->run({120, std::nullopt});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("frames %d in %.3f s\n", counter.frames, seconds);
  return rc;
}
