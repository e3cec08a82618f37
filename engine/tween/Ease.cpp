#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

float EaseValue(Ease ease, float t) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kBackOvershoot = 1.70158;
  const double x = t;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InOutSine:
      return static_cast<float>(-0.5 * (std::cos(kPi * x) - 1.0));
    case Ease::InBack:
      return static_cast<float>(x * x * ((kBackOvershoot + 1.0) * x - kBackOvershoot));
    case Ease::OutBack: {
      const double y = x - 1.0;
      return static_cast<float>(1.0 + y * y * ((kBackOvershoot + 1.0) * y + kBackOvershoot));
    }
  }
  return t;
}

}  // namespace engine
