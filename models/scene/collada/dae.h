// The COLLADA loader: reads a ".dae" document in one forward pass into the records of collada_records.h,
// then builds the cModel scene from them: nodes, meshes, skins, materials, textures and animations.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "models/scene/collada/records.h"
#include "models/scene/collada/xml.h"
#include "models/scene/model.h"

namespace COLLADA {

class cModelDAE : public cModel {
 public:
  cModelDAE() = default;
  ~cModelDAE() override;
  void Clear() override;
  bool Load() override;

  void ClearLoader();

  // Reading.
  bool ReadDocument();
  bool ReadCollada();
  bool IsElement(const char* name) const;
  void SkipElement();
  std::string ReadIdOrName() const;
  std::string ReadNameOrId() const;
  void ReadInput(sInput* input) const;
  void AddInput();
  static int32_t ParseSemantic(const char* text);
  static int32_t ParseAddressMode(const char* text);
  static int32_t ParseFilter(const char* text);
  static void CountInstances(const sNode* node, int* count);
  void ReadAsset();

  bool ReadLibraryGeometries();
  bool ReadGeometry();
  void ReadVertices();
  // Appends the primitive element's mesh, when it makes one, to the geometry's node.
  bool ReadPrimitives(const std::string& positionSource, sGeometry* geometry,
                      const std::vector<std::unique_ptr<sSource>>& sources);

  bool ReadLibraryEffects();
  bool ReadEffect(sEffect* effect);
  void ReadNewParam(sNewParam* param);
  bool ReadLibraryMaterials();
  bool ReadMaterial(sMaterial* material);
  bool ReadLibraryImages();
  bool ReadImage(sImage* image);

  bool ReadLibraryNodes();
  bool ReadNode(sNode* node);
  void ReadTransform(sTransform* transform);
  bool ReadScene();

  bool ReadLibraryControllers();
  bool ReadSkin(sController* controller);
  void ReadVertexWeights(sController* controller);

  bool ReadLibraryAnimations();
  bool ReadAnimation(sAnimation* animation);

  void ReadSource(sSource* source);
  void ReadSampler(sSampler* sampler);

  // Building.
  sNode* FindNodeById(const std::string& id) const;
  sNode* FindNodeBySid(const std::string& sid) const;
  static void CollectNodes(SCENE::sNode* node, std::vector<SCENE::sNode*>* list);
  static sMatrix ComposeTransforms(const std::vector<sTransform>& transforms);
  void ResolveInstanceNodes(sNode* node);
  bool BuildSceneTree();
  bool BuildNodeTree(SCENE::sNode* scene, const sNode* node);
  bool BuildNode(SCENE::sNode* scene, const sNode* node);
  void BuildSkin(SCENE::sNode* scene, const sGeometry* geometry, int first, int count);
  void BuildAnimation(const sAnimation* animation);
  void BuildMaterials();
  void BindTextures(int material, const sEffect* effect);
  void BakeStaticTransforms(SCENE::sNode* node);
  // A model without animation is drawn with the skin matrices left here: they take the scene matrix too, so
  // its skinned meshes lie where their baked bone-less neighbours are.
  void TurnStaticSkins(SCENE::sNode* node);
  void ComputeBounds(SCENE::sNode* node);

  std::unique_ptr<cXmlReader> reader;
  std::vector<sInput> inputs;
  std::vector<std::unique_ptr<sImage>> images;
  std::vector<std::unique_ptr<sGeometry>> geometries;
  std::vector<std::unique_ptr<sEffect>> effects;
  std::vector<std::unique_ptr<sMaterial>> documentMaterials;
  std::vector<std::unique_ptr<sNode>> nodes;
  std::vector<int32_t> visualSceneNodes;
  std::vector<std::unique_ptr<sController>> controllers;
  std::vector<std::unique_ptr<sAnimation>> documentAnimations;
  std::vector<SCENE::sAnimation*> builtAnimations;  // owned until handed to the model
  int32_t upAxis = kYUp;
  sMatrix sceneMatrix = g_identityMatrix;

 private:
  bool ReadDocumentFrom(std::FILE* file);
  void DestroyBuiltAnimations();

  // The text of the node after the current one, when that node is text; any other node is left to be read
  // again by the caller's loop.
  bool ReadNextText(std::string* text);
  void ReadColour(sEffect* effect, const std::string& name);
  void ReadEffectFloat(sEffect* effect, const std::string& name);
  void ReadTechnique(sEffect* effect);

  int depth_ = 0;           // nesting of the recursive readers
  int resolvedCopies_ = 0;      // nodes copied by instance_node resolution in this load
  int64_t copiedVertices_ = 0;  // vertices of the mesh copies the instances made
};

}  // namespace COLLADA
