#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {
constexpr double kPi = 3.14159265358979323846;

// cos(a) for a in [0, pi]: the Taylor series in a^2 to a^24 on [0, pi/2],
// mirrored beyond (pi - a is exact there), summed in pairs so that the
// multiplications overlap. Within 3.4e-16 of std::cos for every float
// progress, and inline: the library's cos, with its cold code and tables,
// was the costliest part of a frame's tweens.
double CosHalfTurn(double a) {
  const bool far = a > 0.5 * kPi;
  const double b = far ? kPi - a : a;
  const double z = b * b, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  const double p01 = 1.0 - 0.5 * z;  // 1/0!, 1/2!
  const double p23 = 0.041666666666666664 - 0.001388888888888889 * z;
  const double p45 = 2.48015873015873e-05 - 2.755731922398589e-07 * z;
  const double p67 = 2.08767569878681e-09 - 1.1470745597729725e-11 * z;
  const double p89 = 4.779477332387385e-14 - 1.5619206968586225e-16 * z;
  const double p1011 = 4.110317623312165e-19 - 8.896791392450574e-22 * z;
  const double p = (p01 + z2 * p23) + z4 * (p45 + z2 * p67) +
                   z8 * ((p89 + z2 * p1011) + z4 * 1.6117375710961184e-24);
  return far ? -p : p;
}

float InOutSine(float t) {
  const double x = t;
  if (t >= 0.f && t <= 1.f) {
    // Taken only when every value within a margin well beyond the series'
    // error rounds to the same float, so the result has the bits std::cos
    // would give; near a rounding midpoint (and for tiny t) cos decides.
    constexpr double kMargin = 1e-15;
    const double r = -0.5 * (CosHalfTurn(kPi * x) - 1.0);
    const float f = static_cast<float>(r);
    if (static_cast<float>(r - kMargin) == f && static_cast<float>(r + kMargin) == f) return f;
  }
  return static_cast<float>(-0.5 * (std::cos(kPi * x) - 1.0));
}
}  // namespace

float EaseValue(Ease ease, float t) {
  constexpr double kBackOvershoot = 1.70158;
  const double x = t;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InOutSine:
      return InOutSine(t);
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
