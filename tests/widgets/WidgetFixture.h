/*
 * Builds a portrait UI scene in the constructor, so a test starts with a live canvas and only adds
 * widgets to it. The two widget helpers return the new transform by reference, which lets a test
 * adjust it further before checking its rectangle edge by edge.
 */
#pragma once
// A world with the widget service, a canvas at a given window size, and
// helpers to add widgets in code.
#include <gtest/gtest.h>

#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/WidgetComponents.h"
#include "engine/widgets/WidgetService.h"
#include "tests/support/TestWorld.h"

namespace widgets_test {

struct WidgetRig {
  testing_support::TestWorld tw;
  engine::WidgetService* widgets = nullptr;
  engine::SceneObject* canvas = nullptr;

  WidgetRig() {
    engine::RegisterWidgetComponents();
    // The world takes ownership through the unique_ptr; `widgets` is only a borrowed pointer into
    // `tw`.
    widgets = &tw->AddService(std::make_unique<engine::WidgetService>());
    widgets->SetScreenSize({1080, 1920});
    canvas = &tw->CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
  }

  // A widget under `parent` (the canvas when null).
  engine::RectTransform& Widget(const std::string& name, engine::vec2 anchorMin, engine::vec2 anchorMax,
                                engine::vec2 pivot, engine::vec2 sizeDelta, engine::vec2 anchored,
                                engine::SceneObject* parent = nullptr) {
    auto& o = tw->CreateObject(name, &(parent ? parent : canvas)->transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.sizeDelta = sizeDelta;
    rt.SetAnchoredPosition(anchored);
    return rt;
  }
  engine::RectTransform& Centered(const std::string& name, engine::vec2 size, engine::vec2 at,
                                  engine::SceneObject* parent = nullptr) {
    // With both anchors at the parent's centre, sizeDelta is the full size: {200, 100} at {10, 0}
    // spans x -90..110 and y -50..50 around that centre.
    return Widget(name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at, parent);
  }
};

// GoogleTest constructs a new fixture for each test, so widgets never carry over.
struct WidgetWorld : ::testing::Test, WidgetRig {};

// EXPECT rather than ASSERT, so one wrong edge doesn't hide the others.
inline void ExpectRect(const engine::Rect& r, engine::vec2 min, engine::vec2 max, float tol = 0.01f) {
  EXPECT_NEAR(r.min.x, min.x, tol);
  EXPECT_NEAR(r.min.y, min.y, tol);
  EXPECT_NEAR(r.max.x, max.x, tol);
  EXPECT_NEAR(r.max.y, max.y, tol);
}

}  // namespace widgets_test
