// The render-settings record of the model view (shade, fill and cull modes and a material) and the head-light.
#pragma once

#include "platform/d3d9.h"

// Modes outside the listed values are applied as Gouraud, solid and counter-clockwise.
struct sRenderSettings {
  int shadeMode;  // 1 flat, 2 Gouraud, 3 and 4 Phong
  int fillMode;   // 1 point, 2 wireframe, 3 solid
  int cullMode;   // 1 none, 2 clockwise, 3 counter-clockwise
  D3DMATERIAL9 material;

  // Each component times 255 truncated toward zero, its low 8 bits packed as A8R8G8B8.
  D3DCOLOR GetDiffuse() const;
  D3DCOLOR GetAmbient() const;
  D3DCOLOR GetSpecular() const;
  D3DCOLOR GetEmissive() const;

  // The material's power, kept within 0 to 128.
  void SetPower(float power);
};

// Gouraud, solid, counter-clockwise and an all-zero material.
void InitRenderSettings(sRenderSettings& settings);

// The head-light and the option colours it takes (floats 0 to 1), owned by the application.
extern D3DLIGHT9 g_light;
extern float g_lightDiffuseRed, g_lightDiffuseGreen, g_lightDiffuseBlue;
extern float g_lightSpecularRed, g_lightSpecularGreen, g_lightSpecularBlue;
extern float g_lightAmbientRed, g_lightAmbientGreen, g_lightAmbientBlue;

// The light's colour := (the option's red, green, blue, alpha).
void SetLightDiffuse(float alpha);
void SetLightSpecular(float alpha);
void SetLightAmbient(float alpha);
