#pragma once
// A caller passed a value outside the range an operation accepts; names the
// parameter so the message can say which one.
#include <stdexcept>
#include <string>

namespace Zandrel {

class ArgumentOutOfRange : public std::out_of_range {
 public:
  ArgumentOutOfRange(std::string paramName, const std::string& message)
      : std::out_of_range(message), paramName_(std::move(paramName)) {}
  const std::string& paramName() const { return paramName_; }

 private:
  std::string paramName_;
};

}  // namespace Zandrel
