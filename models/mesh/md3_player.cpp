// The three-part MD3 player model: legs, torso and head joined at their tags, "animation.cfg" and the two
// looping animations of legs and torso.
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "models/mesh/md3.h"
#include "models/scene/model_helpers.h"
#include "platform/win32/file_open.h"

// Builds one animated figure from three meshes and draws it as a chain. LoadMD3Character fills the
// object in g_md3Player, which must already exist: meshes first, then the animation table, skins,
// tag links and starting animations. UpdateMD3Character then steps legs and torso on separate
// clocks, hands each mesh its frame pair and fraction, and draws from the legs upwards. The head
// has no clock of its own and is carried along by the torso's tag.
cModelMD3Character* g_md3Player = nullptr;

namespace {

constexpr size_t kMaxPath = 519;

struct sFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool Exists(const std::string& path) {
  std::FILE* f = PlatformOpenFile(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The folder of path without its separator; the whole path when it has none.
std::string FolderOf(const char* path) {
  const std::string text(path);
  const size_t cut = text.find_last_of("\\/");
  return cut == std::string::npos ? text : text.substr(0, cut);
}

// A sign or a decimal point fails the test, so -5 and 1.5 are not taken as numbers. An empty
// token, which a pair of quotes can yield, fails too.
bool OnlyDigits(const char* token) {
  if (!*token) return false;
  for (const char* p = token; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

}  // namespace

cModelMD3Character::cModelMD3Character() { Reset(); }

cModelMD3Character::~cModelMD3Character() {
  delete[] folder;
  folder = nullptr;
}

// Leaves the three meshes alone, since their own Load clears them. The constructor can call this
// because folder is already null by then.
void cModelMD3Character::Reset() {
  std::memset(animations, 0, sizeof animations);
  for (int i = 0; i < 2; ++i) {
    loopStart[i] = lastFrame[i] = previousFrame[i] = currentFrame[i] = 0;
    framesPerSecond[i] = animationIndex[i] = 0;
    lastStepTime[i] = 0;
  }
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  vertexTotal = triangleTotal = 0;
  delete[] folder;
  folder = nullptr;
  loaded = 0;
}

// Takes over the file and closes it. Numbers are gathered line by line, and a line with fewer than
// four leaves the entry open, so the next line writes over it.
bool cModelMD3Character::ReadAnimationConfig(std::FILE* file) {
  int entry = 0;
  for (;;) {
    char line[1024];
    size_t n = 0;
    int c = 0;
    while (n < 1023 && (c = std::fgetc(file)) != EOF && c != '\n' && c != 0xFF) line[n++] = char(c);
    line[n] = '\0';
    int field = 0;
    bool ignored = false;
    char token[1024];
    for (const char* p = NextMD3Token(line, token, sizeof token); p; p = NextMD3Token(p, token, sizeof token)) {
      LowerCaseInPlace(token);
      // One of these words makes the rest of its line ignored, so the numbers of such settings do
      // not end up in the table.
      if (std::strstr(token, "sex") || std::strstr(token, "headoffset") || std::strstr(token, "footsteps")) {
        ignored = true;
      }
      if (ignored || !OnlyDigits(token)) continue;
      const int value = std::atoi(token);
      if (entry < kAnimationCount) {
        // The four fields are filled as an array, so their order in sMD3Animation has to match the
        // order of the numbers on a line.
        int32_t* fields = &animations[entry].firstFrame;
        if (field < 4) fields[field] = value;
      }
      // The fourth number completes the entry; each further number moves on once more.
      if (++field >= 4) ++entry;
    }
    if (c == EOF) break;
  }
  // The file numbers leg animations after the torso's own frames, which the legs mesh does not
  // have. If entry 6 starts at 90 and entry 13 at 153, the shift is 63 and entry 13 moves to 90.
  // It is worked out before the loop because the loop changes entry 13.
  const int32_t shift = animations[13].firstFrame - animations[6].firstFrame;
  for (int i = 13; i < kAnimationCount; ++i) animations[i].firstFrame -= shift;
  for (sMD3Animation& a : animations) {
    // Turns a count into the distance to the last frame: 40 frames from 90 end at 90 + 39 = 129.
    if (a.frameSpan > 0) --a.frameSpan;
  }
  std::fclose(file);
  return true;
}

// Entries 0 to 12 drive the torso and 13 to 24 the legs. An index that either part already plays
// is ignored, so it does not restart. The meshes must be loaded first, because frames are limited
// to what they hold.
void cModelMD3Character::SetAnimation(int index) {
  if (index == animationIndex[kLegs] || index == animationIndex[kTorso]) return;
  if (index < 0 || index >= kAnimationCount) return;
  const int part = index <= 12 ? kTorso : kLegs;
  const cModelMD3& mesh = part == kTorso ? upper : lower;
  // Frames the mesh does not have would read outside its tags and vertices.
  const int32_t last = mesh.header.frameCount > 0 ? mesh.header.frameCount - 1 : 0;
  auto clamp = [last](int64_t f) { return int32_t(f < 0 ? 0 : f > last ? last : f); };
  const sMD3Animation& a = animations[index];
  framesPerSecond[part] = a.framesPerSecond;
  // Setting previous and current to the same frame starts the animation without blending from the
  // old one.
  loopStart[part] = currentFrame[part] = previousFrame[part] = clamp(a.firstFrame);
  lastFrame[part] = clamp(int64_t(a.firstFrame) + a.frameSpan);
  animationIndex[part] = index;
}

bool IsMd3PlayerModel(const char* path) {
  if (!path) return false;
  const std::string folder = FolderOf(path);
  if (folder.size() + 1 > 520 - 9) return false;
  return Exists(folder + "/head.md3") && Exists(folder + "/lower.md3") && Exists(folder + "/upper.md3");
}

bool LoadMD3Character(const char* path) {
  cModelMD3Character* model = g_md3Player;
  if (!model || !g_graphics || !path) return false;
  model->Reset();
  const std::string folder = FolderOf(path);
  model->folder = new (std::nothrow) char[folder.size() + 1];
  if (!model->folder) return false;
  std::memcpy(model->folder, folder.c_str(), folder.size() + 1);
  const std::string lower = folder + "/lower.md3", upper = folder + "/upper.md3", head = folder + "/head.md3";
  const std::string config = folder + "/animation.cfg";
  if (config.size() > kMaxPath || folder.size() + 18 > kMaxPath) return false;
  // Loading a mesh also clears its tag links and textures, so the skins and links below have to
  // come later.
  if (!model->lower.Load(g_graphics, &model->lower, lower.c_str(), g_textureManager) ||
      !model->upper.Load(g_graphics, &model->upper, upper.c_str(), g_textureManager) ||
      !model->head.Load(g_graphics, &model->head, head.c_str(), g_textureManager)) {
    return false;
  }
  std::FILE* file = PlatformOpenFile(config.c_str(), "rt");
  if (!file) return false;
  model->ReadAnimationConfig(file);
  // The results of the skins and links are not checked: a figure without a skin file still loads,
  // untextured.
  model->lower.LoadSkin(folder.c_str(), &model->lower, (folder + "/lower_default.skin").c_str());
  model->upper.LoadSkin(folder.c_str(), &model->upper, (folder + "/upper_default.skin").c_str());
  model->head.LoadSkin(folder.c_str(), &model->head, (folder + "/head_default.skin").c_str());
  model->lower.AttachToTag("tag_torso", &model->upper);
  model->upper.AttachToTag("tag_head", &model->head);
  // Entry 22 goes to the legs and 6 to the torso. Both need the table and the meshes' frame
  // counts.
  model->SetAnimation(22);
  model->SetAnimation(6);
  for (const cModelMD3* mesh : {&model->lower, &model->upper, &model->head}) {
    model->vertexTotal += mesh->vertexTotal;
    model->triangleTotal += mesh->triangleTotal;
    sVector3 hi, lo;
    if (!mesh->GetBounds(&hi, &lo)) continue;
    // Joins the meshes' own boxes as stored, without the offsets of the tags.
    MinVector3(&model->boundsMin, &lo, &model->boundsMin);
    MaxVector3(&model->boundsMax, &hi, &model->boundsMax);
  }
  model->loaded = 1;
  return true;
}

bool GetMD3CharacterCenterRadius(sVector3* centre, float* radius) {
  const cModelMD3Character* model = g_md3Player;
  if (!model || !model->loaded) return false;
  BoxCenterRadius(model->boundsMin, model->boundsMax, centre, radius);
  return true;
}

bool UpdateMD3Character(float now) {
  cModelMD3Character* model = g_md3Player;
  if (!model || !model->loaded) return false;
  float fractions[2];
  for (int part : {cModelMD3Character::kLegs, cModelMD3Character::kTorso}) {
    // A rate of zero gives an endless period, so the part holds its frame.
    const float period = model->framesPerSecond[part] != 0 ? 1.0f / float(model->framesPerSecond[part]) : FLT_MAX;
    float elapsed = now - model->lastStepTime[part];
    // Moves at most one frame per call, however long the gap. At 20 frames per second the period
    // is 0.05 s, so after 0.06 s the part steps once and its fraction restarts at 0.
    if (period < elapsed) {
      model->previousFrame[part] = model->currentFrame[part];
      // Past the last frame it returns to loopStart, and the blend then runs from the last frame
      // to the first.
      if (++model->currentFrame[part] > model->lastFrame[part]) model->currentFrame[part] = model->loopStart[part];
      model->lastStepTime[part] = now;
      elapsed = 0;
    }
    float f = elapsed / period;
    // Written as a negated test so that a NaN also ends up as 0, like the negative value left by a
    // clock that was set back.
    if (!(f >= 0 && f <= 1)) f = 0;
    fractions[part] = f;
  }
  using C = cModelMD3Character;
  model->lower.frameA = model->previousFrame[C::kLegs];
  model->lower.frameB = model->currentFrame[C::kLegs];
  model->lower.fraction = fractions[C::kLegs];
  model->upper.frameA = model->previousFrame[C::kTorso];
  model->upper.frameB = model->currentFrame[C::kTorso];
  model->upper.fraction = fractions[C::kTorso];
  return model->lower.DrawTagged();
}
