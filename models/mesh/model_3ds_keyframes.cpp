// The 3DS key-frame section: node records and their tracks, the node tree, Kochanek-Bartels evaluation of
// position, rotation and scale, the binding of nodes to objects at a frame, and the tree walk that draws.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "models/mesh/model_3ds.h"
#include "models/scene/model_helpers.h"

namespace {

// Reads the key-frame section, builds the node tree and poses the model with it. ReadKeyframeChunk
// collects nodes and tracks into a flat list, and LinkNodes then hangs the nodes under their
// parents. EvaluateFrame computes a matrix per node, parents first, binds nodes to objects by name
// and moves the object vertices in place; RenderNodes later draws through the meshIndex set there.
// Position and scale keys hold absolute values, but a rotation key holds the turn since the key
// before, so rotations are accumulated before they are interpolated.
constexpr uint16_t kNode = 0xB002;
// The copies made for objects that several nodes show may hold this many vertices and faces in all.
constexpr size_t kCopyBudget = size_t(1) << 24;

// a, then b.
sQuaternion Then(const sQuaternion& a, const sQuaternion& b) { return MultiplyQuaternions(b, a); }

sQuaternion KeyRotation(const s3dsKey& key) {
  return BuildQuaternionFromAxisAngle({key.values[0], key.values[1], key.values[2]}, key.values[3]);
}

// Puts a quaternion where a rotation key normally holds axis and angle. GetNeighbourKeys does this
// to copies; KeyRotation would misread such a key.
void SetQuaternion(s3dsKey* key, const sQuaternion& q) {
  key->values[0] = q.x;
  key->values[1] = q.y;
  key->values[2] = q.z;
  key->values[3] = q.w;
}

sQuaternion QuaternionOf(const s3dsKey& key) { return {key.values[0], key.values[1], key.values[2], key.values[3]}; }

float Dot(const sQuaternion& a, const sQuaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The frame a + b - c, wrapping like the 32-bit sum it stands for.
int32_t FrameSum(int32_t a, int32_t b, int32_t c) { return int32_t(uint32_t(a) + uint32_t(b) - uint32_t(c)); }

// The tangent factors of key c between p and n.
struct sTcbFactors {
  float ksm, ksp, kdm, kdp;
};

sTcbFactors TcbFactors(const s3dsKey* p, const s3dsKey& c, const s3dsKey* n) {
  // The spacing factors stay at 1 when a neighbour is missing or both neighbours share a frame.
  // Keys at frames 0, 10 and 40 give dt = 20, fp = 0.5 and fn = 1.5.
  float fp = 1, fn = 1;
  if (p && n) {
    const float dt = 0.5f * (float(n->frame) - float(p->frame));
    if (std::fabs(dt) >= 0.00001f) {
      fp = (float(c.frame) - float(p->frame)) / dt;
      fn = (float(n->frame) - float(c.frame)) / dt;
    }
    // Continuity pulls both factors towards 1; at 1 or -1 the spacing no longer counts.
    const float a = std::fabs(c.continuity);
    fp = fp + a - a * fp;
    fn = fn + a - a * fn;
  }
  // With tension, continuity and bias at 0, the factors are 0.5 times fp or fn, so evenly spaced
  // keys get the mean of the two differences. Tension 1 makes them 0.
  const float tm = 0.5f * (1 - c.tension);
  const float cm = 1 - c.continuity, cp = 2 - cm;
  const float bm = 1 - c.bias, bp = 2 - bm;
  return {tm * cm * bp * fp, tm * cp * bm * fp, tm * cp * bp * fn, tm * cm * bm * fn};
}

// Visits first, its children, then its next siblings, depth first, without recursion.
template <typename Visit>
void ForEachNode(s3dsNode* first, Visit visit) {
  // The sibling is pushed before the child, so the child comes off first. A node is visited before
  // its children, which s3dsNode::Evaluate needs for the parent's matrix.
  std::vector<s3dsNode*> stack;
  if (first) stack.push_back(first);
  while (!stack.empty()) {
    s3dsNode* node = stack.back();
    stack.pop_back();
    visit(node);
    if (node->next) stack.push_back(node->next);
    if (node->firstChild) stack.push_back(node->firstChild);
  }
}

// Marks the node and everything below it.
void MarkSubtree(s3dsNode* node) {
  // Mark 2 means reachable from the top-level list. The walk starts at the first child because
  // ForEachNode would also take in the node's own siblings.
  node->mark = 2;
  if (node->firstChild) ForEachNode(node->firstChild, [](s3dsNode* n) { n->mark = 2; });
}

}  // namespace

void NormalizeQuaternionInPlace(float q[4]) {
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (!(length > 0) || length == 1.0f) return;
  for (int i = 0; i < 4; ++i) q[i] /= length;
}

void ComputeTcbTangents(const s3dsKey* p, const s3dsKey& c, const s3dsKey* n, float incoming[3],
                        float outgoing[3]) {
  const sTcbFactors k = TcbFactors(p, c, n);
  for (int i = 0; i < 3; ++i) {
    float dprev = p ? c.values[i] - p->values[i] : 0;
    float dnext = n ? n->values[i] - c.values[i] : 0;
    // An end key uses its one difference twice. With values 2 and then 6, no previous key and zero
    // parameters, both tangents are 0.5 * 4 + 0.5 * 4 = 4.
    if (!p) dprev = dnext;
    if (!n) dnext = dprev;
    incoming[i] = k.ksm * dprev + k.ksp * dnext;
    outgoing[i] = k.kdm * dprev + k.kdp * dnext;
  }
}

void ComputeTcbRotationTangents(const s3dsKey* p, const s3dsKey& c, const s3dsKey* n, sQuaternion* incoming,
                                sQuaternion* outgoing) {
  const sQuaternion qc = QuaternionOf(c);
  // The log of the turn from a neighbour (taken on c's side of the sphere) to c.
  auto towards = [&](const sQuaternion& neighbour, float w) {
    if (std::fabs(w) < 0.00001f) return sQuaternion{0, 0, 0, 0};
    sQuaternion q = neighbour;
    if (Dot(q, qc) < 0) q = {-q.x, -q.y, -q.z, -q.w};
    InvertQuaternion(q);
    return ComputeQuaternionLog(Then(q, qc));
  };
  sQuaternion lp{0, 0, 0, 0}, ln{0, 0, 0, 0};
  if (p) lp = towards(QuaternionOf(*p), qc.w);
  if (n) ln = towards(QuaternionOf(*n), n->values[3]);
  if (!p) lp = ln;
  if (!n) ln = lp;
  const sTcbFactors k = TcbFactors(p, c, n);
  auto control = [&](float a, float b) {
    const sQuaternion sum{0.5f * (a * lp.x + b * ln.x), 0.5f * (a * lp.y + b * ln.y), 0.5f * (a * lp.z + b * ln.z),
                          0.5f * (a * lp.w + b * ln.w)};
    return Then(qc, ComputeQuaternionExp(sum));
  };
  *outgoing = control(k.kdm, k.kdp);
  *incoming = control(k.ksm, k.ksp);
}

// kind must be set before the call, since it decides how many values follow each key's frame and
// flags; for a hide track that is none.
bool s3dsTrack::Read(cByteReader& in) {
  in.Read(&flags);
  in.Skip(8);
  const uint32_t count = in.Read<uint32_t>();
  if (in.Failed()) return false;
  // Every key takes at least six bytes, so a count the chunk cannot hold ends in a failed read.
  for (uint32_t k = 0; k < count; ++k) {
    s3dsKey key;
    in.Read(&key.frame);
    in.Read(&key.splineFlags);
    // The optional values come in this fixed order, each announced by its bit; reading one that is
    // absent would shift everything after it.
    if (key.splineFlags & 0x08) in.Read(&key.easeTo);
    if (key.splineFlags & 0x10) in.Read(&key.easeFrom);
    if (key.splineFlags & 0x01) in.Read(&key.tension);
    if (key.splineFlags & 0x02) in.Read(&key.continuity);
    if (key.splineFlags & 0x04) in.Read(&key.bias);
    if (kind == 3) {
      float v[3] = {};
      for (float& f : v) in.Read(&f);
      key.values[0] = v[0];
      key.values[1] = v[2];
      key.values[2] = v[1];
    } else if (kind == 4) {
      float v[4] = {};
      for (float& f : v) in.Read(&f);
      // The file puts the angle first, and y and z are swapped as for vertices: (1.5, 0, 0, 1)
      // becomes axis (0, 1, 0) with angle 1.5.
      key.values[0] = v[1];
      key.values[1] = v[3];
      key.values[2] = v[2];
      key.values[3] = v[0];
    }
    if (in.Failed()) return false;
    keys.push_back(key);
  }
  return true;
}

// A repeating track first folds frame into the key range: with keys from 0 to 100, frame 250 reads
// as 50 and frame 100 as 0. u is written just when an interval is found: with keys at 0, 10 and
// 30, frame 20 gives i = 2 and u = 0.5.
int s3dsTrack::FindKey(float frame, float* u) const {
  const int n = int(keys.size());
  if (n == 0) return -1;
  const float first = float(keys[0].frame);
  const float last = float(keys[size_t(n - 1)].frame);
  // Keys that all stand on one frame have no span to repeat over.
  if ((flags & kRepeat) && last - first > 0) frame = first + std::fmod(frame - first, last - first);
  if (!(frame > first)) return -1;
  if (frame >= last) return n;
  int i = 1;
  while (i < n - 1 && !(float(keys[size_t(i)].frame) > frame)) ++i;
  const float k0 = float(keys[size_t(i - 1)].frame);
  const float k1 = float(keys[size_t(i)].frame);
  *u = k1 > k0 ? (frame - k0) / (k1 - k0) : 0.0f;
  return i;
}

void s3dsTrack::GetNeighbourKeys(int i, s3dsKey* prev, s3dsKey* k0, s3dsKey* k1, s3dsKey* next, bool* hasPrev,
                                 bool* hasNext) const {
  // i must lie between 1 and the key count minus 1, as FindKey returns it for an interval; that
  // guarantees the two keys which the loop cases index.
  const size_t n = keys.size();
  const size_t at = size_t(i);
  *k0 = keys[at - 1];
  *k1 = keys[at];
  *hasPrev = *hasNext = false;
  if (at >= 2) {
    *prev = keys[at - 2];
    *hasPrev = true;
  } else if (flags & kLoop) {
    *prev = keys[n - 2];
    // The wrapped neighbour is shifted by the track's length. With frames 0, 10 and 30 the
    // previous key lands on 0 + 10 - 30 = -20, and the next key below on 10 + 30 - 0 = 40.
    prev->frame = FrameSum(keys[0].frame, keys[n - 2].frame, keys[n - 1].frame);
    *hasPrev = true;
  }
  if (at < n - 1) {
    *next = keys[at + 1];
    *hasNext = true;
  } else if (flags & kLoop) {
    *next = keys[1];
    next->frame = FrameSum(keys[1].frame, keys[n - 1].frame, keys[0].frame);
    *hasNext = true;
  }
  if (kind != 4) return;
  // Multiplying the first at turns gives k0's absolute rotation, and one more turn gives k1's.
  // prev and next are written even when absent, as the identity, so both pointers must be valid.
  const sQuaternion q0 = AccumulateRotation(at);
  const sQuaternion q1 = Then(q0, KeyRotation(*k1));
  const sQuaternion qPrev = *hasPrev ? AccumulateRotation(at - 1) : IdentityQuaternion();
  const sQuaternion qNext = *hasNext ? Then(q1, KeyRotation(*next)) : IdentityQuaternion();
  SetQuaternion(k0, q0);
  SetQuaternion(k1, q1);
  SetQuaternion(prev, qPrev);
  SetQuaternion(next, qNext);
}

sQuaternion s3dsTrack::AccumulateRotation(size_t count) const {
  sQuaternion q = IdentityQuaternion();
  for (size_t j = 0; j < count && j < keys.size(); ++j) q = Then(q, KeyRotation(keys[j]));
  return q;
}

sVector3 s3dsTrack::Evaluate(float frame) const {
  if (keys.empty()) return {0, 0, 0};
  float u = 0;
  const int i = keys.size() == 1 ? -1 : FindKey(frame, &u);
  const float* values = nullptr;
  float out[3];
  if (i < 0) {
    values = keys.front().values;
  } else if (size_t(i) >= keys.size()) {
    values = keys.back().values;
  } else {
    s3dsKey prev, k0, k1, next;
    bool hasPrev, hasNext;
    GetNeighbourKeys(i, &prev, &k0, &k1, &next, &hasPrev, &hasNext);
    float in0[3], out0[3], in1[3], out1[3];
    // The curve from k0 to k1 uses k0's outgoing and k1's incoming tangent; in0 and out1 are
    // by-products.
    ComputeTcbTangents(hasPrev ? &prev : nullptr, k0, &k1, in0, out0);
    ComputeTcbTangents(&k0, k1, hasNext ? &next : nullptr, in1, out1);
    InterpolateHermite(3, k0.values, out0, k1.values, in1, u, out);
    values = out;
  }
  return {values[0], values[1], values[2]};
}

sQuaternion s3dsTrack::EvaluateRotation(float frame) const {
  if (keys.empty()) return IdentityQuaternion();
  float u = 0;
  const int i = keys.size() == 1 ? -1 : FindKey(frame, &u);
  // Up to the first key its own turn applies. Past the last key the turns of the whole track are
  // combined, because the last key holds just its own step.
  if (i < 0) return KeyRotation(keys.front());
  if (size_t(i) >= keys.size()) return AccumulateRotation(keys.size());
  s3dsKey prev, k0, k1, next;
  bool hasPrev, hasNext;
  GetNeighbourKeys(i, &prev, &k0, &k1, &next, &hasPrev, &hasNext);
  sQuaternion in0, a0, b1, out1;
  ComputeTcbRotationTangents(hasPrev ? &prev : nullptr, k0, &k1, &in0, &a0);
  ComputeTcbRotationTangents(&k0, k1, hasNext ? &next : nullptr, &b1, &out1);
  return SquadQuaternions(QuaternionOf(k0), QuaternionOf(k1), a0, b1, u);
}

void s3dsNode::Evaluate(s3dsNode* node, float frame) {
  node->rotation = node->rotationTrack.EvaluateRotation(frame);
  node->position = node->positionTrack.Evaluate(frame);
  // Evaluate returns 0 for an empty track, which would squash the node to a point, so a missing
  // scale becomes 1.
  node->scale = node->scaleTrack.keys.empty() ? sVector3{1, 1, 1} : node->scaleTrack.Evaluate(frame);
  float q[4] = {node->rotation.x, node->rotation.y, node->rotation.z, node->rotation.w};
  NormalizeQuaternionInPlace(q);
  // Scale acts first, then rotation, then the translation in the last row, then the parent's
  // matrix, which must already hold this frame's pose.
  sMatrix m = MultiplyMatrices(BuildScalingMatrix(node->scale.x, node->scale.y, node->scale.z),
                               BuildMatrixFromQuaternion({q[0], q[1], q[2], q[3]}));
  m.m[3][0] = node->position.x;
  m.m[3][1] = node->position.y;
  m.m[3][2] = node->position.z;
  if (node->parent) m = MultiplyMatrices(m, node->parent->matrix);
  node->matrix = m;
}

bool cModel3DS::ReadKeyframeChunk(cByteReader& body) {
  s3dsChunk chunk;
  s3dsNode* last = nullptr;
  for (const auto& node : allNodes) last = node.get();
  while (Next3dsChunk(body, &chunk)) {
    if (chunk.id != kNode) continue;
    auto node = std::make_unique<s3dsNode>();
    // The place in the file serves as id until a 0xB030 chunk replaces it.
    node->nodeId = uint16_t(allNodes.size());
    node->positionTrack.kind = 3;
    node->rotationTrack.kind = 4;
    node->scaleTrack.kind = 3;
    node->hideTrack.kind = 0;
    node->previous = last;
    if (last) {
      last->next = node.get();
    } else {
      nodes = node.get();
    }
    last = node.get();
    allNodes.push_back(std::move(node));
    if (!ReadNodeChunk(chunk.body, last)) return false;
  }
  // Linking waits for the full list, since a parent may come after its child in the file.
  LinkNodes();
  return true;
}

bool cModel3DS::ReadNodeChunk(cByteReader& body, s3dsNode* node) {
  s3dsChunk chunk;
  while (Next3dsChunk(body, &chunk)) {
    cByteReader& in = chunk.body;
    switch (chunk.id) {
      case 0xB010: {
        Read3dsName(in, node->name);
        const uint16_t parent = (in.Read(&node->flags1), in.Read(&node->flags2), in.Read<uint16_t>());
        if (in.Failed()) return false;
        node->parentId = parent;
        break;
      }
      case 0xB013: {
        float p[3] = {};
        for (float& f : p) in.Read(&f);
        node->pivot = {p[0], p[2], p[1]};
        break;
      }
      case 0xB014: {
        float b[6] = {};
        for (float& f : b) in.Read(&f);
        node->boundsMin = {b[0], b[2], b[1]};
        node->boundsMax = {b[3], b[5], b[4]};
        break;
      }
      case 0xB020:
        if (!node->positionTrack.Read(in)) return false;
        break;
      case 0xB021:
        if (!node->rotationTrack.Read(in)) return false;
        break;
      case 0xB022:
        if (!node->scaleTrack.Read(in)) return false;
        break;
      case 0xB029:
        if (!node->hideTrack.Read(in)) return false;
        break;
      case 0xB030:
        in.Read(&node->nodeId);
        break;
      default:
        break;
    }
    // Catches the reads above that are not tested one by one, such as pivot and bounds.
    if (in.Failed()) return false;
  }
  return true;
}

void cModel3DS::LinkNodes() {
  std::vector<s3dsNode*> sorted;
  sorted.reserve(allNodes.size());
  for (const auto& node : allNodes) sorted.push_back(node.get());
  // The sort is stable, so when ids repeat, lower_bound below finds the node that came first in
  // the file.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const s3dsNode* a, const s3dsNode* b) { return a->nodeId < b->nodeId; });
  // Backwards, so that every child list ends up in file order.
  for (size_t k = allNodes.size(); k-- > 0;) {
    s3dsNode* node = allNodes[k].get();
    if (node->parentId != 0xFFFF) {
      const auto it = std::lower_bound(sorted.begin(), sorted.end(), node->parentId,
                                       [](const s3dsNode* n, int id) { return n->nodeId < id; });
      s3dsNode* parent = it != sorted.end() && (*it)->nodeId == node->parentId ? *it : nullptr;
      // A node whose parent id is unknown, or is its own, stays at the top level.
      if (parent && parent != node) {
        // The top-level list and the child lists both run through next, so the node must leave one
        // before it joins the other.
        if (node->previous) {
          node->previous->next = node->next;
        } else {
          nodes = node->next;
        }
        if (node->next) node->next->previous = node->previous;
        node->next = parent->firstChild;
        parent->firstChild = node;
        node->parent = parent;
      }
    }
    node->previous = nullptr;
    node->parentId = 0;
  }

  // Parent ids that loop (a is b's parent and b is a's) leave nodes that no top-level node reaches; the node
  // that closes each loop moves to the end of the top-level list, so every walk of the tree ends.
  s3dsNode* tail = nullptr;
  for (s3dsNode* top = nodes; top; top = top->next) {
    MarkSubtree(top);
    tail = top;
  }
  for (const auto& owned : allNodes) {
    s3dsNode* walk = owned.get();
    // Climbs towards the root, setting mark 1, until it meets a marked node. Meeting a 1 means the
    // path has closed on itself: with a under b and b under a, starting at a marks both and
    // returns to a. A 2 means the node is already reachable.
    while (walk && walk->mark == 0) {
      walk->mark = 1;
      walk = walk->parent;
    }
    if (!walk || walk->mark != 1) continue;
    s3dsNode* parent = walk->parent;
    // Taking walk out of its parent's child list opens the loop: a moves to the top level and
    // keeps b as its child. MarkSubtree then sets both to 2, so the loop is not cut twice.
    s3dsNode** link = &parent->firstChild;
    while (*link && *link != walk) link = &(*link)->next;
    if (*link) *link = walk->next;
    walk->parent = nullptr;
    walk->next = nullptr;
    if (tail) {
      tail->next = walk;
    } else {
      nodes = walk;
    }
    tail = walk;
    MarkSubtree(walk);
  }
}

// Expects freshly read objects, as it moves their vertices in place. CloneSharedObjects must run
// before ApplyNodeTransforms, or the second node of a shared object would copy vertices that are
// already moved.
bool cModel3DS::EvaluateFrame(float frame) {
  for (s3dsNode* top = nodes; top; top = top->next) {
    s3dsNode::Evaluate(top, frame);
    if (top->firstChild) ForEachNode(top->firstChild, [frame](s3dsNode* n) { s3dsNode::Evaluate(n, frame); });
  }
  std::unordered_map<std::string, int> byName;
  for (size_t i = 0; i < objects.size(); ++i) byName.try_emplace(objects[i]->name, int(i));
  CountObjectUses(byName);
  CloneSharedObjects();
  const bool ok = ApplyNodeTransforms(byName);
  FreeObjectClones();
  return ok;
}

void cModel3DS::CountObjectUses(const std::unordered_map<std::string, int>& byName) {
  ForEachNode(nodes, [&](s3dsNode* node) {
    // A node whose name matches no object keeps meshIndex -1 and draws nothing, but its matrix
    // still carries down to its children.
    const auto it = byName.find(node->name);
    if (it != byName.end()) ++objects[size_t(it->second)]->useCount;
  });
}

void cModel3DS::CloneSharedObjects() {
  for (const auto& object : objects) {
    if (object->useCount > 1) object->instanceCopy = object->Clone();
  }
}

bool cModel3DS::ApplyNodeTransforms(const std::unordered_map<std::string, int>& byName) {
  size_t copied = 0;
  bool ok = true;
  ForEachNode(nodes, [&](s3dsNode* node) {
    const auto it = byName.find(node->name);
    if (!ok || it == byName.end()) return;
    s3dsObject* object = objects[size_t(it->second)].get();
    // The first node takes the object itself, later ones a copy at the end of the list. With 4
    // objects, three nodes that name object 2 get meshes 2, 4 and 5 if nothing else is shared.
    if (!object->used) {
      object->used = true;
      node->meshIndex = it->second;
    } else {
      const s3dsObject& original = object->instanceCopy ? *object->instanceCopy : *object;
      copied += original.vertices.size() + original.faces.size();
      // The sum covers the copies of the whole tree. At 30000 vertices and 50000 faces a copy
      // costs 80000, so 209 copies fit into 16777216 and the 210th fails the load.
      if (copied > kCopyBudget) {
        ok = false;
        return;
      }
      objects.push_back(original.Clone());
      object = objects.back().get();
      object->used = true;
      node->meshIndex = int(objects.size() - 1);
    }
    const sVector3& pivot = node->pivot;
    if ((pivot.x == 0 && pivot.y == 0 && pivot.z == 0) || object->vertices.empty()) return;
    sMatrix inverse;
    if (!InvertMatrix(object->localMatrix, &inverse)) return;
    // Changing the last row of the inverse shifts points after the local matrix is undone, which
    // puts the pivot at the origin; the node's matrix then acts around it.
    inverse.m[3][0] -= pivot.x;
    inverse.m[3][1] -= pivot.y;
    inverse.m[3][2] -= pivot.z;
    const sMatrix m = MultiplyMatrices(inverse, node->matrix);
    for (s3dsVertex& v : object->vertices) v.position = TransformCoord(v.position, m);
  });
  return ok;
}

void cModel3DS::FreeObjectClones() {
  for (const auto& object : objects) object->instanceCopy.reset();
}

// Draws the given node, the siblings after it and whatever hangs below them; null draws nothing.
void cModel3DS::RenderNodes(s3dsNode* node) {
  ForEachNode(node, [this](s3dsNode* n) {
    if (n->meshIndex >= 0) RenderMesh(uint32_t(n->meshIndex));
  });
}
