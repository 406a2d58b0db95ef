#pragma once
// How a surface looks: a colour, named colour and float properties, keywords
// that switch shader features (emission) and a texture. Materials are shared:
// every renderer holding one sees its changes.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/math/Color.h"

namespace openride::render {

class Material {
 public:
  explicit Material(std::string name = "") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  /// The main colour ("_Color").
  Color color() const { return colorProperty("_Color"); }
  void setColor(const Color& c) { setColorProperty("_Color", c); }
  void setColorProperty(const std::string& property, const Color& c) {
    colors_[property] = c;
    ++version_;
  }
  /// White for "_Color" and black for anything else when never set.
  Color colorProperty(const std::string& property) const;
  bool hasColorProperty(const std::string& property) const { return colors_.count(property) > 0; }

  void setFloatProperty(const std::string& property, float v) {
    floats_[property] = v;
    ++version_;
  }
  float floatProperty(const std::string& property, float fallback = 0) const;

  /// Switches a shader feature on or off: "_EMISSION" makes "_EmissionColor" glow.
  void setKeyword(const std::string& keyword, bool on) {
    if (on) keywords_.insert(keyword);
    else keywords_.erase(keyword);
    ++version_;
  }
  bool hasKeyword(const std::string& keyword) const { return keywords_.count(keyword) > 0; }

  /// Picture file (PNG) multiplied by the colour; empty for none.
  const std::string& texture() const { return texture_; }
  void setTexture(std::string path) {
    texture_ = std::move(path);
    ++version_;
  }

  /// What a renderer adds to the lit colour: the emission colour while "_EMISSION" is on.
  Color emission() const;
  /// Bumped on every change.
  unsigned version() const { return version_; }

 private:
  std::string name_;
  std::map<std::string, Color> colors_;
  std::map<std::string, float> floats_;
  std::set<std::string> keywords_;
  std::string texture_;
  unsigned version_ = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace openride::render
