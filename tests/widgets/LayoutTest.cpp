// Rect layout: anchors, pivots, sizes and scales through parents, at more
// than one window size, and the canvas scale.
#include <cmath>

#include "tests/widgets/WidgetFixture.h"

using namespace engine;
using widgets_test::ExpectRect;

namespace {

struct Layout : widgets_test::WidgetWorld {
  RectTransform* corner = nullptr;  // top-right button
  RectTransform* bar = nullptr;     // bottom bar stretched across
  RectTransform* inner = nullptr;   // centred in the bar, scaled 2x wide
  void SetUp() override {
    corner = &Widget("Corner", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -30});
    bar = &Widget("Bar", {0, 0}, {1, 0}, {0.5f, 0}, {-40, 150}, {0, 10});
    inner = &Centered("Inner", {100, 50}, {0, 0}, &bar->gameObject());
    inner->transform().SetLocalScale({2, 1, 1});
  }
};

struct SizeCase {
  vec2 screen;
  Rect corner, bar, inner;
};

TEST_F(Layout, FollowsTheWindowAcrossResizes) {
  const float s = std::sqrt(1.25f);  // 1080 x 2400: width ratio 1, height 1.25, blended half way
  const float barHalf = (1080.f / s - 40.f) * s / 2;
  const SizeCase cases[] = {
      {{1080, 1920}, {{860, 1790}, {1060, 1890}}, {{20, 10}, {1060, 160}}, {{440, 60}, {640, 110}}},
      {{540, 960}, {{430, 895}, {530, 945}}, {{10, 5}, {530, 80}}, {{220, 30}, {320, 55}}},
      {{1080, 2400},
       {{1080 - 220 * s, 2400 - 130 * s}, {1080 - 20 * s, 2400 - 30 * s}},
       {{540 - barHalf, 10 * s}, {540 + barHalf, 160 * s}},
       {{540 - 100 * s, 85 * s - 25 * s}, {540 + 100 * s, 85 * s + 25 * s}}},
      {{1080, 1920}, {{860, 1790}, {1060, 1890}}, {{20, 10}, {1060, 160}}, {{440, 60}, {640, 110}}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    widgets->SetScreenSize(c.screen);
    ExpectRect(corner->ScreenRect(), c.corner.min, c.corner.max);
    ExpectRect(bar->ScreenRect(), c.bar.min, c.bar.max);
    ExpectRect(inner->ScreenRect(), c.inner.min, c.inner.max);
    // The anchored positions survive every resize.
    EXPECT_NEAR(corner->anchoredPosition().x, -20, 1e-3);
    EXPECT_NEAR(corner->anchoredPosition().y, -30, 1e-3);
    EXPECT_NEAR(bar->anchoredPosition().y, 10, 1e-3);
  }
}

TEST_F(Layout, WorldPositionsMatchTheScreenSoWorldMovesLandOnWidgets) {
  // A coin flight moves a copy to another widget's world position: that only
  // works if a widget's transform position is where it is drawn.
  for (vec2 screen : {vec2(1080, 1920), vec2(1080, 2400), vec2(720, 1280)}) {
    widgets->SetScreenSize(screen);
    const float scale = canvas->GetComponent<Canvas>()->scaleFactor();
    for (RectTransform* rt : {corner, bar, inner}) {
      SCOPED_TRACE(rt->name() + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
      const vec2 expected = (rt->ScreenPivot() - screen * 0.5f) / scale;
      const vec3 world = rt->transform().position();
      EXPECT_NEAR(world.x, expected.x, 0.01);
      EXPECT_NEAR(world.y, expected.y, 0.01);
    }
  }
  // Moving the corner button's transform to the bar's world position puts
  // its pivot on the bar's pivot on screen.
  widgets->SetScreenSize({1080, 2400});
  corner->transform().SetPosition(bar->transform().position());
  const vec2 a = corner->ScreenPivot(), b = bar->ScreenPivot();
  EXPECT_NEAR(a.x, b.x, 0.01);
  EXPECT_NEAR(a.y, b.y, 0.01);
}

TEST_F(Layout, LocalMovesAndScalesActOnTheScreenRect) {
  widgets->SetScreenSize({540, 960});
  const Rect before = corner->ScreenRect();
  // A tween of the local x moves the widget by that many reference units.
  vec3 p = corner->transform().localPosition();
  p.x -= 158;
  corner->transform().SetLocalPosition(p);
  ExpectRect(corner->ScreenRect(), before.min - vec2(79, 0), before.max - vec2(79, 0));
  EXPECT_NEAR(corner->anchoredPosition().x, -178, 1e-3);
  // Scaling the parent scales the child about the parent's pivot.
  bar->transform().SetLocalScale({1, 2, 1});
  const Rect r = inner->ScreenRect();
  EXPECT_NEAR(r.height(), 50 * 0.5f * 2, 1e-3);
  EXPECT_NEAR(r.center().y, 5 + 75 * 0.5f * 2, 1e-3);
}

TEST_F(Layout, ReparentingKeepsTheWidgetWhereItIs) {
  const Rect before = inner->ScreenRect();
  inner->transform().SetParent(&corner->transform(), true);
  ExpectRect(inner->ScreenRect(), before.min, before.max);
  widgets->SetScreenSize({540, 960});
  // From now on it follows its new parent's anchor (the top-right corner).
  const vec2 offset = inner->ScreenPivot() - corner->ScreenPivot();
  widgets->SetScreenSize({1080, 2400});
  const float s = std::sqrt(1.25f);
  const vec2 offset2 = inner->ScreenPivot() - corner->ScreenPivot();
  EXPECT_NEAR(offset2.x, offset.x * 2 * s, 0.01);
  EXPECT_NEAR(offset2.y, offset.y * 2 * s, 0.01);
}

// Layouts are kept between reads: every change a layout depends on, made
// after it was read, must show in the next read (of the widget and of a
// child below it), with no window resize to refresh it.
TEST(KeptLayout, FollowsEveryChangeItDependsOn) {
  using widgets_test::WidgetRig;
  struct Case {
    const char* what;
    void (*change)(WidgetRig&, RectTransform& bar, RectTransform& inner);
    Rect inner;
    vec2 dotHalf;  // the dot sits on the inner pivot, 10 x 10 units
  };
  const Case cases[] = {
      {"parent moved",
       [](WidgetRig&, RectTransform& bar, RectTransform&) {
         bar.transform().SetLocalPosition(bar.transform().localPosition() + vec3(100, 0, 0));
       },
       {{540, 60}, {740, 110}}, {10, 5}},
      {"parent scaled",
       [](WidgetRig&, RectTransform& bar, RectTransform&) { bar.transform().SetLocalScale({0.5f, 1, 1}); },
       {{490, 60}, {590, 110}}, {5, 5}},
      {"own anchor min",
       [](WidgetRig&, RectTransform&, RectTransform& inner) { inner.anchorMin = {0, 0.5f}; },
       {{-340, 60}, {900, 110}}, {10, 5}},
      {"own anchor max",
       [](WidgetRig&, RectTransform&, RectTransform& inner) { inner.anchorMax = {1, 0.5f}; },
       {{180, 60}, {1420, 110}}, {10, 5}},
      {"parent pivot field",
       [](WidgetRig&, RectTransform& bar, RectTransform&) { bar.pivot = {0, 0}; },
       {{420, 60}, {620, 110}}, {10, 5}},
      {"own pivot on point anchors (the widget stays, its child moves)",
       [](WidgetRig&, RectTransform&, RectTransform& inner) { inner.pivot = {0, 0}; },
       {{540, 85}, {740, 135}}, {10, 5}},
      {"own size field",
       [](WidgetRig&, RectTransform&, RectTransform& inner) { inner.sizeDelta = {10, 50}; },
       {{530, 60}, {550, 110}}, {10, 5}},
      {"window resized",
       [](WidgetRig& r, RectTransform&, RectTransform&) { r.widgets->SetScreenSize({540, 960}); },
       {{220, 30}, {320, 55}}, {5, 2.5f}},
      {"canvas reference resolution",
       [](WidgetRig& r, RectTransform&, RectTransform&) {
         r.canvas->GetComponent<Canvas>()->referenceResolution = {540, 960};
       },
       {{340, 120}, {740, 220}}, {20, 10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WidgetRig r;
    RectTransform& bar = r.Widget("Bar", {0, 0}, {1, 0}, {0.5f, 0}, {-40, 150}, {0, 10});
    RectTransform& inner = r.Centered("Inner", {100, 50}, {0, 0}, &bar.gameObject());
    inner.transform().SetLocalScale({2, 1, 1});
    RectTransform& dot = r.Centered("Dot", {10, 10}, {0, 0}, &inner.gameObject());
    ExpectRect(inner.ScreenRect(), {440, 60}, {640, 110});
    ExpectRect(dot.ScreenRect(), vec2(540, 85) - vec2(10, 5), vec2(540, 85) + vec2(10, 5));
    k.change(r, bar, inner);
    // The child first, so that it has to find the change up its chain.
    const vec2 centre = (k.inner.min + k.inner.max) * 0.5f;
    ExpectRect(dot.ScreenRect(), centre - k.dotHalf, centre + k.dotHalf);
    ExpectRect(inner.ScreenRect(), k.inner.min, k.inner.max);
  }
}

TEST(CanvasScale, BlendsWidthAndHeightRatios) {
  testing_support::TestWorld tw;
  auto& widgets = tw->AddService(std::make_unique<WidgetService>());
  auto& c = tw->CreateObject("C").AddComponent<Canvas>();
  struct Case {
    vec2 screen;
    float match;
    float scale;
  };
  const Case cases[] = {
      {{1080, 1920}, 0.5f, 1.f},  {{540, 960}, 0.5f, 0.5f}, {{2160, 1920}, 0.f, 2.f},
      {{2160, 1920}, 1.f, 1.f},   {{2160, 960}, 0.5f, 1.f}, {{1080, 3840}, 0.5f, std::sqrt(2.f)},
  };
  for (const Case& k : cases) {
    widgets.SetScreenSize(k.screen);
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.scaleFactor(), k.scale, 1e-5) << k.screen.x << "x" << k.screen.y << " match " << k.match;
    EXPECT_NEAR(c.size().x * c.scaleFactor(), k.screen.x, 1e-3);
  }
}

}  // namespace
