#pragma once
// Bad content (a malformed file, an unknown component or field, a wrong
// type, a dangling reference): a message with the place, never a crash.
#include <stdexcept>
#include <string>

namespace engine {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by a field reader; the loader adds the file, object and field.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
