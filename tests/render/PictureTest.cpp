// The pictures drawn in code: the star has five points, one straight up, so
// it reads as a star (a rating, a crown) and not an upside-down flower; and
// pictures drawn on demand.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Texture.h"

namespace {

TEST(Pictures, TheStarHasFivePointsOneStraightUp) {
  auto star = engine::Texture::Find("Star");
  ASSERT_NE(star, nullptr);
  const int size = star->width();
  const float c = size / 2.f, r = c - 1, cy = c - 0.095f * r;  // the star's own centre, rows bottom to top
  auto alpha = [&](float degrees, float along) {
    const float a = degrees * 3.14159265f / 180;
    const int x = int(c + std::cos(a) * along * r), y = int(cy + std::sin(a) * along * r);
    return star->pixels()[(size_t(y) * size + x) * 4 + 3];
  };
  struct Case {
    float degrees, along;
    bool covered;
  };
  const Case cases[] = {
      {0, 0, true},                                                // the middle
      {90, 0.85f, true},  {18, 0.85f, true}, {162, 0.85f, true},  // the top point, the arms
      {-54, 0.85f, true}, {234, 0.85f, true},                     // the feet
      {270, 0.7f, false}, {54, 0.7f, false}, {126, 0.7f, false},  // between the points
      {-18, 0.7f, false},  {198, 0.7f, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(alpha(k.degrees, k.along) > 128, k.covered) << k.degrees << " degrees, " << k.along << " of the radius";
}

// A picture with a drawer is drawn when first asked for, once; registering
// again under its name replaces it, drawn or not.
TEST(Pictures, ADrawnOnDemandPictureIsDrawnOnceWhenFirstAskedFor) {
  int draws = 0;
  auto drawer = [&draws](int size) {
    return [&draws, size] {
      ++draws;
      return std::make_shared<engine::Texture>("Tests/OnDemand", size, size);
    };
  };
  engine::Texture::RegisterDrawer("Tests/OnDemand", drawer(8));
  EXPECT_EQ(draws, 0);
  auto first = engine::Texture::Find("Tests/OnDemand");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 8);
  EXPECT_EQ(engine::Texture::Find("Tests/OnDemand"), first);
  EXPECT_EQ(draws, 1);
  engine::Texture::RegisterDrawer("Tests/OnDemand", drawer(16));
  EXPECT_EQ(engine::Texture::Find("Tests/OnDemand")->width(), 16);
  engine::Texture::Register(std::make_shared<engine::Texture>("Tests/OnDemand", 4, 4));
  EXPECT_EQ(engine::Texture::Find("Tests/OnDemand")->width(), 4);
  EXPECT_EQ(draws, 2);
}

}  // namespace
