// The image fill: always within 0..1, and the part drawn follows it.
#include <cmath>
#include <fstream>
#include <limits>

#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "tests/widgets/WidgetFixture.h"

using namespace engine;
using widgets_test::ExpectRect;

namespace {

// Checks how an image's fill amount is limited and turned into a drawn rectangle and texture
// range, and how text follows the canvas scale. Widgets are built in code or loaded from a scene,
// then read back through their getters. Several expected values depend on the screen size set
// earlier in the test, because it sets the canvas scale.
struct Images : widgets_test::WidgetWorld {};

TEST_F(Images, FillAmountIsClampedToZeroToOne) {
  Image& img = Centered("Bar", {400, 40}, {0, 0}).gameObject().AddComponent<Image>();
  const struct {
    float in, out;
  } cases[] = {{0.3f, 0.3f},
               {-0.5f, 0.f},
               {1.7f, 1.f},
               {1.f, 1.f},
               {0.f, 0.f},
               {std::numeric_limits<float>::infinity(), 1.f},
               {-std::numeric_limits<float>::infinity(), 0.f},
               {std::numeric_limits<float>::quiet_NaN(), 0.f}};
  // The comparison is exact, so values inside the range must come back unchanged. NaN has to be
  // turned into 0, as it would compare unequal to anything, itself included.
  for (auto c : cases) {
    img.SetFillAmount(c.in);
    EXPECT_EQ(img.fillAmount(), c.out) << "in " << c.in;
  }
  // Ten steps of 0.2 / 10 from 0.9999996 pass 1 by float error: the widget
  // stops at exactly 1.
  img.SetFillAmount(0.9999996f);
  // Each step starts from the stored value: the first reaches about 1.02 and is kept as 1, and the
  // other nine start from 1 and are cut back again.
  for (int i = 0; i < 10; ++i) img.SetFillAmount(img.fillAmount() + 0.2f / 10);
  EXPECT_EQ(img.fillAmount(), 1.f);
}

TEST_F(Images, SceneFillIsClampedToo) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "s.json") << R"({"objects": [{"name": "C",
    "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "Gift", "components": [{"type": "RectTransform"},
      {"type": "Image", "imageType": "Filled", "fillAmount": 2.5, "sprite": "gift"}]}]}]})";
  // The scene asks for 2.5, so the loading path must apply the same limit as the setter.
  tw->LoadSceneFile(dir.path() / "s.json");
  Image* img = tw->FindByName("Gift")->GetComponent<Image>();
  EXPECT_EQ(img->fillAmount(), 1.f);
  EXPECT_EQ(img->type(), ImageType::Filled);
  EXPECT_EQ(img->sprite(), "gift");
}

TEST_F(Images, HorizontalFillDrawsThatPartFromItsOrigin) {
  widgets->SetScreenSize({540, 960});
  Image& img = Centered("Bar", {400, 40}, {0, 0}).gameObject().AddComponent<Image>();
  img.SetType(ImageType::Filled);
  img.SetFillAmount(0.25f);
  // 200 x 20 pixels centred at (270, 480).
  ExpectRect(img.DrawRect(), {170, 470}, {220, 490});
  // The texture range is cut by the same quarter as the rectangle, so the picture is cropped and
  // not squeezed.
  ExpectRect(img.DrawUV(), {0, 0}, {0.25f, 1});
  img.SetFillOrigin(1);
  // From the other end, a quarter of 200 pixels is 50, which leaves x 320 to 370.
  ExpectRect(img.DrawRect(), {320, 470}, {370, 490});
  ExpectRect(img.DrawUV(), {0.75f, 0}, {1, 1});
  // A simple image ignores the fill.
  img.SetType(ImageType::Simple);
  ExpectRect(img.DrawRect(), {170, 470}, {370, 490});
}

TEST_F(Images, TextSizeFollowsTheCanvasScale) {
  Text& t = Centered("Label", {400, 100}, {0, 0}).gameObject().AddComponent<Text>();
  t.SetFontSize(60);
  t.SetAlignment(TextAnchor::UpperRight);
  EXPECT_FLOAT_EQ(t.PixelFontSize(), 60);
  widgets->SetScreenSize({540, 960});
  EXPECT_FLOAT_EQ(t.PixelFontSize(), 30);
  EXPECT_EQ(t.AlignmentFactors(), vec2(1, 1));
  // Read after the resize, so the increase checked below comes from the text change.
  const uint64_t v = t.version();
  t.SetText("7/15");
  EXPECT_GT(t.version(), v);
}

}  // namespace
