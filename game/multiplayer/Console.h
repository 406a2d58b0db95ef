#pragma once
// The chat panel of the city. Sending puts the typed text into the local
// player's bike (its replicated `message`); every peer's copy of that bike
// then calls MessageAppend here, which adds one line made from the text-box
// template. Lines stay for the life of the scene.
#include <string>
#include <vector>

#include "core/net/NetComponent.h"
#include "core/scene/Handle.h"

namespace openride::multiplayer {

class Console : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(Console)

  /// One chat line, carrying a Text; an inactive object of the scene.
  Ref<SceneObject> textBoxTemplate;
  /// The scrolling list: the console's child 0.
  Ref<SceneObject> scroll;
  /// The text input: the console's child 2.
  Ref<SceneObject> message;

  template <class F> void describe(F& f) { f("textBoxTemplate", textBoxTemplate); }

  void onCreate() override;
  void onStart() override;

  void MessageAppend(std::string message);
  void MessageSend();

  /// Every line added so far, oldest first.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

/// The component on the text-box template; it only marks the line.
class TextBox : public Component {
 public:
  OPENRIDE_COMPONENT(TextBox)
  template <class F> void describe(F&) {}
};

}  // namespace openride::multiplayer
