/*
 * Derives the sky's angle from game time on each update, and loads the menu scene through a
 * delayed call.
 */
#include "game/ui/Movebox.h"

#include "core/render/DrawSettings.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"

namespace openride::ui {

void Movebox::onCreate() {
  defineOperation("menu", &Movebox::menu);
  defineOperation("okmenu", &Movebox::okmenu);
}

void Movebox::onUpdate() {
  if (const render::MaterialPtr& sky = render::DrawSettings::current().skybox()) {
    // Computed afresh, not accumulated: at speed 0.5, 20 seconds give 10.
    sky->setFloatProperty(propertyName, static_cast<float>(Time::now()) * speed);
  }
}

void Movebox::menu() { invoke("okmenu", 4); }

void Movebox::okmenu() { Engine::current().scenes().load("1Menu"); }

}  // namespace openride::ui
