#include "game/multiplayer/Console.h"

#include "core/gui/RectLayout.h"
#include "core/gui/Text.h"
#include "core/gui/TextInput.h"
#include "core/log/Log.h"
#include "core/scene/Template.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::multiplayer {

void Console::onCreate() {
  defineOperation("MessageAppend", &Console::MessageAppend);
  defineOperation("MessageSend", &Console::MessageSend);
}

void Console::onStart() {
  Transform& self = transform();
  if (self.childCount() > 0) scroll = Ref<SceneObject>(&self.child(0)->object());
  if (self.childCount() > 2) message = Ref<SceneObject>(&self.child(2)->object());
}

void Console::MessageAppend(std::string text) {
  lines_.push_back(text);
  if (!textBoxTemplate || !scroll || scroll->transform().childCount() == 0) return;
  Transform& content = *scroll->transform().child(0);
  Result<SceneObject*> line = instantiate(*textBoxTemplate, &content);
  if (!line) {
    log::error(line.message());
    return;
  }
  SceneObject& box = *line.value();
  box.setActive(true);
  // The list has no layout of its own: each line goes one line height below the one before.
  if (auto* rect = box.component<gui::RectLayout>()) {
    rect->anchoredPosition.y -= rect->extraSize.y * static_cast<float>(content.childCount() - 1);
  }
  if (auto* label = box.componentInSubtree<gui::Text>(true)) label->setText(text);
}

void Console::MessageSend() {
  log::debug("Sending Message...");
  bike::fisicaBIKES* local = bike::fisicaBIKES::Owner.get();
  gui::TextInput* input = message ? message->component<gui::TextInput>() : nullptr;
  if (!local || !input) return;
  // The fixed-capacity text keeps the longest prefix of whole characters that fits.
  local->message = net::FixedString512(input->getText());
  input->clear();
}

}  // namespace openride::multiplayer
