// Colour conversions, blends, packed material colours and the head-light colours.
#include <gtest/gtest.h>

#include "engine/color.h"
#include "engine/render_settings.h"

// Checks how colours move between packed 0xAARRGGBB values and float components, how they blend,
// and how the render settings and the head light build theirs. Two packing rules are pinned side
// by side: ConvertColorToD3DColor clamps and picks its rounding by the size of the component,
// while the material getters truncate and keep the low byte.
TEST(Color, FromPackedSplitsTheBytes) {
  sColor c{};
  SetColorFromD3DColor(c, 0x80FF0000);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  EXPECT_NEAR(c.a, 0.50196f, 1e-5);
}

// The half is the component's own value, not the fraction: 0.51 x 255 = 130.05 goes down to 130,
// but 0.5 x 255 = 127.5 goes up to 128 and 0.001 x 255 = 0.255 up to 1.
TEST(Color, ToPackedRoundsAboveHalfDownAndAtOrBelowHalfUp) {
  struct Case {
    float component;
    DWORD byte;
  } cases[] = {{1.2f, 255}, {1.0f, 255}, {0.9f, 229}, {0.5f, 128}, {0.001f, 1}, {0.0f, 0}, {0.51f, 130}};
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertColorToD3DColor(sColor{c.component, 0, 0, 0}), c.byte) << c.component;
  }
  // The first member lands in the lowest byte, so sColor is laid out blue, green, red, alpha: 01,
  // E5, FF, 80.
  EXPECT_EQ(ConvertColorToD3DColor(sColor{0.001f, 0.9f, 1.2f, 0.5f}), 0x80FFE501u);
}

TEST(Color, LerpIsUnclampedPerComponent) {
  sColor out{};
  LerpColor(out, sColor{0, 0, 0, 0}, sColor{1, 1, 1, 1}, 0.25f);
  EXPECT_FLOAT_EQ(out.r, 0.25f);
  EXPECT_FLOAT_EQ(out.g, 0.25f);
  EXPECT_FLOAT_EQ(out.b, 0.25f);
  EXPECT_FLOAT_EQ(out.a, 0.25f);
  LerpColor(out, sColor{0, 0, 0, 1}, sColor{1, 1, 1, 1}, 0.7f);
  EXPECT_FLOAT_EQ(out.a, 1.0f);
  LerpColor(out, sColor{0, 0, 0, 0}, sColor{1, 1, 1, 1}, 2.0f);
  EXPECT_FLOAT_EQ(out.r, 2.0f);
}

TEST(RenderSettings, DefaultsAndTruncatedPackedColours) {
  sRenderSettings s;
  InitRenderSettings(s);
  EXPECT_EQ(s.shadeMode, 2);
  EXPECT_EQ(s.fillMode, 3);
  EXPECT_EQ(s.cullMode, 3);
  EXPECT_EQ(s.GetDiffuse(), 0u);
  EXPECT_EQ(s.material.Power, 0.0f);
  s.material.Diffuse = {0.9f, 0.5f, 0.001f, 1.0f};
  s.material.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
  // 0.9 x 255 = 229.5 and 0.5 x 255 = 127.5 truncate, unlike ConvertColorToD3DColor.
  EXPECT_EQ(s.GetDiffuse(), 0xFFE57F00u);
  EXPECT_EQ(s.GetSpecular(), 0x00FFFFFFu);
  // Material colours come from the options file: far out of range they keep the rule (whole multiples of 256).
  s.material.Emissive = {1e20f, -1e20f, 2.0f, -0.5f};
  // 2 x 255 = 510 = 0x1FE leaves FE for blue; -0.5 x 255 = -127.5 truncates to -127, which is 0x81
  // as the alpha byte.
  EXPECT_EQ(s.GetEmissive(), 0x810000FEu);
}

TEST(HeadLight, ColoursComeFromTheOptions) {
  g_lightAmbientRed = 1.0f;
  g_lightAmbientGreen = 0.0f;
  g_lightAmbientBlue = 0.0f;
  g_lightDiffuseRed = 0.25f;
  g_lightSpecularBlue = 0.75f;
  // The argument becomes alpha only; it does not scale the colour, so below specular blue stays
  // 0.75 while its alpha is 0.5.
  SetLightAmbient(1.0f);
  SetLightDiffuse(1.0f);
  SetLightSpecular(0.5f);
  EXPECT_EQ(g_light.Ambient.r, 1.0f);
  EXPECT_EQ(g_light.Ambient.g, 0.0f);
  EXPECT_EQ(g_light.Ambient.b, 0.0f);
  EXPECT_EQ(g_light.Ambient.a, 1.0f);
  EXPECT_EQ(g_light.Diffuse.r, 0.25f);
  EXPECT_EQ(g_light.Specular.b, 0.75f);
  EXPECT_EQ(g_light.Specular.a, 0.5f);
}
