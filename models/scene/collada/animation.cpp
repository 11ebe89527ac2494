// The COLLADA animation builder: samples each animated node's whole transform list at the key times of the
// channels that reach it and stores the composed matrices as position, rotation and scale keys.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "models/scene/collada/dae.h"

namespace COLLADA {

namespace {

// One channel that reaches the node being built.
struct sTrack {
  size_t transformIndex;
  int member;
  const sArray* times;
  const sAccessor* timeAccessor;
  const sArray* values;  // none reads every value as -1
  const sAccessor* valueAccessor;
  int64_t keys;
  int n;
  // The running maximum of the key times: the first key at or after a time is the first key whose running
  // maximum reaches it, found by halving even when the times are out of order.
  std::vector<float> runningMax;

  float Time(int64_t k) const {
    return times->Value(int64_t(timeAccessor->offset) + k * timeAccessor->stride, -1.0f);
  }
  float ValueAt(int64_t k, int j) const {
    if (!values) return -1.0f;
    return values->Value(int64_t(valueAccessor->offset) + k * valueAccessor->stride + j, -1.0f);
  }
  // The first key whose time is at least t (strictly above t when after is set), or keys when none.
  int64_t FirstKey(float t, bool after) const {
    auto it = after ? std::upper_bound(runningMax.begin(), runningMax.end(), t)
                    : std::lower_bound(runningMax.begin(), runningMax.end(), t);
    return int64_t(it - runningMax.begin());
  }
};

// The channels of a record and of every record nested in it, each with the record that holds its sampler
// and sources; nested records come first.
void GatherChannels(const sAnimation* animation, std::vector<std::pair<const sChannel*, const sAnimation*>>* out) {
  for (const auto& child : animation->children) GatherChannels(child.get(), out);
  for (const sChannel& channel : animation->channels) out->emplace_back(&channel, animation);
}

// The source of the record whose id is the input's, or none.
const sSource* FindSource(const sAnimation* owner, const std::string& id) {
  for (const auto& source : owner->sources) {
    if (source->id == id) return source.get();
  }
  return nullptr;
}

// Resolves a channel against the document node of scene node name; false when it does not reach it.
bool MakeTrack(const sChannel& channel, const sAnimation* owner, const std::string& name, const sNode* node,
               sTrack* track) {
  const std::string& target = channel.target;
  const size_t slash = target.find('/');
  if (slash == std::string::npos || target.find('/', slash + 1) != std::string::npos) return false;
  if (target.compare(0, slash, name) != 0 || slash != name.size()) return false;
  const size_t dot = target.find('.');
  std::string sid;
  track->member = 0;
  if (dot == std::string::npos) {
    sid = target.substr(slash + 1);
  } else {
    if (dot < slash || target.find('.', dot + 1) != std::string::npos) return false;
    sid = target.substr(slash + 1, dot - slash - 1);
    if (target.compare(dot + 1, std::string::npos, "ANGLE") == 0) track->member = 3;
  }
  auto transform = std::find_if(node->transforms.begin(), node->transforms.end(),
                                [&sid](const sTransform& t) { return t.sid == sid; });
  if (transform == node->transforms.end()) return false;
  track->transformIndex = size_t(transform - node->transforms.begin());

  const sSampler* sampler = nullptr;
  for (const auto& s : owner->samplers) {
    if (s->id == channel.source) {
      sampler = s.get();
      break;
    }
  }
  if (!sampler) return false;
  const sSource* timeSource = nullptr;
  const sSource* valueSource = nullptr;
  for (const sInput& input : sampler->inputs) {
    if (input.semantic != kSemanticInput && input.semantic != kSemanticOutput) continue;
    const sSource* source = FindSource(owner, input.source);
    if (!source) continue;
    if (source->accessors.empty()) return false;
    (input.semantic == kSemanticInput ? timeSource : valueSource) = source;
  }
  if (!timeSource || !valueSource || !timeSource->array) return false;
  track->times = timeSource->array.get();
  track->timeAccessor = &timeSource->accessors[0];
  track->values = valueSource->array.get();
  track->valueAccessor = &valueSource->accessors[0];
  // A key of more than 16 values gives its first 16.
  track->n = std::min(track->valueAccessor->stride, 16);
  if (track->n < 1) return false;

  // No more keys than the time array holds, and every key time a finite number.
  const sAccessor& time = *track->timeAccessor;
  const int64_t held = int64_t(track->times->kind == kIntArray ? track->times->ints.size()
                                                               : track->times->floats.size());
  int64_t keys = std::max<int64_t>(0, time.count);
  if (time.stride > 0) {
    keys = std::min(keys, time.offset < 0 || time.offset >= held ? 0 : (held - time.offset + time.stride - 1) / time.stride);
  } else {
    keys = std::min<int64_t>(keys, 1);
    if (time.offset < 0 || time.offset >= held) keys = 0;
  }
  if (keys <= 0) return false;
  track->keys = keys;
  track->runningMax.resize(size_t(keys));
  float highest = -FLT_MAX;
  for (int64_t k = 0; k < keys; ++k) {
    const float t = track->Time(k);
    if (!std::isfinite(t)) return false;
    highest = std::max(highest, t);
    track->runningMax[size_t(k)] = highest;
  }
  return true;
}

}  // namespace

void cModelDAE::BuildAnimation(const sAnimation* animation) {
  if (!animation) return;
  std::vector<std::pair<const sChannel*, const sAnimation*>> channels;
  GatherChannels(animation, &channels);
  if (channels.empty()) return;
  std::vector<SCENE::sNode*> sceneNodes;
  CollectNodes(root, &sceneNodes);

  std::vector<SCENE::sAnimChannel*> built;
  auto destroyBuilt = [&built] {
    for (SCENE::sAnimChannel* channel : built) {
      SCENE::DestroyAnimChannel(channel);
      delete channel;
    }
    built.clear();
  };
  try {
    built.reserve(sceneNodes.size());
    for (SCENE::sNode* scene : sceneNodes) {
      if (!scene->name || !*scene->name) continue;
      const std::string name = scene->name;
      const sNode* node = FindNodeById(name);
      if (!node) continue;
      std::vector<sTrack> tracks;
      float start = FLT_MAX, end = -FLT_MAX;
      for (const auto& [channel, owner] : channels) {
        sTrack track{};
        if (!MakeTrack(*channel, owner, name, node, &track)) continue;
        start = std::min(start, track.Time(0));
        end = std::max(end, track.Time(track.keys - 1));
        tracks.push_back(std::move(track));
      }
      if (tracks.empty()) continue;

      std::vector<SCENE::sVectorKey> positions, scales;
      std::vector<SCENE::sQuatKey> rotations;
      float t = start;
      for (;;) {
        std::vector<sTransform> working = node->transforms;
        for (const sTrack& track : tracks) {
          const int64_t g = std::min(track.FirstKey(t, false), track.keys - 1);
          float v[16] = {};
          for (int j = 0; j < track.n; ++j) v[j] = track.ValueAt(g, j);
          const float tg = track.Time(g);
          if (tg > t && g > 0) {
            const float f = (t - tg) / (track.Time(g - 1) - tg);
            for (int j = 0; j < track.n; ++j) v[j] += f * (track.ValueAt(g - 1, j) - v[j]);
          }
          if (track.n == 16) {
            float m[16];
            for (int r = 0; r < 4; ++r)
              for (int c = 0; c < 4; ++c) m[4 * c + r] = v[4 * r + c];
            std::copy(m, m + 16, v);
          }
          float* out = working[track.transformIndex].values;
          for (int j = 0; j < track.n && track.member + j < 16; ++j) out[track.member + j] = v[j];
        }
        const sMatrix matrix = ComposeTransforms(working);
        sVector3 translation{}, scale{};
        sQuaternion rotation{};
        DecomposeMatrix(&matrix, &translation, &rotation, &scale);
        positions.push_back({double(t), translation.x, translation.y, translation.z});
        rotations.push_back({double(t), rotation.x, rotation.y, rotation.z, rotation.w});
        scales.push_back({double(t), scale.x, scale.y, scale.z});

        // The next key time of any track; sampling ends when no track has a later key.
        float next = FLT_MAX;
        bool later = false;
        for (const sTrack& track : tracks) {
          const int64_t k = track.FirstKey(t, true);
          if (k >= track.keys) continue;
          next = later ? std::min(next, track.Time(k)) : track.Time(k);
          later = true;
        }
        if (!later || next > end) break;
        t = next;
      }

      auto channel = new SCENE::sAnimChannel{};
      built.push_back(channel);
      channel->node = scene;
      const int count = int(positions.size());
      if (!SCENE::SetName(channel, name.c_str()) || !SCENE::SetPositionKeys(count, channel, positions.data()) ||
          !SCENE::SetRotationKeys(count, channel, rotations.data()) ||
          !SCENE::SetScaleKeys(count, channel, scales.data())) {
        built.pop_back();
        SCENE::DestroyAnimChannel(channel);
        delete channel;
      }
    }
  } catch (const std::bad_alloc&) {
    destroyBuilt();
    return;
  }
  if (built.empty()) return;

  SCENE::sAnimation* result = new (std::nothrow) SCENE::sAnimation;
  if (!result) {
    destroyBuilt();
    return;
  }
  SCENE::InitAnimation(result);
  if (!SCENE::SetName(result, animation->name.c_str()) ||
      !SCENE::SetChannels(result, built.data(), int(built.size()))) {
    SCENE::DestroyAnimation(result);
    delete result;
    destroyBuilt();
    return;
  }
  built.clear();  // the animation holds them now
  double duration = 0.0;
  for (int i = 0; i < result->channelCount; ++i) {
    const SCENE::sAnimChannel* channel = result->channels[i];
    if (channel->positionKeyCount > 0)
      duration = std::max(duration, channel->positionKeys[channel->positionKeyCount - 1].time);
  }
  result->duration = duration;
  try {
    builtAnimations.push_back(result);
  } catch (const std::bad_alloc&) {
    SCENE::DestroyAnimation(result);
    delete result;
    return;
  }
  if (length < duration) length = duration;
}

}  // namespace COLLADA
