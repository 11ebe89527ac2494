// The fixed-function pipeline on two shader programs (Gouraud, flat) and the application of dirty state at draws.
#include <cmath>
#include <cstdio>

#include "platform/d3d9/device.h"

namespace zd3d {

namespace {

// std140 layout of the "Fixed" block; every member is a vec4, ivec4 or mat4.
struct Uniforms {
  float wvp[16];
  float wv[16];
  float normal[16];
  float viewport[4];    // x, y, width, height in pixels
  float half_pixel[4];  // D3D pixel centres lie half a pixel from GL's
  float mat_diffuse[4], mat_ambient[4], mat_specular[4], mat_emissive[4];
  float light_diffuse[4], light_specular[4], light_ambient[4];
  float light_dir[4];  // towards the light, camera space
  float global_ambient[4];
  float point[4];  // size, minimum, maximum, specular power
  int32_t vflags[4];   // pre-transformed, lighting, light 0 on, specular enable
  int32_t vflags2[4];  // vertex has diffuse, has specular, has point size, local viewer
  int32_t sources[4];  // diffuse, ambient, specular, emissive material sources
  int32_t vflags3[4];  // normalize normals, point sprite, texture bound, alpha test function (0 off)
  int32_t stage[4];    // colour op, colour arg 1, colour arg 2, alpha op
  int32_t stage2[4];   // alpha arg 1, alpha arg 2, alpha reference
};

const char* kVertexShader = R"(
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 3) in vec4 a_specular;
layout(location = 4) in float a_psize;
layout(location = 5) in vec2 a_uv;
SHADE out vec4 v_diffuse;
SHADE out vec4 v_specular;
out vec2 v_uv;

vec4 Source(int source, vec4 material) {
  if (source == 1 && u_vflags2.x != 0) return a_diffuse;
  if (source == 2 && u_vflags2.y != 0) return a_specular;
  return material;
}

void main() {
  vec4 clip;
  if (u_vflags.x != 0) {
    float w = a_pos.w > 0.0 ? 1.0 / a_pos.w : 1.0;
    vec2 ndc = vec2((a_pos.x - u_viewport.x) * 2.0 / u_viewport.z - 1.0,
                    1.0 - (a_pos.y - u_viewport.y) * 2.0 / u_viewport.w);
    clip = vec4(ndc * w, a_pos.z * w, w);
  } else {
    clip = u_wvp * vec4(a_pos.xyz, 1.0);
  }
  clip.xy += u_half_pixel.xy * clip.w;
  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);

  if (u_vflags.x == 0 && u_vflags.y != 0) {
    vec3 n = mat3(u_normal) * a_normal;
    if (u_vflags3.x != 0 && dot(n, n) > 0.0) n = normalize(n);
    vec4 md = Source(u_sources.x, u_mat_diffuse);
    vec4 ma = Source(u_sources.y, u_mat_ambient);
    vec4 ms = Source(u_sources.z, u_mat_specular);
    vec4 me = Source(u_sources.w, u_mat_emissive);
    vec3 ambient = u_global_ambient.rgb;
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    if (u_vflags.z != 0) {
      ambient += u_light_ambient.rgb;
      vec3 l = u_light_dir.xyz;
      float nl = dot(n, l);
      if (nl > 0.0) {
        diffuse = u_light_diffuse.rgb * nl;
        if (u_vflags.w != 0) {
          vec3 pos = (u_wv * vec4(a_pos.xyz, 1.0)).xyz;
          vec3 eye = u_vflags2.w != 0 && dot(pos, pos) > 0.0 ? normalize(-pos) : vec3(0.0, 0.0, -1.0);
          vec3 h = l + eye;
          h = dot(h, h) > 0.0 ? normalize(h) : h;
          float nh = max(dot(n, h), 0.0);
          float f = u_point.w > 0.0 ? pow(nh, u_point.w) : 1.0;
          specular = u_light_specular.rgb * f;
        }
      }
    }
    v_diffuse = vec4(clamp(me.rgb + ma.rgb * ambient + md.rgb * diffuse, 0.0, 1.0), clamp(md.a, 0.0, 1.0));
    v_specular = vec4(clamp(ms.rgb * specular, 0.0, 1.0), 0.0);
  } else {
    v_diffuse = a_diffuse;
    v_specular = a_specular;
  }
  v_uv = a_uv;
  float size = u_vflags2.z != 0 ? a_psize : u_point.x;
  gl_PointSize = min(max(size, u_point.y), u_point.z);
}
)";

const char* kFragmentShader = R"(
SHADE in vec4 v_diffuse;
SHADE in vec4 v_specular;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_colour;

vec4 Arg(int arg, vec4 tex) {
  int which = arg & 15;
  if (which == 2) return tex;
  if (which == 4) return v_specular;
  return v_diffuse;
}

vec4 Op(int op, vec4 a1, vec4 a2) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 5) return 2.0 * a1 * a2;
  if (op == 6) return 4.0 * a1 * a2;
  if (op == 7) return a1 + a2;
  return a1 * a2;
}

bool Passes(int func, int a, int ref) {
  if (func == 1) return false;
  if (func == 2) return a < ref;
  if (func == 3) return a == ref;
  if (func == 4) return a <= ref;
  if (func == 5) return a > ref;
  if (func == 6) return a != ref;
  if (func == 7) return a >= ref;
  return true;
}

void main() {
  vec2 uv = u_vflags3.y != 0 ? vec2(gl_PointCoord.x, 1.0 - gl_PointCoord.y) : v_uv;
  vec4 tex = u_vflags3.z != 0 ? texture(u_texture, uv) : vec4(1.0);
  vec4 c = v_diffuse;
  // A stage without a texture passes the vertex colour on, so untextured lines keep their colour and alpha.
  if (u_stage.x != 1 && u_vflags3.z != 0) {
    c.rgb = Op(u_stage.x, Arg(u_stage.y, tex), Arg(u_stage.z, tex)).rgb;
    if (u_stage.w != 1) c.a = Op(u_stage.w, Arg(u_stage2.x, tex), Arg(u_stage2.y, tex)).a;
  }
  if (u_vflags.w != 0) c.rgb += v_specular.rgb;
  c = clamp(c, 0.0, 1.0);
  if (u_vflags3.w != 0 && !Passes(u_vflags3.w, int(floor(c.a * 255.0 + 0.5)), u_stage2.z)) discard;
  o_colour = c;
}
)";

const char* kUniformBlock = R"(
layout(std140) uniform Fixed {
  mat4 u_wvp;
  mat4 u_wv;
  mat4 u_normal;
  vec4 u_viewport;
  vec4 u_half_pixel;
  vec4 u_mat_diffuse, u_mat_ambient, u_mat_specular, u_mat_emissive;
  vec4 u_light_diffuse, u_light_specular, u_light_ambient;
  vec4 u_light_dir;
  vec4 u_global_ambient;
  vec4 u_point;
  ivec4 u_vflags, u_vflags2, u_sources, u_vflags3, u_stage, u_stage2;
};
)";

GLuint Compile(GLenum kind, bool flat, const char* body) {
  std::string source = "#version 330 core\n";
  source += flat ? "#define SHADE flat\n" : "#define SHADE smooth\n";
  source += kUniformBlock;
  source += body;
  const char* text = source.c_str();
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d9: shader: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

void CopyColour(float out[4], const D3DCOLORVALUE& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

void CopyArgb(float out[4], DWORD c) {
  out[0] = ((c >> 16) & 0xff) / 255.0f;
  out[1] = ((c >> 8) & 0xff) / 255.0f;
  out[2] = (c & 0xff) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

// Rows of the inverse transpose of m's upper 3 x 3 (normals under row vectors); m itself when singular.
void NormalMatrix(const D3DMATRIX& m, float out[16]) {
  const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  float r[9] = {a, b, c, d, e, f, g, h, i};
  if (std::fabs(det) > 1e-20f) {
    // Inverse transpose = cofactor matrix / det.
    r[0] = (e * i - f * h) / det;
    r[1] = -(d * i - f * g) / det;
    r[2] = (d * h - e * g) / det;
    r[3] = -(b * i - c * h) / det;
    r[4] = (a * i - c * g) / det;
    r[5] = -(a * h - b * g) / det;
    r[6] = (b * f - c * e) / det;
    r[7] = -(a * f - c * d) / det;
    r[8] = (a * e - b * d) / det;
  }
  std::memset(out, 0, 16 * sizeof(float));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out[row * 4 + col] = r[row * 3 + col];
  out[15] = 1.0f;
}

}  // namespace

bool Device::BuildPrograms() {
  for (int flat = 0; flat < 2; ++flat) {
    GLuint vs = Compile(GL_VERTEX_SHADER, flat, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, flat, kFragmentShader);
    if (!vs || !fs) return false;
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(p);
      return false;
    }
    glUniformBlockBinding(p, glGetUniformBlockIndex(p, "Fixed"), 0);
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
    programs_[flat] = p;
  }
  glUseProgram(0);
  gl_.program = 0;
  return true;
}

void Device::FillUniforms(GLenum mode, std::vector<uint8_t>* out) {
  out->assign(sizeof(Uniforms), 0);
  Uniforms& u = *reinterpret_cast<Uniforms*>(out->data());
  const DeviceState& s = state_;
  const DWORD* rs = s.render;
  VertexLayout layout;
  LayoutFromFvf(s.fvf, &layout);

  const D3DMATRIX wv = Multiply(s.world, s.view);
  const D3DMATRIX wvp = Multiply(wv, s.projection);
  std::memcpy(u.wvp, &wvp, 64);
  std::memcpy(u.wv, &wv, 64);
  NormalMatrix(wv, u.normal);
  const D3DVIEWPORT9& vp = s.viewport;
  u.viewport[0] = float(vp.X);
  u.viewport[1] = float(vp.Y);
  u.viewport[2] = float(vp.Width);
  u.viewport[3] = float(vp.Height);
  u.half_pixel[0] = 1.0f / float(vp.Width);
  u.half_pixel[1] = -1.0f / float(vp.Height);

  CopyColour(u.mat_diffuse, s.material.Diffuse);
  CopyColour(u.mat_ambient, s.material.Ambient);
  CopyColour(u.mat_specular, s.material.Specular);
  CopyColour(u.mat_emissive, s.material.Emissive);
  const LightSlot& light = s.lights[0];
  const bool light_on = light.set && light.enabled && light.light.Type == D3DLIGHT_DIRECTIONAL;
  if (light_on) {
    CopyColour(u.light_diffuse, light.light.Diffuse);
    CopyColour(u.light_specular, light.light.Specular);
    CopyColour(u.light_ambient, light.light.Ambient);
    // The light's direction is its direction of travel, in world space; the shader wants the way to the light.
    const D3DVECTOR& d = light.light.Direction;
    const D3DMATRIX& v = s.view;
    float x = d.x * v._11 + d.y * v._21 + d.z * v._31;
    float y = d.x * v._12 + d.y * v._22 + d.z * v._32;
    float z = d.x * v._13 + d.y * v._23 + d.z * v._33;
    float len = std::sqrt(x * x + y * y + z * z);
    if (len > 0) {
      u.light_dir[0] = -x / len;
      u.light_dir[1] = -y / len;
      u.light_dir[2] = -z / len;
    }
  }
  CopyArgb(u.global_ambient, rs[D3DRS_AMBIENT]);
  u.point[0] = BitsFloat(rs[D3DRS_POINTSIZE]);
  u.point[1] = BitsFloat(rs[D3DRS_POINTSIZE_MIN]);
  u.point[2] = std::fmin(BitsFloat(rs[D3DRS_POINTSIZE_MAX]), max_point_size_);
  float power = s.material.Power;
  u.point[3] = std::isfinite(power) ? power : 0.0f;

  u.vflags[0] = layout.rhw;
  u.vflags[1] = rs[D3DRS_LIGHTING] != FALSE;
  u.vflags[2] = light_on;
  u.vflags[3] = rs[D3DRS_SPECULARENABLE] != FALSE;
  u.vflags2[0] = layout.has_diffuse;
  u.vflags2[1] = layout.has_specular;
  u.vflags2[2] = layout.has_psize;
  u.vflags2[3] = rs[D3DRS_LOCALVIEWER] != FALSE;
  const bool colour_vertex = rs[D3DRS_COLORVERTEX] != FALSE;
  u.sources[0] = colour_vertex ? int32_t(rs[D3DRS_DIFFUSEMATERIALSOURCE]) : 0;
  u.sources[1] = colour_vertex ? int32_t(rs[D3DRS_AMBIENTMATERIALSOURCE]) : 0;
  u.sources[2] = colour_vertex ? int32_t(rs[D3DRS_SPECULARMATERIALSOURCE]) : 0;
  u.sources[3] = colour_vertex ? int32_t(rs[D3DRS_EMISSIVEMATERIALSOURCE]) : 0;
  const bool points = mode == GL_POINTS || rs[D3DRS_FILLMODE] == D3DFILL_POINT;
  u.vflags3[0] = rs[D3DRS_NORMALIZENORMALS] != FALSE;
  u.vflags3[1] = points && rs[D3DRS_POINTSPRITEENABLE] != FALSE;
  u.vflags3[2] = s.textures[0] != nullptr;
  u.vflags3[3] = rs[D3DRS_ALPHATESTENABLE] ? int32_t(rs[D3DRS_ALPHAFUNC]) : 0;
  const DWORD* st = s.stage[0];
  u.stage[0] = int32_t(st[D3DTSS_COLOROP]);
  u.stage[1] = int32_t(st[D3DTSS_COLORARG1]);
  u.stage[2] = int32_t(st[D3DTSS_COLORARG2]);
  u.stage[3] = int32_t(st[D3DTSS_ALPHAOP]);
  u.stage2[0] = int32_t(st[D3DTSS_ALPHAARG1]);
  u.stage2[1] = int32_t(st[D3DTSS_ALPHAARG2]);
  u.stage2[2] = int32_t(rs[D3DRS_ALPHAREF] & 0xff);
}

void Device::ApplyState(GLenum mode) {
  uint64_t calls = 0;
  const DWORD* rs = state_.render;
  RenderTargetGl* target = CurrentTarget();
  if (gl_.draw_fbo != target->fbo) {
    BindDrawFbo(target->fbo);
    ++calls;
  }
  if (dirty_ & kDirtyProgram) {
    GLuint p = programs_[rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? 1 : 0];
    if (gl_.program != p) {
      glUseProgram(p);
      gl_.program = p;
      ++calls;
    }
  }
  if (dirty_ & kDirtyBlend) {
    int on = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
    if (gl_.blend != on) {
      on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
      gl_.blend = on;
      ++calls;
    }
    // Alpha blends with the same factors as colour, as on the platform.
    GLenum src = BlendFactor(rs[D3DRS_SRCBLEND]), dst = BlendFactor(rs[D3DRS_DESTBLEND]);
    if (gl_.blend_src != src || gl_.blend_dst != dst) {
      glBlendFunc(src, dst);
      gl_.blend_src = src;
      gl_.blend_dst = dst;
      ++calls;
    }
    GLenum eq = BlendEquation(rs[D3DRS_BLENDOP]);
    if (gl_.blend_eq != eq) {
      glBlendEquation(eq);
      gl_.blend_eq = eq;
      ++calls;
    }
  }
  if (dirty_ & kDirtyDepth) {
    int test = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    if (gl_.depth_test != test) {
      test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
      gl_.depth_test = test;
      ++calls;
    }
    int mask = rs[D3DRS_ZWRITEENABLE] != FALSE;
    if (gl_.depth_mask != mask) {
      glDepthMask(mask ? GL_TRUE : GL_FALSE);
      gl_.depth_mask = mask;
      ++calls;
    }
    GLenum func = CompareFunc(rs[D3DRS_ZFUNC]);
    if (gl_.depth_func != func) {
      glDepthFunc(func);
      gl_.depth_func = func;
      ++calls;
    }
  }
  if (dirty_ & kDirtyRaster) {
    // Rows are stored top first, which mirrors the picture for GL: D3D's clockwise is GL's counter-clockwise.
    DWORD cull = rs[D3DRS_CULLMODE];
    int on = cull == D3DCULL_CW || cull == D3DCULL_CCW;
    if (gl_.cull != on) {
      on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
      gl_.cull = on;
      ++calls;
    }
    if (on) {
      GLenum front = cull == D3DCULL_CCW ? GL_CCW : GL_CW;
      if (gl_.front_face != front) {
        glFrontFace(front);
        glCullFace(GL_BACK);
        gl_.front_face = front;
        calls += 2;
      }
    }
    GLenum polygon = PolygonMode(rs[D3DRS_FILLMODE]);
    if (gl_.polygon != polygon) {
      glPolygonMode(GL_FRONT_AND_BACK, polygon);
      gl_.polygon = polygon;
      ++calls;
    }
  }
  if (dirty_ & kDirtyViewport) {
    const D3DVIEWPORT9& vp = state_.viewport;
    GLint box[4] = {GLint(vp.X), GLint(vp.Y), GLint(vp.Width), GLint(vp.Height)};
    if (std::memcmp(box, gl_.viewport, sizeof box) != 0) {
      glViewport(box[0], box[1], box[2], box[3]);
      std::memcpy(gl_.viewport, box, sizeof box);
      ++calls;
    }
    if (gl_.depth_range[0] != vp.MinZ || gl_.depth_range[1] != vp.MaxZ) {
      glDepthRange(vp.MinZ, vp.MaxZ);
      gl_.depth_range[0] = vp.MinZ;
      gl_.depth_range[1] = vp.MaxZ;
      ++calls;
    }
  }
  if (dirty_ & kDirtyTexture) {
    if (state_.textures[0]) state_.textures[0]->Sync();
    GLuint name = state_.textures[0] ? state_.textures[0]->gl_texture() : 0;
    if (gl_.texture0 != name) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, name);
      glActiveTexture(GL_TEXTURE1);
      gl_.texture0 = name;
      calls += 3;
    }
  }
  if (dirty_ & kDirtySampler) {
    const DWORD* sm = state_.sampler[0];
    GLint want[6] = {GLint(AddressMode(sm[D3DSAMP_ADDRESSU], has_mirror_once_)),
                     GLint(AddressMode(sm[D3DSAMP_ADDRESSV], has_mirror_once_)), GLint(FilterMode(sm[D3DSAMP_MINFILTER])),
                     GLint(FilterMode(sm[D3DSAMP_MAGFILTER])),
                     GLint(sm[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC ? std::max<DWORD>(sm[D3DSAMP_MAXANISOTROPY], 1) : 1),
                     0};
    const GLenum names[5] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER,
                             GL_TEXTURE_MAX_ANISOTROPY_EXT};
    for (int i = 0; i < 5; ++i) {
      if (i == 4 && !has_anisotropy_) continue;
      if (gl_.sampler[i] == want[i]) continue;
      if (i == 4)
        glSamplerParameterf(sampler_, names[i], float(want[i]));
      else
        glSamplerParameteri(sampler_, names[i], want[i]);
      gl_.sampler[i] = want[i];
      ++calls;
    }
    DWORD border = sm[D3DSAMP_BORDERCOLOR];
    if (!gl_.border_set || gl_.border != border) {
      float c[4];
      CopyArgb(c, border);
      glSamplerParameterfv(sampler_, GL_TEXTURE_BORDER_COLOR, c);
      gl_.border = border;
      gl_.border_set = true;
      ++calls;
    }
  }
  const bool points = mode == GL_POINTS;
  if ((dirty_ & kDirtyUniforms) || points != last_points_) {
    FillUniforms(mode, &uniform_scratch_);
    if (uniform_scratch_ != gl_.uniforms) {
      const size_t at = uniform_ring_.Write(uniform_scratch_.data(), uniform_scratch_.size());
      glBindBufferRange(GL_UNIFORM_BUFFER, 0, uniform_ring_.buffer(), GLintptr(at), GLsizeiptr(uniform_scratch_.size()));
      gl_.uniforms.swap(uniform_scratch_);
      calls += 2;
    }
    last_points_ = points;
  }
  dirty_ = 0;
  NoteGlStateCalls(calls);
}

}  // namespace zd3d
