/*
 * Builds a small workshop scene on the caller's engine in one constructor and keeps raw pointers
 * to the parts that tests press or inspect. Parents are created before their children, then the
 * menu and the system receive references to those objects, so calls on the system can reach both
 * canvases, the spot and the police car. Picker and dropdown changes travel through listeners to
 * the controllers beside them. The static lookup finds list entries by name at the time of asking,
 * since the menu replaces them as the player moves between lists. The pointers are not cleared if
 * an object is destroyed, so they must not be used after that.
 */
#pragma once
// The workshop part of a city, built in code on a test world: the spot, the
// enter button on the riding canvas, and the workshop canvas with its menu,
// entry templates, colour picker and slot dropdown, wired as the city wires
// them. The bike comes from the real templates.
#include <string>

#include "core/gui/Button.h"
#include "core/gui/ColorPicker.h"
#include "core/gui/Dropdown.h"
#include "core/gui/Image.h"
#include "core/gui/RectLayout.h"
#include "core/gui/Text.h"
#include "core/math/Quat.h"
#include "core/scene/Engine.h"
#include "game/cameras/DragCamera.h"
#include "game/workshop/CategoryHolder.h"
#include "game/workshop/OficinaColorPickerController.h"
#include "game/workshop/OficinaDropdownController.h"
#include "game/workshop/OficinaMenu.h"
#include "game/workshop/OficinaSystem.h"
#include "game/workshop/PieceHolder.h"

namespace openride::workshop::test {

struct WorkshopScene {
  SceneObject* spot = nullptr;
  SceneObject* enterButton = nullptr;
  SceneObject* controllerCanvas = nullptr;
  SceneObject* workshopCanvas = nullptr;
  SceneObject* colorSelector = nullptr;
  SceneObject* police = nullptr;  // stands for what the workshop hides
  OficinaSystem* system = nullptr;
  OficinaMenu* menu = nullptr;
  gui::ColorPicker* picker = nullptr;
  gui::Dropdown* dropdown = nullptr;

  /// The spot at `spotAt`, facing `spotYaw` degrees.
  WorkshopScene(Engine& engine, const Vec3& spotAt, float spotYaw) {
    engine.makeCurrent();
    // Stays open until the constructor returns, so the components and the references assigned to
    // them after addComponent fall within the same batch.
    Engine::ConstructionBatch batch(engine);
    spot = &engine.createObject("oficinaPlace");
    spot->transform().setPositionAndRotation(spotAt, Quat::euler(0, spotYaw, 0));
    controllerCanvas = &engine.createObject("ControllerCanvas");
    enterButton = &engine.createObject("enterOficinaBtn", &controllerCanvas->transform());
    // Starts hidden, so a test that later finds it active knows that something has shown it.
    enterButton->setActive(false);
    police = &engine.createObject("PoliceCar");

    workshopCanvas = &engine.createObject("OficinaCanvas");
    workshopCanvas->addComponent<cameras::DragCamera>();
    SceneObject& menuObject = engine.createObject("Menu", &workshopCanvas->transform());
    SceneObject& contents = engine.createObject("Contents", &menuObject.transform());
    // Both templates hang under the menu object and not under Contents, which lets entry() tell a
    // shown copy from its template.
    SceneObject& categoryTemplate = entryTemplate(engine, menuObject, "CategoryTemplate");
    categoryTemplate.addComponent<CategoryHolder>();
    SceneObject& pieceTemplate = entryTemplate(engine, menuObject, "PieceTemplate");
    pieceTemplate.addComponent<PieceHolder>();
    engine.createObject("Icon", &pieceTemplate.transform()).addComponent<gui::Image>();

    colorSelector = &engine.createObject("ColorSelector", &workshopCanvas->transform());
    SceneObject& pickerObject = engine.createObject("Picker", &colorSelector->transform());
    picker = &pickerObject.addComponent<gui::ColorPicker>();
    auto& pickerController = pickerObject.addComponent<OficinaColorPickerController>();
    // The capture refers to the component itself, not to the local name, so it stays usable after
    // the constructor returns for as long as the component exists.
    picker->onColorChanged.addListener([&pickerController](Color c) { pickerController.ChangeColorFalse(c); });
    SceneObject& slotObject = engine.createObject("Slot", &colorSelector->transform());
    dropdown = &slotObject.addComponent<gui::Dropdown>();
    auto& dropdownController = slotObject.addComponent<OficinaDropdownController>();
    // The number is a position in the current option list, not a fixed slot: 1 is the secondary
    // slot when both are listed, but a piece with just that slot has it at 0.
    dropdown->onValueChanged.addListener([&dropdownController](int i) { dropdownController.SelectMaterial(i); });

    menu = &menuObject.addComponent<OficinaMenu>();
    menu->categoriaTemplate = Ref<SceneObject>(&categoryTemplate);
    menu->PieceTemplate = Ref<SceneObject>(&pieceTemplate);
    menu->ContentsPanel = Ref<SceneObject>(&contents);
    menu->ColorSelector = Ref<SceneObject>(colorSelector);

    SceneObject& systemObject = engine.createObject("OficinaSystem");
    system = &systemObject.addComponent<OficinaSystem>();
    system->enterOficinaBtn = Ref<SceneObject>(enterButton);
    system->oficinaPlace = Ref<SceneObject>(spot);
    system->ControllerCanvas = Ref<SceneObject>(controllerCanvas);
    system->oficinaCanvas = Ref<SceneObject>(workshopCanvas);
    system->objsToDeactivate = {Ref<SceneObject>(police)};
  }

  /// The list entry of that name now shown (a copy of a template), or null.
  static SceneObject* entry(Engine& engine, const std::string& name) {
    // The parent is matched by name, so an object outside a list gives null even when its own name
    // fits, and so does one with no parent.
    SceneObject* o = engine.findObject(name);
    return o && o->transform().parent() && o->transform().parent()->object().name() == "Contents" ? o : nullptr;
  }

 private:
  // Makes the parts both kinds of entry share; the caller then adds the holder component that
  // tells a category from a piece.
  static SceneObject& entryTemplate(Engine& engine, SceneObject& menu, const char* name) {
    SceneObject& t = engine.createObject(name, &menu.transform());
    t.addComponent<gui::RectLayout>();
    t.addComponent<gui::Image>();
    t.addComponent<gui::Button>();
    engine.createObject("Label", &t.transform()).addComponent<gui::Text>();
    // The template is a pattern to copy, so it stays inactive itself.
    t.setActive(false);
    return t;
  }
};

}  // namespace openride::workshop::test
