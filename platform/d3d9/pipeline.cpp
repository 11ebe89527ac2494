// The fixed-function pipeline on shader programs made for each state that draws, and the application of dirty
// state at draws.
#include <cmath>
#include <cstdio>

#include "platform/d3d9/device.h"

namespace zd3d {

namespace {

// std140 layout of the "Fixed" block; every member is a vec4, ivec4 or mat4. What picks the code a draw runs
// is in its ShaderKey instead.
struct Uniforms {
  // D3D stores matrices by rows and GLSL reads them by columns. Copying the bytes unchanged
  // therefore transposes them, and u_wvp * v in the shader is D3D's row vector times matrix.
  float wvp[16];
  float wv[16];
  // A full 4 x 4 although the shader uses the upper 3 x 3 only, so that the bytes line up with the
  // block's mat4.
  float normal[16];
  float viewport[4];    // x, y, width, height in pixels
  // x and y hold the shift. w has to stay 0: the vertex shader puts every vertex at the origin for
  // any other value.
  float half_pixel[4];  // D3D pixel centres lie half a pixel from GL's
  float mat_diffuse[4], mat_ambient[4], mat_specular[4], mat_emissive[4];
  float light_diffuse[4], light_specular[4], light_ambient[4];
  float light_dir[4];  // towards the light, camera space
  float global_ambient[4];
  float point[4];         // size, minimum, maximum, specular power
  // Only x is used; the other three fill up the ivec4.
  int32_t alpha_ref[4];  // reference of the alpha test
};

// Compile puts this text into both stages. Its members must keep the order and types of Uniforms,
// or the shaders would read one value's bytes as another's.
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
  ivec4 u_alpha_ref;
};
)";

// The fixed-function vertex stage. The switches (#if) come from the draw's ShaderKey, so each program holds only
// the code of one state; MAT_DIFFUSE and the other material sources name a vertex colour or the material.
const char* kVertexShader = R"(
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_diffuse;
layout(location = 3) in vec4 a_specular;
layout(location = 4) in float a_psize;
layout(location = 5) in vec2 a_uv;
SHADE out vec4 v_diffuse;
#if SPECULAR_OUT
SHADE out vec4 v_specular;
#endif
#if TEXTURED
out vec2 v_uv;
#endif

void main() {
#if PRETRANSFORMED
  float w = a_pos.w > 0.0 ? 1.0 / a_pos.w : 1.0;
  vec2 ndc = vec2((a_pos.x - u_viewport.x) * 2.0 / u_viewport.z - 1.0,
                  1.0 - (a_pos.y - u_viewport.y) * 2.0 / u_viewport.w);
  vec4 clip = vec4(ndc * w, a_pos.z * w, w);
#else
  vec4 clip = u_wvp * vec4(a_pos.xyz, 1.0);
#endif
  // A select the compiler cannot fold (u_half_pixel.w is always 0) keeps it from merging the half-pixel shift
  // into the transform's arithmetic, so that the shift rounds alike whichever way the position was transformed.
  clip = u_half_pixel.w == 0.0 ? clip : vec4(0.0);
  clip.xy += u_half_pixel.xy * clip.w;
  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);

#if LIGHTING
  vec3 n = mat3(u_normal) * a_normal;
#if NORMALIZE
  if (dot(n, n) > 0.0) n = normalize(n);
#endif
  vec4 md = MAT_DIFFUSE;
  vec4 ma = MAT_AMBIENT;
  vec4 me = MAT_EMISSIVE;
  vec3 ambient = u_global_ambient.rgb;
  vec3 diffuse = vec3(0.0);
#if SPECULAR_OUT
  vec4 ms = MAT_SPECULAR;
  vec3 specular = vec3(0.0);
#endif
#if LIGHT
  ambient += u_light_ambient.rgb;
  vec3 l = u_light_dir.xyz;
  float nl = dot(n, l);
  if (nl > 0.0) {
    diffuse = u_light_diffuse.rgb * nl;
#if SPECULAR
#if LOCAL_VIEWER
    vec3 pos = (u_wv * vec4(a_pos.xyz, 1.0)).xyz;
    vec3 eye = dot(pos, pos) > 0.0 ? normalize(-pos) : vec3(0.0, 0.0, -1.0);
#else
    vec3 eye = vec3(0.0, 0.0, -1.0);
#endif
    vec3 h = l + eye;
    h = dot(h, h) > 0.0 ? normalize(h) : h;
    float nh = max(dot(n, h), 0.0);
    float f = u_point.w > 0.0 ? pow(nh, u_point.w) : 1.0;
    specular = u_light_specular.rgb * f;
#endif
  }
#endif
  v_diffuse = vec4(clamp(me.rgb + ma.rgb * ambient + md.rgb * diffuse, 0.0, 1.0), clamp(md.a, 0.0, 1.0));
#if SPECULAR_OUT
  v_specular = vec4(clamp(ms.rgb * specular, 0.0, 1.0), 0.0);
#endif
#else
  v_diffuse = a_diffuse;
#if SPECULAR_OUT
  v_specular = a_specular;
#endif
#endif
#if TEXTURED
  v_uv = a_uv;
#endif
#if POINTS
#if VERTEX_POINT_SIZE
  float size = a_psize;
#else
  float size = u_point.x;
#endif
  gl_PointSize = min(max(size, u_point.y), u_point.z);
#endif
}
)";

// The fixed-function pixel stage: texture stage 0 (COLOUR_OP and ALPHA_OP are its expressions), the specular
// sum, the alpha test (ALPHA_PASSES of the alpha `a`).
const char* kFragmentShader = R"(
SHADE in vec4 v_diffuse;
#if SPECULAR_OUT
SHADE in vec4 v_specular;
#endif
#if TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
out vec4 o_colour;

void main() {
  vec4 c = v_diffuse;
#if TEXTURED
#if SPRITE
  vec4 tex = texture(u_texture, vec2(gl_PointCoord.x, 1.0 - gl_PointCoord.y));
#else
  vec4 tex = texture(u_texture, v_uv);
#endif
  // A stage without a texture passes the vertex colour on, so untextured lines keep their colour and alpha.
#ifdef COLOUR_OP
  c.rgb = (COLOUR_OP).rgb;
#ifdef ALPHA_OP
  c.a = (ALPHA_OP).a;
#endif
#endif
#endif
#if SPECULAR_ADD
  c.rgb += v_specular.rgb;
#endif
  c = clamp(c, 0.0, 1.0);
#ifdef ALPHA_PASSES
  int a = int(floor(c.a * 255.0 + 0.5));
  if (!(ALPHA_PASSES)) discard;
#endif
  o_colour = c;
}
)";

// The text of a stage argument (D3DTA_*): the texture, the specular colour or the diffuse colour.
const char* ArgText(uint32_t arg) {
  // The names are variables of the fragment shader. v_specular exists there only under
  // SPECULAR_OUT, which CurrentShaderKey turns on when a stage argument is the specular colour.
  switch (arg) {
    case D3DTA_TEXTURE: return "tex";
    case D3DTA_SPECULAR: return "v_specular";
    default: return "v_diffuse";
  }
}

// The expression of a stage operation (D3DTOP_*) of two arguments; unknown operations modulate.
std::string OpText(uint32_t op, uint32_t arg1, uint32_t arg2) {
  // The shader puts the result in parentheses before taking .rgb or .a, so that the suffix applies
  // to a whole sum such as tex + v_diffuse.
  const std::string a1 = ArgText(arg1), a2 = ArgText(arg2);
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    default: return a1 + " * " + a2;
  }
}

// The alpha test's condition on `a` against the reference; null when every pixel passes.
const char* AlphaPassesText(uint32_t func) {
  // With null, Defines leaves ALPHA_PASSES undefined and the program holds no discard at all. Both
  // 0, the key's value for no test, and D3DCMP_ALWAYS end there.
  switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "a < u_alpha_ref.x";
    case D3DCMP_EQUAL: return "a == u_alpha_ref.x";
    case D3DCMP_LESSEQUAL: return "a <= u_alpha_ref.x";
    case D3DCMP_GREATER: return "a > u_alpha_ref.x";
    case D3DCMP_NOTEQUAL: return "a != u_alpha_ref.x";
    case D3DCMP_GREATEREQUAL: return "a >= u_alpha_ref.x";
    default: return nullptr;
  }
}

// A material colour's source: 1 the vertex diffuse, 2 the vertex specular, 0 the material's own.
std::string SourceText(uint32_t source, const char* material) {
  return source == 1 ? "a_diffuse" : source == 2 ? "a_specular" : material;
}

// The #define lines that make the two stages into the program of `key`.
std::string Defines(const ShaderKey& k) {
  std::string d;
  // Writes 0 as well as 1, because the shaders test these names with #if. The operation and alpha
  // test names are tested with #ifdef instead, and so are left out when unused.
  auto flag = [&d](const char* name, bool on) { d += std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
  d += k.flat ? "#define SHADE flat\n" : "#define SHADE smooth\n";
  flag("PRETRANSFORMED", k.pretransformed);
  flag("LIGHTING", k.lighting);
  flag("LIGHT", k.light);
  flag("SPECULAR", k.specular);
  flag("LOCAL_VIEWER", k.local_viewer);
  flag("NORMALIZE", k.normalize);
  flag("SPECULAR_OUT", k.specular_out);
  flag("SPECULAR_ADD", k.specular_add);
  flag("TEXTURED", k.textured);
  flag("SPRITE", k.sprite);
  flag("POINTS", k.points);
  flag("VERTEX_POINT_SIZE", k.vertex_point_size);
  d += "#define MAT_DIFFUSE " + SourceText(k.diffuse_source, "u_mat_diffuse") + "\n";
  d += "#define MAT_AMBIENT " + SourceText(k.ambient_source, "u_mat_ambient") + "\n";
  d += "#define MAT_SPECULAR " + SourceText(k.specular_source, "u_mat_specular") + "\n";
  d += "#define MAT_EMISSIVE " + SourceText(k.emissive_source, "u_mat_emissive") + "\n";
  // A disabled colour operation switches off the whole stage, alpha included, which is why
  // ALPHA_OP is nested here as it is in the shader. The vertex colour then passes through.
  if (k.colour_op != D3DTOP_DISABLE && k.textured) {
    d += "#define COLOUR_OP " + OpText(k.colour_op, k.colour_arg1, k.colour_arg2) + "\n";
    if (k.alpha_op != D3DTOP_DISABLE) d += "#define ALPHA_OP " + OpText(k.alpha_op, k.alpha_arg1, k.alpha_arg2) + "\n";
  }
  if (const char* passes = AlphaPassesText(k.alpha_func)) d += std::string("#define ALPHA_PASSES ") + passes + "\n";
  return d;
}

// Returns 0 after printing the log if the stage does not compile, and leaves no shader object
// behind in that case. Otherwise the caller has to delete the shader.
GLuint Compile(GLenum kind, const std::string& defines, const char* body) {
  // GLSL wants the version line before everything else, and the defines have to come before the
  // body that tests them.
  std::string source = "#version 330 core\n";
  source += defines;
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

// D3DCOLOR has alpha in its top byte, while the shaders want r, g, b, a: 0xFF800000 becomes about
// 0.502, 0, 0, 1.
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
  // Starts as m's own 3 x 3, which is what remains if the determinant is too close to zero to
  // divide by.
  float r[9] = {a, b, c, d, e, f, g, h, i};
  if (std::fabs(det) > 1e-20f) {
    // Inverse transpose = cofactor matrix / det.
    r[0] = (e * i - f * h) / det;
    // The signs alternate as in a cofactor matrix. For a scale of 2 along x the determinant is 2
    // and r[0] is 1 / 2, which keeps normals perpendicular to a stretched surface.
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

// Reduces the state to what changes the shader text. Whatever has no effect stays at zero, so that
// states which draw alike share one program; a new field needs the same care, since every distinct
// key costs a compile.
ShaderKey Device::CurrentShaderKey(GLenum mode, const VertexLayout& l) const {
  const DWORD* rs = state_.render;
  ShaderKey k{};
  k.flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  k.pretransformed = l.rhw;
  // Vertices already in screen space keep their own colours and are never lit.
  k.lighting = !l.rhw && rs[D3DRS_LIGHTING] != FALSE;
  const LightSlot& light = state_.lights[0];
  // Only light 0 takes part, and only as a directional light. FillUniforms tests the same
  // condition before it writes the light's values, so the two have to change together.
  k.light = k.lighting && light.set && light.enabled && light.light.Type == D3DLIGHT_DIRECTIONAL;
  const bool specular_enable = rs[D3DRS_SPECULARENABLE] != FALSE;
  k.specular = k.light && specular_enable;
  k.local_viewer = k.specular && rs[D3DRS_LOCALVIEWER] != FALSE;
  k.normalize = k.lighting && rs[D3DRS_NORMALIZENORMALS] != FALSE;
  // With vertex colours off, the four sources stay 0, which SourceText turns into the material's
  // own colours.
  if (k.lighting && rs[D3DRS_COLORVERTEX] != FALSE) {
    // A source colour the vertex lacks falls back to the material.
    auto source = [&l](DWORD s) -> uint8_t {
      return s == D3DMCS_COLOR1 && l.has_diffuse ? 1 : s == D3DMCS_COLOR2 && l.has_specular ? 2 : 0;
    };
    k.diffuse_source = source(rs[D3DRS_DIFFUSEMATERIALSOURCE]);
    k.ambient_source = source(rs[D3DRS_AMBIENTMATERIALSOURCE]);
    k.specular_source = source(rs[D3DRS_SPECULARMATERIALSOURCE]);
    k.emissive_source = source(rs[D3DRS_EMISSIVEMATERIALSOURCE]);
  }
  k.points = mode == GL_POINTS || rs[D3DRS_FILLMODE] == D3DFILL_POINT;
  k.vertex_point_size = k.points && l.has_psize;
  k.textured = state_.textures[0] != nullptr;
  // A sprite takes its texture coordinates from the position within the point, so it matters only
  // where points are drawn with a texture.
  k.sprite = k.textured && k.points && rs[D3DRS_POINTSPRITEENABLE] != FALSE;
  bool stage_specular = false;
  if (k.textured) {
    // Operations the shader text does not know become MODULATE already here, so that two of them
    // do not make two programs with the same code.
    auto op = [](DWORD o) -> uint8_t {
      switch (o) {
        case D3DTOP_DISABLE:
        case D3DTOP_SELECTARG1:
        case D3DTOP_SELECTARG2:
        case D3DTOP_MODULATE2X:
        case D3DTOP_MODULATE4X:
        case D3DTOP_ADD: return uint8_t(o);
        default: return D3DTOP_MODULATE;
      }
    };
    auto arg = [](DWORD a) -> uint8_t {
      // Only the selector bits count. Every other argument becomes the diffuse colour;
      // D3DTA_CURRENT is among them, and in stage 0 it means the diffuse colour anyway.
      a &= D3DTA_SELECTMASK;
      return a == D3DTA_TEXTURE || a == D3DTA_SPECULAR ? uint8_t(a) : uint8_t(D3DTA_DIFFUSE);
    };
    const DWORD* st = state_.stage[0];
    k.colour_op = op(st[D3DTSS_COLOROP]);
    // The arguments of a disabled operation stay 0, so leftover values in the stage state do not
    // make new keys.
    if (k.colour_op != D3DTOP_DISABLE) {
      k.colour_arg1 = arg(st[D3DTSS_COLORARG1]);
      k.colour_arg2 = arg(st[D3DTSS_COLORARG2]);
      k.alpha_op = op(st[D3DTSS_ALPHAOP]);
      if (k.alpha_op != D3DTOP_DISABLE) {
        k.alpha_arg1 = arg(st[D3DTSS_ALPHAARG1]);
        k.alpha_arg2 = arg(st[D3DTSS_ALPHAARG2]);
      }
    }
    // Arguments left unset are 0, which is D3DTA_DIFFUSE, and so do not count as specular.
    for (uint8_t a : {k.colour_arg1, k.colour_arg2, k.alpha_arg1, k.alpha_arg2})
      stage_specular |= a == D3DTA_SPECULAR;
  }
  // What is added is zero without a light (lit) or without a specular colour in the vertex (unlit).
  k.specular_add = specular_enable && (k.lighting ? k.light : l.has_specular);
  // The specular colour is passed between the stages if it is added at the end or read by the
  // texture stage; otherwise neither program mentions it.
  k.specular_out = k.specular_add || stage_specular;
  // A test that is off and one that passes everything both give 0, and so share a program.
  const DWORD func = rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : 0;
  k.alpha_func = func >= D3DCMP_NEVER && func < D3DCMP_ALWAYS ? uint8_t(func) : 0;
  return k;
}

// Looks the key up in its packed form and builds the program on a miss. Returns 0 if a stage does
// not compile or link, which ApplyState turns into a skipped draw.
GLuint Device::ProgramFor(const ShaderKey& key) {
  const uint64_t packed = key.Packed();
  auto found = programs_.find(packed);
  if (found != programs_.end()) return found->second;
  const std::string defines = Defines(key);
  // Both stages get the same defines, since their shared variables, with SHADE and SPECULAR_OUT,
  // have to match for the link.
  GLuint vs = Compile(GL_VERTEX_SHADER, defines, kVertexShader);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, kFragmentShader);
  GLuint p = 0;
  if (vs && fs) {
    p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(p);
      p = 0;
    }
  }
  // GL keeps an attached shader alive until its program is deleted, so the shaders can go as soon
  // as the link is done.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!p) return 0;  // not cached: the next draw of this state tries again
  // Binding point 0 is where ApplyState binds the uniform range.
  const GLuint block = glGetUniformBlockIndex(p, "Fixed");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(p, block, 0);
  const GLint sampler = glGetUniformLocation(p, "u_texture");
  // The location is -1 in a program without the sampler, such as an untextured one.
  if (sampler >= 0) {
    glUseProgram(p);
    glUniform1i(sampler, 0);
    // Setting a uniform needs the program in use, so the one recorded in gl_ is put back. Without
    // this, ApplyState would take the old program for current and skip its glUseProgram.
    glUseProgram(gl_.program);
  }
  programs_.emplace(packed, p);
  return p;
}

bool Device::BuildPrograms() {
  // The programs of the default state of a lit model and of a widget quad prove that this GL compiles them.
  VertexLayout scene, screen;
  LayoutFromFvf(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, &scene);
  LayoutFromFvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, &screen);
  ShaderKey lit{}, quad{};
  lit.lighting = lit.light = true;
  quad.pretransformed = quad.textured = true;
  quad.colour_op = D3DTOP_MODULATE;
  // The second colour argument is left at 0, the diffuse colour, so the quad multiplies its
  // texture by the vertex colour and takes its alpha from the texture.
  quad.colour_arg1 = quad.alpha_arg1 = D3DTA_TEXTURE;
  quad.alpha_op = D3DTOP_SELECTARG1;
  // Programs that were built stay in programs_, so a draw with the same key needs no compile.
  return ProgramFor(lit) && ProgramFor(quad);
}

void Device::FillUniforms(std::vector<uint8_t>* out) {
  // Zeroes everything first. ApplyState compares the whole block byte by byte, so fields that are
  // not set below have to be equal each time; the light's values and the w of half_pixel rely on
  // being 0 too.
  out->assign(sizeof(Uniforms), 0);
  Uniforms& u = *reinterpret_cast<Uniforms*>(out->data());
  const DeviceState& s = state_;
  const DWORD* rs = s.render;

  // With row vectors the first transform stands on the left: world, then view, then projection.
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
  // Clip space is 2 wide, so 1 / width is half a pixel: at width 800 a pixel is 0.0025 and the
  // shift 0.00125. y is negative because D3D's clip space points up while its pixel rows run down.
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
    // Multiplies by the view's upper 3 x 3 only, as a direction must not pick up the camera's
    // translation.
    float x = d.x * v._11 + d.y * v._21 + d.z * v._31;
    float y = d.x * v._12 + d.y * v._22 + d.z * v._32;
    float z = d.x * v._13 + d.y * v._23 + d.z * v._33;
    float len = std::sqrt(x * x + y * y + z * z);
    // A direction of length zero leaves the vector at 0, so the shader's dot product is 0 and
    // diffuse and specular light stay off. Direction (0, 0, 1) under an identity view gives (0, 0,
    // -1).
    if (len > 0) {
      u.light_dir[0] = -x / len;
      u.light_dir[1] = -y / len;
      u.light_dir[2] = -z / len;
    }
  }
  CopyArgb(u.global_ambient, rs[D3DRS_AMBIENT]);
  // Point sizes are floats whose bits are stored in a DWORD state, so they are reinterpreted and
  // not converted.
  u.point[0] = BitsFloat(rs[D3DRS_POINTSIZE]);
  u.point[1] = BitsFloat(rs[D3DRS_POINTSIZE_MIN]);
  // Keeps the size within the device's limit. fmin returns the other operand for a NaN, so such a
  // state falls back to that limit.
  u.point[2] = std::fmin(BitsFloat(rs[D3DRS_POINTSIZE_MAX]), max_point_size_);
  float power = s.material.Power;
  // An infinite or NaN power becomes 0, for which the shader uses a factor of 1 and does not call
  // pow.
  u.point[3] = std::isfinite(power) ? power : 0.0f;

  // Only the low byte counts, since the shader compares with alpha rounded to 0 to 255: 0x180
  // tests against 0x80.
  u.alpha_ref[0] = int32_t(rs[D3DRS_ALPHAREF] & 0xff);
}

// Goes through the groups marked in dirty_ and calls GL only where the wanted value differs from
// the one recorded in gl_. That record has to match the context, so code that changes such GL
// state elsewhere must update it too. On false the caller must not draw.
bool Device::ApplyState(GLenum mode, const VertexLayout& layout) {
  uint64_t calls = 0;
  const DWORD* rs = state_.render;
  const bool points = mode == GL_POINTS;
  // Whether points are drawn is part of the key but comes with the draw and not from the state, so
  // no dirty bit tells of it and it is compared on its own.
  if ((dirty_ & kDirtyProgram) || points != last_points_) {
    GLuint p = ProgramFor(CurrentShaderKey(mode, layout));
    if (!p) {
      NoteLimited("a fixed-function state whose program did not compile (its draws are skipped)");
      // Leaves dirty_ as it is, so the next draw tries the same state again.
      return false;
    }
    if (gl_.program != p) {
      glUseProgram(p);
      gl_.program = p;
      ++calls;
    }
    last_points_ = points;
  }
  RenderTargetGl* target = CurrentTarget();
  // The target is compared at every draw, without a dirty bit.
  if (gl_.draw_fbo != target->fbo) {
    BindDrawFbo(target->fbo);
    ++calls;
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
    // One call sets both factors, so a change of either sends both.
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
    // D3DZB_USEW turns the depth test on just as D3DZB_TRUE does.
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
    // The front face does not matter while culling is off, so it is left alone until culling is
    // wanted again.
    if (on) {
      // D3DCULL_CCW keeps clockwise triangles; in the mirrored picture these are
      // counter-clockwise, so GL_CCW is the front and the back is culled.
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
    // The vertex shader has already turned D3D's depth of 0 to w into GL's -w to w, so this range
    // maps it to MinZ to MaxZ as D3D does.
    if (gl_.depth_range[0] != vp.MinZ || gl_.depth_range[1] != vp.MaxZ) {
      glDepthRange(vp.MinZ, vp.MaxZ);
      gl_.depth_range[0] = vp.MinZ;
      gl_.depth_range[1] = vp.MaxZ;
      ++calls;
    }
  }
  if (dirty_ & kDirtyTexture) {
    // Runs whenever the texture group is dirty, even if the name is unchanged and the bind below
    // is skipped.
    if (state_.textures[0]) state_.textures[0]->Sync();
    GLuint name = state_.textures[0] ? state_.textures[0]->gl_texture() : 0;
    if (gl_.texture0 != name) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, name);
      // Unit 1 is left active, so that a later bind which does not choose a unit leaves the
      // texture of the draws on unit 0 in place.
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
      // The parameter belongs to an extension; without it, setting the value would be a GL error.
      if (i == 4 && !has_anisotropy_) continue;
      if (gl_.sampler[i] == want[i]) continue;
      // Anisotropy is a float parameter, unlike the other four. Its value is at least 1, the least
      // GL accepts.
      if (i == 4)
        glSamplerParameterf(sampler_, names[i], float(want[i]));
      else
        glSamplerParameteri(sampler_, names[i], want[i]);
      gl_.sampler[i] = want[i];
      ++calls;
    }
    DWORD border = sm[D3DSAMP_BORDERCOLOR];
    // Every DWORD is a possible border colour, 0 included, so a separate flag tells whether one
    // has been sent yet.
    if (!gl_.border_set || gl_.border != border) {
      float c[4];
      CopyArgb(c, border);
      glSamplerParameterfv(sampler_, GL_TEXTURE_BORDER_COLOR, c);
      gl_.border = border;
      gl_.border_set = true;
      ++calls;
    }
  }
  if (dirty_ & kDirtyUniforms) {
    FillUniforms(&uniform_scratch_);
    // Compares the finished bytes, so a state that was changed and then set back uploads nothing.
    if (uniform_scratch_ != gl_.uniforms) {
      const size_t at = uniform_ring_.Write(uniform_scratch_.data(), uniform_scratch_.size());
      glBindBufferRange(GL_UNIFORM_BUFFER, 0, uniform_ring_.buffer(), GLintptr(at), GLsizeiptr(uniform_scratch_.size()));
      // The swap keeps both allocations in use; the old bytes now in the scratch vector are
      // overwritten by the next FillUniforms.
      gl_.uniforms.swap(uniform_scratch_);
      calls += 2;
    }
  }
  // Cleared only here, after each group has been brought up to date.
  dirty_ = 0;
  NoteGlStateCalls(calls);
  return true;
}

}  // namespace zd3d
