// LightWave surfaces (both generations), texture and shader blocks, clips, and what the build takes from them:
// tag-to-surface mapping, clip references, materials and a mesh's texture with its UV map.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "models/scene/lwo/lwo.h"
#include "models/scene/lwo/chunks.h"

namespace LWO {

namespace {

// The id of the specular sub-chunk and texture channel, as one big-endian value.
constexpr uint32_t kSpecularId = 0x53504543;

// 0.78431 in single precision, 0x3F48C88A.
constexpr float kDefaultColour = 0.78431f;
// About 89.5 degrees, 0x3FC7F1E9.
constexpr float kLwobSmoothingAngle = 1.56207f;

// Inserts item before the first entry whose ordinal is greater, byte by byte as unsigned values.
template <typename T>
void InsertByOrdinal(std::vector<T>* list, const T& item) {
  // Equal ordinals keep file order, because the search runs past them: a second B goes behind the
  // first. The order matters since FindLayerTexture takes the first layer in the list that loads.
  auto at = list->begin();
  while (at != list->end() && !(item.ordinal < at->ordinal)) ++at;
  list->insert(at, item);
}

// Turns a channel id into an index of the surface's texture lists. -1 means there is no list for
// it, and ReadTextureBlock then drops the layer.
int ChannelList(uint32_t channel) {
  switch (channel) {
    case MakeId("COLR"):
      return kChannelColour;
    case MakeId("DIFF"):
      return kChannelDiffuse;
    case kSpecularId:
      return kChannelSpecular;
    case MakeId("GLOS"):
      return kChannelGlossiness;
    case MakeId("REFL"):
      return kChannelReflection;
    case MakeId("TRAN"):
      return kChannelTransparency;
    case MakeId("BUMP"):
      return kChannelBump;
    default:
      return -1;
  }
}

// Accepts both kinds of slash; gives npos when the text has none.
size_t LastSeparator(const std::string& text) { return text.find_last_of("\\/"); }

}  // namespace

// This grey stays for a surface that neither has a COLR nor copies another surface.
sSurface::sSurface() : red(kDefaultColour), green(kDefaultColour), blue(kDefaultColour) {}

// LWOB surfaces.

void cModelLWO::ReadSurfaceLWOB(cByteReader chunk) {
  // The surface is added first and filled in place, so it remains in the list even when it has no
  // sub-chunks.
  surfaces.emplace_back();
  ReadString(chunk, &surfaces.back().name, chunk.Size());
  // The texture that TIMG, TFLG and TVAL refer to: the one opened by the latest texture sub-chunk.
  // It points into a list that may move when it grows, but each growth goes through
  // ReadTextureTypeLWOB, whose result replaces this pointer at once.
  sTextureLayer* current = nullptr;
  ForEachChunk(chunk, true, eHeaderEnd::kBeforeEnd, eOverlong::kCut, [&](uint32_t id, cByteReader& sub) {
    sSurface& s = surfaces.back();
    switch (id) {
      case MakeId("COLR"):
        s.red = float(sub.Read<uint8_t>()) / 255.0f;
        s.green = float(sub.Read<uint8_t>()) / 255.0f;
        s.blue = float(sub.Read<uint8_t>()) / 255.0f;
        break;
      case MakeId("DIFF"):
        s.diffuse = float(ReadU2(sub)) / 255.0f;
        break;
      case MakeId("LUMI"):
        s.luminosity = float(ReadU2(sub)) / 255.0f;
        break;
      case kSpecularId:
        s.specular = float(ReadU2(sub)) / 255.0f;
        break;
      case MakeId("TRAN"):
        s.transparency = float(ReadU2(sub)) / 255.0f;
        break;
      case MakeId("GLOS"):
        s.glossiness = float(ReadU2(sub));
        break;
      case MakeId("FLAG"): {
        const uint32_t flags = ReadU2(sub);
        // The flag gives a fixed angle and SMAN an explicit one; whichever comes later in the
        // chunk stays.
        if (flags & 4) s.smoothingAngle = kLwobSmoothingAngle;
        if (flags & 8) s.colourHighlights = 1.0f;
        if (flags & 256) s.twoSided = 1;
        break;
      }
      case MakeId("SMAN"):
        // Only the size of the angle is kept; its sign is dropped.
        s.smoothingAngle = std::fabs(ReadF4(sub));
        break;
      case MakeId("CTEX"):
        current = ReadTextureTypeLWOB(&s.textureLayers[kChannelColour], sub);
        break;
      case MakeId("DTEX"):
        current = ReadTextureTypeLWOB(&s.textureLayers[kChannelDiffuse], sub);
        break;
      case MakeId("STEX"):
        current = ReadTextureTypeLWOB(&s.textureLayers[kChannelSpecular], sub);
        break;
      case MakeId("TTEX"):
        current = ReadTextureTypeLWOB(&s.textureLayers[kChannelTransparency], sub);
        break;
      case MakeId("BTEX"):
        current = ReadTextureTypeLWOB(&s.textureLayers[kChannelBump], sub);
        break;
      case MakeId("TIMG"):
        // Ignored when no texture has been opened yet. The extra one makes up for the terminator
        // that ReadString reserves.
        if (current) ReadString(sub, &current->imageName, sub.Size() + 1);
        break;
      case MakeId("TFLG"):
        if (current) {
          const uint32_t flags = ReadU2(sub);
          // The lowest set bit wins, so flags 6 give axis 1. With none of the three set the axis
          // stays as it was.
          current->axis = (flags & 1) ? 0 : (flags & 2) ? 1 : (flags & 4) ? 2 : current->axis;
        }
        break;
      case MakeId("TVAL"):
        // Only the high byte counts: 0x8000 gives 128 / 255, about 0.5.
        if (current) current->opacity = float(ReadU2(sub) >> 8) / 255.0f;
        break;
      default:
        break;
    }
  });
}

// Opens a new texture in the given list and returns it for the sub-chunks that follow. The pointer
// holds only until the list grows again.
sTextureLayer* cModelLWO::ReadTextureTypeLWOB(std::vector<sTextureLayer>* list, cByteReader sub) {
  std::string type;
  ReadString(sub, &type, sub.Size() + 1);
  sTextureLayer layer;
  // The projection is found by words within the type text: "Planar Image Map" gives 0 and "Cubic
  // Image Map" gives 3. Any other type keeps the default projection but is still added, so its
  // sub-chunks do not change the texture before it.
  if (type.find("Image Map") != std::string::npos) {
    if (type.find("Planar") != std::string::npos) {
      layer.projection = 0;
    } else if (type.find("Cylindrical") != std::string::npos) {
      layer.projection = 1;
    } else if (type.find("Spherical") != std::string::npos) {
      layer.projection = 2;
    } else if (type.find("Cubic") != std::string::npos) {
      layer.projection = 3;
    } else if (type.find("Front") != std::string::npos) {
      layer.projection = 4;
    }
  }
  list->push_back(layer);
  return &list->back();
}

// LWO2 surfaces.

void cModelLWO::ReadSurface(cByteReader chunk) {
  sSurface surface;
  ReadString(chunk, &surface.name, chunk.Size());
  std::string source;
  ReadString(chunk, &source, chunk.Remaining());
  // A surface can start as a copy of an earlier one, named by the second string. The first match
  // is copied with its texture layers and shaders, and the sub-chunks below then override single
  // values or add further blocks. A source that has not been read yet is not found, and the
  // defaults stay.
  if (!source.empty()) {
    for (const sSurface& earlier : surfaces) {
      if (earlier.name != source) continue;
      // Saved because the assignment below replaces the name along with everything else.
      const std::string name = surface.name;
      surface = earlier;
      surface.name = name;
      break;
    }
  }
  ForEachChunk(chunk, true, eHeaderEnd::kBeforeEnd, eOverlong::kEndsLoop, [&](uint32_t id, cByteReader& sub) {
    sSurface& s = surface;
    switch (id) {
      case MakeId("COLR"):
        s.red = ReadF4(sub);
        s.green = ReadF4(sub);
        s.blue = ReadF4(sub);
        break;
      case MakeId("DIFF"): s.diffuse = ReadF4(sub); break;
      case MakeId("LUMI"): s.luminosity = ReadF4(sub); break;
      case kSpecularId: s.specular = ReadF4(sub); break;
      case MakeId("REFL"): s.reflection = ReadF4(sub); break;
      case MakeId("TRAN"): s.transparency = ReadF4(sub); break;
      case MakeId("TRNL"): s.translucency = ReadF4(sub); break;
      case MakeId("GLOS"): s.glossiness = ReadF4(sub); break;
      case MakeId("SHRP"): s.sharpness = ReadF4(sub); break;
      case MakeId("CLRH"): s.colourHighlights = ReadF4(sub); break;
      case MakeId("RIND"): s.refractionIndex = ReadF4(sub); break;
      case MakeId("BUMP"): s.bumpStrength = ReadF4(sub); break;
      case MakeId("ADTR"): s.additiveTransparency = ReadF4(sub); break;
      case MakeId("SMAN"): s.smoothingAngle = std::fabs(ReadF4(sub)); break;
      // 3 stands for both sides; any other value leaves the surface single-sided.
      case MakeId("SIDE"): s.twoSided = ReadU2(sub) == 3 ? 1 : 0; break;
      case MakeId("LINE"): s.lineFlag = (ReadU2(sub) & 1) ? 1 : 0; break;
      case MakeId("VCOL"): {
        // Scales the diffuse value known so far, so the order within the chunk matters: a DIFF
        // that comes later replaces the product.
        s.diffuse *= ReadF4(sub);
        // The index is not used but must be read, since its length varies and the map type follows
        // it.
        ReadVX(sub);
        s.vertexColourMapType = ReadU4(sub);
        // 10 is the float, a two-byte index and the type id ahead of the name. The test keeps the
        // subtraction from wrapping on a short sub-chunk.
        ReadString(sub, &s.vertexColourMapName, sub.Size() > 10 ? sub.Size() - 10 : 0);
        break;
      }
      case MakeId("BLOK"): {
        // The block's first sub-chunk is its header, whose id says what the block is.
        const uint32_t blockId = ReadU4(sub);
        // The block readers take the id themselves, so the reader goes back to the start.
        sub.Seek(0);
        if (blockId == MakeId("IMAP") || blockId == MakeId("PROC") || blockId == MakeId("GRAD")) {
          ReadTextureBlock(&s, blockId, sub);
        } else if (blockId == MakeId("SHDR")) {
          ReadShaderBlock(&s, sub);
        }
        break;
      }
      default:
        break;
    }
  });
  surfaces.push_back(std::move(surface));
}

void cModelLWO::ReadTextureBlock(sSurface* surface, uint32_t blockId, cByteReader block) {
  sTextureLayer layer;
  // Steps over the block id, which the caller has already looked at; the header length comes next.
  ReadU4(block);
  const uint32_t headerLength = ReadU2(block);
  // A header longer than its block ends the block there.
  ReadBlockHeader(block.Sub(headerLength), &layer);
  // A header of odd length is followed by a pad byte. Without this step the sub-chunks after it
  // would be read one byte off.
  if (headerLength & 1) block.Skip(1);
  if (blockId == MakeId("IMAP")) {
    ReadImageMap(block.Sub(block.Remaining()), &layer);
  } else {
    // Only IMAP blocks have an image. Clearing the flag makes FindLayerTexture pass over
    // procedural and gradient layers, which still keep their place in the order.
    layer.imageFlag = 0;
  }
  // The list is chosen by the header's CHAN, so this has to wait until the header has been read.
  const int list = ChannelList(layer.channel);
  if (list < 0) return;
  InsertByOrdinal(&surface->textureLayers[list], layer);
}

void cModelLWO::ReadBlockHeader(cByteReader header, sTextureLayer* layer) {
  // The ordinal string stands ahead of the header's sub-chunks; it is the key InsertByOrdinal
  // sorts by.
  ReadString(header, &layer->ordinal, header.Size() + 1);
  ForEachChunk(header, true, eHeaderEnd::kAtOrBefore, eOverlong::kEndsLoop, [layer](uint32_t id, cByteReader& sub) {
    switch (id) {
      case MakeId("CHAN"): layer->channel = ReadU4(sub); break;
      case MakeId("ENAB"): layer->enabled = ReadU2(sub) != 0 ? 1 : 0; break;
      case MakeId("OPAC"):
        layer->opacityType = int(ReadU2(sub));
        layer->opacity = ReadF4(sub);
        break;
      default:
        break;
    }
  });
}

void cModelLWO::ReadImageMap(cByteReader rest, sTextureLayer* layer) {
  ForEachChunk(rest, true, eHeaderEnd::kAtOrBefore, eOverlong::kCut, [layer](uint32_t id, cByteReader& sub) {
    switch (id) {
      case MakeId("AXIS"): layer->axis = int(ReadU2(sub)); break;
      // This is the number a clip carries in its own chunk, not its position in the clip list;
      // LoadLayerTexture searches for it.
      case MakeId("IMAG"): layer->clipIndex = int(ReadVX(sub)); break;
      case MakeId("PROJ"): layer->projection = int(ReadU2(sub)); break;
      // Must equal the name of a UV map exactly for the layer to be used.
      case MakeId("VMAP"): ReadString(sub, &layer->uvMapName, sub.Size()); break;
      case MakeId("WRAP"):
        layer->widthWrapMode = int(ReadU2(sub));
        layer->heightWrapMode = int(ReadU2(sub));
        break;
      case MakeId("WRPW"): layer->wrapWidthAmount = ReadF4(sub); break;
      case MakeId("WRPH"): layer->wrapHeightAmount = ReadF4(sub); break;
      default:
        break;
    }
  });
}

// Only the header is read: ordinal, enabled state and function name. What follows it in the block
// is left unread.
void cModelLWO::ReadShaderBlock(sSurface* surface, cByteReader block) {
  sShader shader;
  ReadU4(block);
  const uint32_t headerLength = ReadU2(block);
  cByteReader header = block.Sub(headerLength);
  ReadString(header, &shader.ordinal, header.Size() + 1);
  ForEachChunk(header, true, eHeaderEnd::kAtOrBefore, eOverlong::kEndsLoop, [&shader](uint32_t id, cByteReader& sub) {
    if (id == MakeId("ENAB")) shader.enabled = ReadU2(sub) != 0 ? 1 : 0;
    if (id == MakeId("FUNC")) ReadString(sub, &shader.functionName, sub.Size() + 1);
  });
  InsertByOrdinal(&surface->shaders, shader);
}

// Clips.

void cModelLWO::ReadClip(cByteReader chunk) {
  // Index, id and length take 10 bytes, and anything shorter is dropped.
  if (chunk.Size() <= 9) return;
  sClip clip;
  clip.clipIndex = int(ReadU4(chunk));
  const uint32_t id = ReadU4(chunk);
  const uint32_t length = ReadU2(chunk);
  cByteReader sub = chunk.Sub(length);
  switch (id) {
    case MakeId("STIL"):
      ReadString(sub, &clip.fileName, length);
      clip.type = 0;
      break;
    case MakeId("ISEQ"): {
      // An image sequence is reduced to its first frame. With 3 digits, start 1, offset 4, prefix
      // "run" and suffix ".tga" the file name becomes "run005.tga". The unused fields between are
      // read only to reach the next one.
      const int digits = sub.Read<uint8_t>();
      sub.Read<uint8_t>();
      // The offset is signed, unlike what ReadU2 returns, so it can move the frame back as well.
      const int offset = int16_t(ReadU2(sub));
      ReadU2(sub);
      const int start = int(ReadU2(sub));
      ReadU2(sub);
      std::string prefix, suffix;
      ReadString(sub, &prefix, length);
      // What is left after the prefix and its terminator; the test keeps the subtraction from
      // wrapping.
      const size_t suffixRoom = length > prefix.size() + 1 ? length - prefix.size() - 1 : 0;
      ReadString(sub, &suffix, suffixRoom);
      char number[32];
      std::snprintf(number, sizeof number, "%0*d", digits, start + offset);
      clip.fileName = prefix + number + suffix;
      clip.type = 1;
      break;
    }
    case MakeId("XREF"):
      clip.type = 2;
      // The clip referred to may come later in the file, so it is looked up only in
      // ResolveClipReferences.
      clip.referencedClip = int(ReadU4(sub));
      break;
    case MakeId("NEGA"):
      clip.negative = ReadU2(sub) != 0 ? 1 : 0;
      break;
    default:
      break;
  }
  clips.push_back(clip);
}

// Replaces each reference by the file name and type of its target. Must run after all clips are
// read and before textures are loaded.
void cModelLWO::ResolveClipReferences() {
  for (sClip& clip : clips) {
    if (clip.type != 2) continue;
    // Used when no clip has the wanted index. The list cannot be empty here, as the loop is
    // standing on one of its entries.
    const sClip* target = &clips.front();
    for (const sClip& other : clips) {
      if (other.clipIndex == clip.referencedClip) {
        target = &other;
        break;
      }
    }
    // Only one step is followed. If clip 3 refers to 2 and 2 to 1, both resolve when they are
    // stored in the order 1, 2, 3, because 2 is already a copy when 3 is reached. When 3 comes
    // first, it meets an open reference and becomes type 3, which LoadLayerTexture refuses. A clip
    // that refers to itself ends the same way.
    if (target->type == 2) {
      clip.type = 3;
    } else {
      clip.fileName = target->fileName;
      clip.type = target->type;
    }
  }
}

void cModelLWO::MapTagsToSurfaces() {
  // Runs parallel to the tags, so a face's surface tag leads through it to a surface index; -1
  // means no surface has that name.
  tagMap.assign(tags.size(), -1);
  for (size_t t = 0; t < tags.size(); ++t) {
    for (size_t s = 0; s < surfaces.size(); ++s) {
      // Case is ignored here, unlike for UV map names. Comparing the lengths first rejects most
      // pairs cheaply, and the first matching surface wins.
      if (surfaces[s].name.size() == tags[t].size() && strcasecmp(surfaces[s].name.c_str(), tags[t].c_str()) == 0) {
        tagMap[t] = int(s);
        break;
      }
    }
  }
}

// What the build takes from surfaces.

void cModelLWO::SurfaceToMaterial(const sSurface& s, SCENE::sMaterial* m) {
  // A name longer than the material's buffer is cut, and it is still terminated.
  std::snprintf(m->name, sizeof m->name, "%s", s.name.c_str());
  const float alpha = 1.0f - s.transparency;
  // The diffuse factor scales the colour only; alpha comes from the transparency alone, so 0.25
  // gives 0.75.
  const float diffuse[4] = {s.red * s.diffuse, s.green * s.diffuse, s.blue * s.diffuse, alpha};
  for (int i = 0; i < 4; ++i) m->diffuse[i] = m->ambient[i] = diffuse[i];
  m->specular[0] = m->specular[1] = m->specular[2] = s.specular;
  m->specular[3] = 1.0f;
  m->emissive[0] = s.red * s.luminosity;
  m->emissive[1] = s.green * s.luminosity;
  m->emissive[2] = s.blue * s.luminosity;
  m->emissive[3] = alpha;
  // The exponent grows by powers of two: glossiness 0 gives 4, 0.4 gives 64 and 1 gives 4096.
  m->power = std::pow(2.0f, 10.0f * s.glossiness + 2.0f);
  m->twoSided = s.twoSided;
}

bool cModelLWO::FindSurfaceTexture(sLayer* layer, const sSurface& surface, const std::vector<int>& faceList,
                                   SCENE::sMesh* mesh) {
  if (faceList.empty() || layer->uvMaps.empty()) return false;
  // The order in which channels may supply the mesh's single texture, colour first. It is tried in
  // full for one UV map before the next map is looked at.
  static const int kOrder[] = {kChannelColour,       kChannelDiffuse, kChannelSpecular,  kChannelGlossiness,
                               kChannelTransparency, kChannelBump,    kChannelReflection};
  // The first face stands for the whole list; the other faces are not tested against the map.
  const sFace& first = layer->faces[size_t(faceList.front())];
  for (size_t m = 0; m < layer->uvMaps.size(); ++m) {
    const sUVChannel& map = *layer->uvMaps[m];
    bool qualifies = true;
    // All corners of the face need a value in the map. This reads the stored flags only, so
    // SettleMaps must have run before.
    for (int c = 0; c < first.indexCount && qualifies; ++c) qualifies = map.HasValue(first.indices[c]);
    if (!qualifies) continue;
    // Set ahead of the attempts and kept on success, so the mesh remembers which UV map goes with
    // its texture. It is put back to -1 when no map yields one.
    mesh->auxIndex = int(m);
    for (int list : kOrder) {
      if (FindLayerTexture(surface.textureLayers[list], map, mesh)) return true;
    }
  }
  mesh->auxIndex = -1;
  return false;
}

bool cModelLWO::FindLayerTexture(const std::vector<sTextureLayer>& list, const sUVChannel& map,
                                 SCENE::sMesh* mesh) {
  for (const sTextureLayer& layer : list) {
    // Only enabled image layers with projection 5 that name this very map are usable. A layer
    // whose file does not load is passed over and the next one tried.
    if (!layer.enabled || !layer.imageFlag || layer.projection != 5 || layer.uvMapName != map.name) continue;
    if (LoadLayerTexture(mesh, layer)) return true;
  }
  return false;
}

bool cModelLWO::LoadLayerTexture(SCENE::sMesh* mesh, const sTextureLayer& layer) {
  const sClip* clip = nullptr;
  for (const sClip& c : clips) {
    if (c.clipIndex == layer.clipIndex) {
      clip = &c;
      break;
    }
  }
  // No texture comes from an unknown clip, from a reference that stayed unresolved, or from a clip
  // without a file name.
  if (!clip || clip->type == 3 || clip->fileName.empty()) return false;
  if (!LoadTextureFile(clip->fileName.c_str(), mesh)) return false;
  // The mesh already has its handle here, so a missing texture object only means that the wrap
  // modes are not applied.
  if (cTexture* texture = renderContext->textures->GetTexture(mesh->texture)) {
    texture->addressU = WrapToAddressMode(layer.widthWrapMode);
    texture->addressV = WrapToAddressMode(layer.heightWrapMode);
  }
  return true;
}

void cModelLWO::FixImageName(std::string* name) {
  // Puts a slash behind the first colon, which turns "C:wood.tga" into "C:/wood.tga".
  const size_t colon = name->find(':');
  if (colon != std::string::npos) name->insert(colon + 1, "/");
}

// Tries up to three places. For image "art/wood.tga" and model "models/ship.lwo" these are
// "art/wood.tga", "models/art/wood.tga" and "models/wood.tga". The first that loads is taken.
bool cModelLWO::LoadTextureFile(const char* imageName, SCENE::sMesh* mesh) {
  if (!renderContext || !renderContext->textures || !imageName) return false;
  std::string name(imageName);
  FixImageName(&name);
  cTextureManager* textures = renderContext->textures;
  auto tryLoad = [&](const std::string& candidate) {
    // An overlong path counts as not found, and the search goes on with the next candidate.
    if (candidate.size() > 519) return false;
    const int handle = textures->LoadTexture(renderContext->graphics, candidate.c_str(), D3DFMT_UNKNOWN, true);
    if (!handle) return false;
    // The old texture is released only once the new one has loaded, so a failed attempt leaves the
    // mesh as it was.
    if (mesh->texture) textures->Release(mesh->texture);
    mesh->texture = handle;
    return true;
  };
  if (tryLoad(name)) return true;
  const std::string modelPath = path ? path : "";
  const size_t cut = LastSeparator(modelPath);
  // Without a folder in the model's path, the remaining candidates cannot be formed.
  if (cut == std::string::npos) return false;
  const std::string folder = modelPath.substr(0, cut + 1);
  if (tryLoad(folder + name)) return true;
  const size_t nameCut = LastSeparator(name);
  // The bare file name is worth trying only when the image name had a folder; otherwise it would
  // repeat the attempt above.
  return nameCut != std::string::npos && tryLoad(folder + name.substr(nameCut + 1));
}

DWORD cModelLWO::WrapToAddressMode(int wrapMode) {
  switch (wrapMode) {
    case 0:
      return D3DTADDRESS_BORDER;
    case 1:
      return D3DTADDRESS_WRAP;
    case 2:
      return D3DTADDRESS_MIRROR;
    case 3:
      return D3DTADDRESS_BORDER;
    default:
      // 0 is not one of the D3DTADDRESS values, so an unknown wrap mode stays recognisable.
      return 0;
  }
}

}  // namespace LWO
