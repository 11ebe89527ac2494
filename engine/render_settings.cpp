// Render-settings defaults, packed material colours and the head-light colours.
#include "engine/render_settings.h"

#include <cmath>

#include "engine/color.h"

namespace {

// Packs material colours into 32-bit words, bounds the material's power and fills in the default
// settings and the head-light's colours. The four getters share one path through PackTruncated,
// which does not clamp: 0.5 becomes 127, while 1.5 becomes 382 and wraps to 126. The light setters
// change only the g_light record and make no device call.
DWORD TruncatedByte(float c) { return LowByteOfWhole(std::trunc(c * 255.0f)); }

D3DCOLOR PackTruncated(const D3DCOLORVALUE& c) {
  return TruncatedByte(c.a) << 24 | TruncatedByte(c.r) << 16 | TruncatedByte(c.g) << 8 | TruncatedByte(c.b);
}

}  // namespace

D3DCOLOR sRenderSettings::GetDiffuse() const { return PackTruncated(material.Diffuse); }
D3DCOLOR sRenderSettings::GetAmbient() const { return PackTruncated(material.Ambient); }
D3DCOLOR sRenderSettings::GetSpecular() const { return PackTruncated(material.Specular); }
D3DCOLOR sRenderSettings::GetEmissive() const { return PackTruncated(material.Emissive); }

void sRenderSettings::SetPower(float power) { material.Power = power < 0.0f ? 0.0f : power > 128.0f ? 128.0f : power; }

void InitRenderSettings(sRenderSettings& settings) {
  settings.shadeMode = 2;
  settings.fillMode = 3;
  settings.cullMode = 3;
  settings.material = D3DMATERIAL9{};
}

// The option colours are read at the time of the call, so a later change to them needs another
// call.
void SetLightDiffuse(float alpha) {
  g_light.Diffuse = D3DCOLORVALUE{g_lightDiffuseRed, g_lightDiffuseGreen, g_lightDiffuseBlue, alpha};
}

void SetLightSpecular(float alpha) {
  g_light.Specular = D3DCOLORVALUE{g_lightSpecularRed, g_lightSpecularGreen, g_lightSpecularBlue, alpha};
}

void SetLightAmbient(float alpha) {
  g_light.Ambient = D3DCOLORVALUE{g_lightAmbientRed, g_lightAmbientGreen, g_lightAmbientBlue, alpha};
}
