// The COLLADA library readers: effects, materials and images; nodes, visual scenes and the scene element;
// skin controllers; animations.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "models/scene/collada/dae.h"

namespace COLLADA {

namespace {

// Fills the document records from a forward-only XML reader that all the readers here share. Each
// library reader adds a record to its list, reads the attributes while the reader still stands on
// the start tag, then hands the record to an element reader that consumes everything up to the
// matching end tag. A reader that stops too early or too late therefore shifts all that follow.
// References between records are mostly kept as id strings; skin inputs, sampler surfaces and
// colour parameters are resolved here. Nested effects, nodes and animations recurse under one
// shared depth counter.
bool IsEnd(const cXmlReader& reader, const char* name) {
  return reader.NodeType() == kXmlElementEnd && strcasecmp(reader.NodeName(), name) == 0;
}

// The transform kind of a node child's name, or -1.
int TransformKind(const char* name) {
  // Names are matched without regard to case. lookat and skew have kinds of their own but give -1
  // here, so callers treat them like any other element.
  if (strcasecmp(name, "matrix") == 0) return kTransformMatrix;
  if (strcasecmp(name, "rotate") == 0) return kTransformRotate;
  if (strcasecmp(name, "translate") == 0) return kTransformTranslate;
  if (strcasecmp(name, "scale") == 0) return kTransformScale;
  return -1;
}

// Cuts bytes 1 to 32 from both ends; a text of blanks alone comes back empty, which ReadImage
// relies on to tell indentation from a path.
std::string Trimmed(const char* text) {
  text = PassBlanks(text);
  size_t length = std::strlen(text);
  while (length > 0 && IsBlankByte(static_cast<unsigned char>(text[length - 1]))) --length;
  return std::string(text, length);
}

}  // namespace

// Effects.

bool cModelDAE::ReadLibraryEffects() {
  // An empty element has no end tag to wait for; without this return the loop would run on and
  // consume the libraries after it. The other readers test for it for the same reason.
  if (reader->IsEmptyElement()) return true;
  while (reader->Read()) {
    if (IsEnd(*reader, "library_effects")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("effect")) {
      effects.push_back(std::make_unique<sEffect>());
      // The id must be taken before ReadEffect moves the reader off the start tag.
      effects.back()->id = ReadIdOrName();
      ReadEffect(effects.back().get());
    } else {
      SkipElement();
    }
  }
  // Running out of document before the end tag also counts as success, with whatever was read so
  // far kept.
  return true;
}

// Calls itself for profile_COMMON, technique and extra with the same effect, so parameters and
// shading from every level gather in one record.
bool cModelDAE::ReadEffect(sEffect* effect) {
  if (reader->IsEmptyElement()) return true;
  while (reader->Read()) {
    if (reader->NodeType() == kXmlElementEnd) {
      // Each level of the recursion ends at one of these four end tags; any other end tag belongs
      // to a child and is passed.
      if (IsElement("effect") || IsElement("profile_COMMON") || IsElement("technique") || IsElement("extra"))
        return true;
      continue;
    }
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("profile_COMMON") || IsElement("technique") || IsElement("extra")) {
      // depth_ is shared with ReadNode and ReadAnimation, so each increment needs its decrement
      // before the method goes on.
      if (depth_ >= SCENE::kMaxNodeDepth) {
        SkipElement();
        continue;
      }
      ++depth_;
      ReadEffect(effect);
      --depth_;
    } else if (IsElement("newparam")) {
      effect->newParams.emplace_back();
      const size_t index = effect->newParams.size() - 1;
      effect->newParams[index].sid = reader->GetAttributeOrEmpty("sid");
      ReadNewParam(&effect->newParams[index]);
      sNewParam& param = effect->newParams[index];
      // A sampler names a surface by sid, and the surface holds the image reference. With a
      // surface of sid "s" and value "img", a sampler whose source is "s" ends up with
      // samplerSource "img". Only parameters declared earlier are searched; without a match the
      // source stays as read.
      if (param.kind == kParamSampler2D) {
        for (size_t i = 0; i < index; ++i) {
          const sNewParam& surface = effect->newParams[i];
          if (surface.kind == kParamSurface && surface.sid == param.samplerSource) {
            param.samplerSource = surface.value;
            break;
          }
        }
      }
    } else if (!reader->IsEmptyElement() &&
               (IsElement("constant") || IsElement("lambert") || IsElement("phong") || IsElement("blinn"))) {
      // An empty shading element never gets here, so it leaves the effect's default of phong in
      // place.
      effect->shading = IsElement("constant") ? kShadingConstant
                        : IsElement("lambert") ? kShadingLambert
                        : IsElement("phong")   ? kShadingPhong
                                               : kShadingBlinn;
      ReadTechnique(effect);
    } else {
      SkipElement();
    }
  }
  return true;
}

// Must be called on a non-empty shading element, since it returns only at the end tag of one of
// the four models or at the end of the document.
void cModelDAE::ReadTechnique(sEffect* effect) {
  while (reader->Read()) {
    if (IsEnd(*reader, "phong") || IsEnd(*reader, "blinn") || IsEnd(*reader, "constant") ||
        IsEnd(*reader, "lambert"))
      return;
    if (reader->NodeType() != kXmlElement) continue;
    // Copied because the reader moves on: the called reader uses the name both to choose its
    // fields and to recognise its end tag.
    const std::string name = reader->NodeName();
    // ReadColour and ReadEffectFloat do not test for an empty element themselves, so it has to be
    // ruled out here.
    const bool empty = reader->IsEmptyElement();
    if (!empty && (IsElement("emission") || IsElement("ambient") || IsElement("diffuse") || IsElement("specular") ||
                   IsElement("reflective") || IsElement("transparent"))) {
      ReadColour(effect, name);
    } else if (!empty && (IsElement("shininess") || IsElement("transparency"))) {
      ReadEffectFloat(effect, name);
    } else {
      SkipElement();
    }
  }
}

void cModelDAE::ReadColour(sEffect* effect, const std::string& name) {
  // ReadTechnique passes six names; the one not tested below is "transparent", which these
  // starting values serve.
  float* colour = effect->transparent;
  std::string* texture = &effect->transparentTexture;
  if (name == "emission") {
    colour = effect->emission;
    texture = &effect->emissionTexture;
  } else if (name == "ambient") {
    colour = effect->ambient;
    texture = &effect->ambientTexture;
  } else if (name == "diffuse") {
    colour = effect->diffuse;
    texture = &effect->diffuseTexture;
  } else if (name == "specular") {
    colour = effect->specular;
    texture = &effect->specularTexture;
  } else if (name == "reflective") {
    colour = effect->reflective;
    texture = &effect->reflectiveTexture;
  }
  // Set by a color start tag and cleared by the next text, so the blanks between the child
  // elements are not scanned as a colour over the real one.
  bool inColour = false;
  while (reader->Read()) {
    if (IsEnd(*reader, name.c_str())) return;
    if (reader->NodeType() == kXmlText) {
      // All four components are written: "1 0.5 0" gives 1, 0.5, 0 and a fourth component of 0,
      // not the default that stood there.
      if (inColour) ScanParamFloats(MakeTextParam(reader->NodeData(), kParamFloat4), colour, 4);
      inColour = false;
      continue;
    }
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("color")) {
      inColour = true;
    } else if (IsElement("param")) {
      const std::string ref = reader->GetAttributeOrEmpty("ref");
      // The first parameter with this sid wins, and it must have been read before the shading
      // element. An unknown ref leaves the default colour.
      for (const sNewParam& param : effect->newParams) {
        if (param.sid == ref) {
          ScanParamFloats(param, colour, 4);
          break;
        }
      }
    } else if (IsElement("texture")) {
      *texture = reader->GetAttributeOrEmpty("texture");
    }
  }
}

void cModelDAE::ReadEffectFloat(sEffect* effect, const std::string& name) {
  // Works as inColour does in ReadColour: only the text that follows a float start tag is taken as
  // the value.
  bool inFloat = false;
  while (reader->Read()) {
    if (IsEnd(*reader, name.c_str())) return;
    if (reader->NodeType() == kXmlText) {
      if (inFloat) {
        float value = 0;
        ScanParamFloats(MakeTextParam(reader->NodeData(), kParamFloat), &value, 1);
        if (name == "shininess") effect->shininess = value;
        if (name == "transparency") effect->transparency = value;
      }
      inFloat = false;
      continue;
    }
    if (reader->NodeType() == kXmlElement && IsElement("float")) inFloat = true;
  }
}

void cModelDAE::ReadNewParam(sNewParam* param) {
  if (reader->IsEmptyElement()) return;
  // Holds the kind named by a value element until its text arrives, so that kind and value are set
  // together.
  int32_t pending = kParamNone;
  while (reader->Read()) {
    if (IsEnd(*reader, "newparam")) return;
    if (reader->NodeType() == kXmlText) {
      if (pending != kParamNone) {
        param->kind = pending;
        param->value = reader->NodeData();
        pending = kParamNone;
      }
      continue;
    }
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("float4")) {
      pending = kParamFloat4;
    } else if (IsElement("float3")) {
      pending = kParamFloat3;
    } else if (IsElement("float2")) {
      pending = kParamFloat2;
    } else if (IsElement("float")) {
      pending = kParamFloat;
    } else if (IsElement("sampler2D") && !reader->IsEmptyElement()) {
      param->kind = kParamSampler2D;
      while (reader->Read()) {
        if (IsEnd(*reader, "sampler2D")) break;
        if (reader->NodeType() != kXmlElement) continue;
        std::string text;
        // Tested before the empty check below, because instance_image carries its reference in an
        // attribute and may well have no content.
        if (IsElement("instance_image")) {
          param->samplerSource = reader->GetAttributeOrEmpty("url");
        } else if (reader->IsEmptyElement()) {
          continue;
        } else if (IsElement("source")) {
          if (ReadNextText(&text)) param->samplerSource = text;
        } else if (IsElement("wrap_s") || IsElement("wrap_t")) {
          int32_t* mode = IsElement("wrap_s") ? &param->wrapS : &param->wrapT;
          // Without a text the default mode set in sNewParam stays.
          if (ReadNextText(&text)) *mode = ParseAddressMode(text.c_str());
        } else if (IsElement("minfilter") || IsElement("magfilter")) {
          int32_t* filter = IsElement("minfilter") ? &param->minFilter : &param->magFilter;
          if (ReadNextText(&text)) *filter = ParseFilter(text.c_str());
        }
      }
    } else if (IsElement("surface") && !reader->IsEmptyElement()) {
      // A surface's value is the text of its init_from, which ReadEffect later copies into the
      // samplers that name this surface.
      param->kind = kParamSurface;
      bool inInit = false;
      while (reader->Read()) {
        if (IsEnd(*reader, "surface")) break;
        if (reader->NodeType() == kXmlText) {
          if (inInit) param->value = reader->NodeData();
          inInit = false;
        } else if (reader->NodeType() == kXmlElement && IsElement("init_from")) {
          inInit = !reader->IsEmptyElement();
        }
      }
    }
  }
}

// Materials and images.

bool cModelDAE::ReadLibraryMaterials() {
  if (reader->IsEmptyElement()) return true;
  while (reader->Read()) {
    if (IsEnd(*reader, "library_materials")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("material")) {
      // The records are held by pointer, so their addresses stay good while the list grows.
      documentMaterials.push_back(std::make_unique<sMaterial>());
      ReadMaterial(documentMaterials.back().get());
    } else {
      SkipElement();
    }
  }
  return true;
}

bool cModelDAE::ReadMaterial(sMaterial* material) {
  if (reader->IsEmptyElement()) return true;
  material->id = ReadIdOrName();
  while (reader->Read()) {
    if (IsEnd(*reader, "material")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("instance_effect")) {
      material->effect = reader->GetAttributeOrEmpty("url");
      // "#fx" becomes "fx", the form in which the effect's own id is stored, so the two can be
      // compared directly.
      StripHash(&material->effect);
    } else {
      SkipElement();
    }
  }
  return true;
}

bool cModelDAE::ReadLibraryImages() {
  if (reader->IsEmptyElement()) return true;
  while (reader->Read()) {
    if (IsEnd(*reader, "library_images")) return true;
    // Other elements are walked through rather than skipped, so an image nested inside one is
    // still found.
    if (reader->NodeType() == kXmlElement && IsElement("image")) {
      images.push_back(std::make_unique<sImage>());
      ReadImage(images.back().get());
    }
  }
  return true;
}

bool cModelDAE::ReadImage(sImage* image) {
  if (reader->IsEmptyElement()) return true;
  image->id = ReadIdOrName();
  while (reader->Read()) {
    if (IsEnd(*reader, "image")) return true;
    if (reader->NodeType() != kXmlElement || !IsElement("init_from") || reader->IsEmptyElement()) continue;
    // The path comes trimmed, from a text of its own or from a "ref" child, which then has the last word;
    // the blanks that indent the children are not a path.
    bool fromRef = false;
    while (reader->Read()) {
      if (IsEnd(*reader, "init_from")) break;
      if (reader->NodeType() == kXmlText) {
        std::string text = Trimmed(reader->NodeData());
        // Of several non-blank texts the last one counts, cut to its first 511 bytes.
        if (!text.empty() && !fromRef) image->path = text.substr(0, 511);
      } else if (reader->NodeType() == kXmlElement && IsElement("ref") && !reader->IsEmptyElement()) {
        std::string text;
        if (ReadNextText(&text)) {
          image->path = Trimmed(text.c_str());
          fromRef = true;
        }
      }
    }
  }
  return true;
}

// Nodes and the scene.

bool cModelDAE::ReadLibraryNodes() {
  if (reader->IsEmptyElement()) return true;
  // Must be asked before the first Read, while the reader is still on the library's start tag; the
  // loop serves both kinds of library.
  const bool visualScenes = IsElement("library_visual_scenes");
  while (reader->Read()) {
    if (IsEnd(*reader, "library_nodes") || IsEnd(*reader, "library_visual_scenes")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("node")) {
      // Taken before the push, so the size is the index the new node will have: with three nodes
      // already in the list, the next root is recorded as 3. Roots from library_nodes go into the
      // same list but are not recorded.
      if (visualScenes) visualSceneNodes.push_back(int32_t(nodes.size()));
      nodes.push_back(std::make_unique<sNode>());
      if (!ReadNode(nodes.back().get())) return false;
    } else if (!IsElement("visual_scene")) {
      SkipElement();
    }
  }
  return true;
}

// Reads one node and, by recursion, its subtree. References to geometry, controllers and other
// nodes are stored as ids only, without looking them up.
bool cModelDAE::ReadNode(sNode* node) {
  if (reader->IsEmptyElement()) return true;
  node->id = reader->GetAttributeOrEmpty("id");
  node->sid = reader->GetAttributeOrEmpty("sid");
  node->name = reader->GetAttributeOrEmpty("name");
  while (reader->Read()) {
    if (IsEnd(*reader, "node")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    const int kind = TransformKind(reader->NodeName());
    if (kind >= 0) {
      // The transforms keep document order, on which their combined matrix depends.
      sTransform& transform = node->transforms.emplace_back();
      transform.kind = kind;
      transform.sid = reader->GetAttributeOrEmpty("sid");
      ReadTransform(&transform);
    } else if (IsElement("instance_geometry") || IsElement("instance_controller")) {
      node->instances.push_back(reader->GetAttributeOrEmpty("url"));
      StripHash(&node->instances.back());
      // The url is already stored; an empty instance has no material bindings and no end tag for
      // the loop below to stop at.
      if (reader->IsEmptyElement()) continue;
      while (reader->Read()) {
        if (IsEnd(*reader, "instance_geometry") || IsEnd(*reader, "instance_controller")) break;
        // Matched at any depth inside the instance, so the elements wrapped around the bindings
        // need no handling of their own.
        if (reader->NodeType() == kXmlElement && IsElement("instance_material")) {
          sInstanceMaterial& binding = node->instanceMaterials.emplace_back();
          binding.symbol = reader->GetAttributeOrEmpty("symbol");
          binding.target = reader->GetAttributeOrEmpty("target");
          StripHash(&binding.target);
        }
      }
    } else if (IsElement("instance_node")) {
      node->instanceNodes.push_back(reader->GetAttributeOrEmpty("url"));
      StripHash(&node->instanceNodes.back());
    } else if (IsElement("node")) {
      // Deeper nesting than the tree walks allow is passed over whole.
      if (depth_ >= SCENE::kMaxNodeDepth) {
        SkipElement();
        continue;
      }
      node->children.push_back(std::make_unique<sNode>());
      sNode* child = node->children.back().get();
      ++depth_;
      const bool ok = ReadNode(child);
      // Restored before the result is tested, so a failed child does not leave the shared counter
      // raised.
      --depth_;
      if (!ok) return false;
      // A plain back pointer: the parent owns the child through children, so it must not be moved
      // in memory while the child exists.
      child->parent = node;
    } else if (!IsElement("extra")) {
      SkipElement();
    }
  }
  return true;
}

void cModelDAE::ReadTransform(sTransform* transform) {
  if (reader->IsEmptyElement()) return;
  while (reader->Read()) {
    if (reader->NodeType() == kXmlElementEnd) {
      if (TransformKind(reader->NodeName()) >= 0 || IsElement("lookat") || IsElement("skew")) return;
      continue;
    }
    if (reader->NodeType() != kXmlText) continue;
    // A rotation has an axis and an angle, a matrix sixteen numbers, and translation and scale
    // three each.
    const int count = transform->kind == kTransformRotate ? 4 : transform->kind == kTransformMatrix ? 16 : 3;
    float values[16] = {};
    const char* text = PassBlanks(reader->NodeData());
    for (int i = 0; i < count; ++i) {
      values[i] = ScanFloat(&text);
      // Passing the rest of the word guarantees progress even where ScanFloat found no number and
      // left the pointer alone; such a word counts as 0.
      text = PassBlanks(PassNonBlanks(text));
    }
    if (transform->kind == kTransformMatrix) {
      // The text lists the matrix by rows, the record stores it by columns. The fourth number of
      // the text, values[3] with r = 0 and c = 3, lands in element 12.
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transform->values[4 * c + r] = values[4 * r + c];
    } else {
      std::copy(values, values + count, transform->values);
    }
  }
}

// Gathers the transforms found inside the scene element into one matrix; other elements are walked
// through without being stored.
bool cModelDAE::ReadScene() {
  if (reader->IsEmptyElement()) return true;
  std::vector<sTransform> transforms;
  while (reader->Read()) {
    if (IsEnd(*reader, "scene")) break;
    if (reader->NodeType() != kXmlElement) continue;
    const int kind = TransformKind(reader->NodeName());
    if (kind < 0) continue;
    sTransform& transform = transforms.emplace_back();
    transform.kind = kind;
    ReadTransform(&transform);
  }
  // With no transform in the element, sceneMatrix keeps the value it had.
  if (!transforms.empty()) sceneMatrix = ComposeTransforms(transforms);
  return true;
}

// Controllers.

bool cModelDAE::ReadLibraryControllers() {
  if (reader->IsEmptyElement()) return true;
  while (reader->Read()) {
    if (IsEnd(*reader, "library_controllers")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    if (!IsElement("controller")) {
      SkipElement();
      continue;
    }
    controllers.push_back(std::make_unique<sController>());
    sController* controller = controllers.back().get();
    controller->id = ReadIdOrName();
    // The whole controller is read before any input is bound, so an input may name a source in any
    // position.
    if (!ReadSkin(controller)) return false;
    // Joints name the JOINT and INV_BIND_MATRIX sources, the vertex weights the WEIGHT source.
    auto bind = [controller](std::vector<sInput>& list, bool joints) {
      for (sInput& input : list) {
        for (const auto& source : controller->sources) {
          // The first source with a matching id is taken, and the break ends the search.
          if (source->id != input.source) continue;
          // These pointers look into controller->sources, which owns the sources, so they hold
          // only as long as that list keeps them.
          if (joints && input.semantic == kSemanticJoint) controller->jointSource = source.get();
          if (joints && input.semantic == kSemanticInvBindMatrix) controller->invBindSource = source.get();
          if (!joints && input.semantic == kSemanticWeight) controller->weightSource = source.get();
          // The stride comes from the source's first accessor; a source without one leaves the
          // input's stride alone.
          if (!source->accessors.empty()) input.stride = source->accessors[0].stride;
          break;
        }
      }
    };
    bind(controller->jointInputs, true);
    bind(controller->weightInputs, false);
  }
  return true;
}

// The skin element is entered rather than skipped, so its sources, joints and weights come up in
// this same loop.
bool cModelDAE::ReadSkin(sController* controller) {
  if (reader->IsEmptyElement()) return true;
  while (reader->Read()) {
    if (IsEnd(*reader, "controller")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("skin")) {
      controller->skinSource = reader->GetAttributeOrEmpty("source");
      StripHash(&controller->skinSource);
    } else if (IsElement("source")) {
      controller->sources.push_back(std::make_unique<sSource>());
      controller->sources.back()->id = ReadIdOrName();
      ReadSource(controller->sources.back().get());
    } else if (IsElement("joints")) {
      if (reader->IsEmptyElement()) continue;
      while (reader->Read()) {
        if (IsEnd(*reader, "joints")) break;
        if (reader->NodeType() == kXmlElement && IsElement("input")) {
          controller->jointInputs.emplace_back();
          ReadInput(&controller->jointInputs.back());
        }
      }
    } else if (IsElement("vertex_weights")) {
      ReadVertexWeights(controller);
    } else if (IsElement("morph") || IsElement("bind_shape_matrix")) {
      // Skipping morph whole keeps its sources out of this controller's list.
      SkipElement();
    }
  }
  return true;
}

// The vcount element has to come before v: until it has been read, wanted is 0 and no pair is
// stored.
void cModelDAE::ReadVertexWeights(sController* controller) {
  if (reader->IsEmptyElement()) return;
  // The pairs the vcount text calls for; only those the "v" text holds are stored.
  int64_t wanted = 0;
  while (reader->Read()) {
    if (IsEnd(*reader, "vertex_weights")) return;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("input")) {
      controller->weightInputs.emplace_back();
      ReadInput(&controller->weightInputs.back());
    } else if (IsElement("vcount") && !reader->IsEmptyElement()) {
      while (reader->Read()) {
        if (IsEnd(*reader, "vcount")) break;
        if (reader->NodeType() != kXmlText) continue;
        const size_t first = controller->vcount.size();
        std::vector<int32_t>& counts = controller->vcount;
        const char* text = PassBlanks(reader->NodeData());
        while (*text) {
          counts.push_back(std::max(0, ScanInt(&text)));  // a negative count owns no pairs
          // Moves past whatever ScanInt left of the word, so a word that is no number counts as 0
          // and cannot stall the loop.
          text = PassBlanks(PassNonBlanks(text));
        }
        wanted = 0;
        // Sums only the counts this text added: "2 1 3" asks for 6 pairs. The sum is 64 bits wide
        // because large counts could overflow 32.
        for (size_t i = first; i < counts.size(); ++i) wanted += counts[i];
        // Pairs stored earlier beyond the new total are dropped.
        if (int64_t(controller->influences.size()) > wanted) controller->influences.resize(size_t(wanted));
      }
    } else if (IsElement("v") && !reader->IsEmptyElement()) {
      while (reader->Read()) {
        if (IsEnd(*reader, "v")) break;
        if (reader->NodeType() != kXmlText) continue;
        auto& pairs = controller->influences;
        const char* text = PassBlanks(reader->NodeData());
        for (int64_t i = 0; i < wanted && *text; ++i) {
          const int32_t joint = ScanInt(&text);
          text = PassBlanks(PassNonBlanks(text));
          // A joint with no weight after it is not stored: with two pairs wanted, "0 1 2" gives
          // only the pair 0, 1.
          if (!*text) break;
          const int32_t weight = ScanInt(&text);
          text = PassBlanks(PassNonBlanks(text));
          // Each text starts again at pair 0, so it overwrites pairs already held and appends only
          // past their end.
          if (size_t(i) < pairs.size()) {
            pairs[size_t(i)] = {joint, weight};
          } else {
            pairs.emplace_back(joint, weight);
          }
        }
      }
    }
  }
}

// Animations.

bool cModelDAE::ReadLibraryAnimations() {
  if (reader->IsEmptyElement()) return true;
  // One record stands for the whole library. Its top-level animations are all read into it, so
  // their sources, samplers and channels gather there, and the name is that of the last non-empty
  // one.
  documentAnimations.push_back(std::make_unique<sAnimation>());
  sAnimation* animation = documentAnimations.back().get();
  while (reader->Read()) {
    if (IsEnd(*reader, "library_animations")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("animation")) {
      if (!ReadAnimation(animation)) return false;
    } else {
      SkipElement();
    }
  }
  return true;
}

bool cModelDAE::ReadAnimation(sAnimation* animation) {
  if (reader->IsEmptyElement()) return true;
  animation->name = ReadNameOrId();
  while (reader->Read()) {
    if (IsEnd(*reader, "animation")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("animation")) {
      if (depth_ >= SCENE::kMaxNodeDepth) {
        SkipElement();
        continue;
      }
      // Unlike the top-level ones, a nested animation gets a record of its own below its parent.
      animation->children.push_back(std::make_unique<sAnimation>());
      ++depth_;
      const bool ok = ReadAnimation(animation->children.back().get());
      --depth_;
      if (!ok) return false;
    } else if (IsElement("source")) {
      animation->sources.push_back(std::make_unique<sSource>());
      animation->sources.back()->id = ReadIdOrName();
      ReadSource(animation->sources.back().get());
    } else if (IsElement("sampler")) {
      animation->samplers.push_back(std::make_unique<sSampler>());
      animation->samplers.back()->id = reader->GetAttributeOrEmpty("id");
      ReadSampler(animation->samplers.back().get());
    } else if (IsElement("channel")) {
      sChannel& channel = animation->channels.emplace_back();
      channel.source = reader->GetAttributeOrEmpty("source");
      // Stripped so that it compares with the sampler ids, which are stored without a hash; the
      // target is kept as written.
      StripHash(&channel.source);
      channel.target = reader->GetAttributeOrEmpty("target");
    } else {
      SkipElement();
    }
  }
  return true;
}

}  // namespace COLLADA
