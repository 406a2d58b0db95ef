#pragma once
// A named operation of a component with a fixed argument list, stored type
// erased so that scene files can bind events to it by name.
#include <any>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace openride {

class Operation {
 public:
  template <class... Args>
  static Operation make(std::function<void(Args...)> fn) {
    Operation op;
    op.fn_ = std::move(fn);
    op.argTypes_ = {std::type_index(typeid(Args))...};
    return op;
  }

  /// The callable if its arguments are exactly Args..., else nullptr.
  template <class... Args>
  const std::function<void(Args...)>* as() const {
    return std::any_cast<std::function<void(Args...)>>(&fn_);
  }
  std::size_t arity() const { return argTypes_.size(); }
  const std::vector<std::type_index>& argTypes() const { return argTypes_; }

 private:
  std::any fn_;
  std::vector<std::type_index> argTypes_;
};

}  // namespace openride
