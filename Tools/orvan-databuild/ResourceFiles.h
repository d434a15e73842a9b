#pragma once
// What the player loads beside the managers and the scenes:
//   globalgamemanagers.assets      the global managers' preload data;
//   sharedassets<i>.assets         each scene's preload data;
//   resources.assets               every file under Assets/Resources as a text
//                                  asset (a mesh for a ".mesh" description, see
//                                  MeshAssets.h; a texture for a ".png" and a
//                                  material for a ".material", see TextureAssets.h;
//                                  a sprite for a ".sprite", see SpriteAssets.h;
//                                  a font for a ".ttf", see FontAssets.h; a
//                                  script data asset for a "<Name>.asset.json";
//                                  a prefab for a "<Name>.prefab.json", see
//                                  SceneWriter.h and PrefabTemplates.h; a sheet
//                                  or a system font, see SheetAssets.h; a ".json" that does not parse
//                                  is refused),
//                                  reachable by its lower-case path without
//                                  extension through the resource manager;
//   orvan default resources        the built-in resources this build can make.
#include "Tools/orvan-databuild/AudioAssets.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseObject.h"

#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"

struct SceneWriterContext;

class ResourceFilesWriter
{
public:
    // Makes the assets of Assets/Resources and adds them to the resource manager
    // (added to the global managers unless described). They live until Finish,
    // so scenes and the global managers' file can reference them. Prefabs name
    // tags and script classes through `context` (its assets are these).
    bool Build(const std::string& assetsFolder, SerializedFileBuilder& globals, const SceneWriterContext& context, std::string& error);
    // Without tags or script classes for prefabs.
    bool Build(const std::string& assetsFolder, SerializedFileBuilder& globals, std::string& error);
    // The assets made, by their path ("Assets/Resources/Meshes/Cube.mesh").
    bool FindAsset(const std::string& assetPath, InstanceID& id) const;
    // An engine shader by the name its text declares ("Hidden/ImageEffects/Grayscale").
    bool FindBuiltinShader(const std::string& declaredName, InstanceID& id) const;
    // Writes the preload files (one per scene, listing what it reads first), the resource
    // file and the built-in resources. `sceneless` gets the names of the files no scene
    // list changes (the sound bank among them): another bundle of the same build shares them.
    bool Write(const std::string& assetsFolder, const std::string& dataFolder, SerializedFileBuilder& globals,
               const std::vector<std::vector<InstanceID>>& scenePreloads, std::vector<std::string>& files, std::string& error,
               std::vector<std::string>* sceneless = nullptr);
    // The preload files alone, for another scene list of the same build.
    bool WritePreloads(const std::string& assetsFolder, const std::string& dataFolder, SerializedFileBuilder& globals,
                       const std::vector<std::vector<InstanceID>>& scenePreloads, std::vector<std::string>& files, std::string& error);
    void Finish();

private:
    bool WriteSceneless(const std::string& assetsFolder, const std::string& dataFolder, std::vector<std::string>& files, std::string& error,
                        std::vector<std::string>* sceneless);
    // A sheet drawn here or a font found on the system (SheetAssets.h).
    Object* BuildDrawnAsset(const std::string& relativePath, const std::string& bytes, int64_t& local, SerializedFileBuilder& globals,
                            std::string& reason);

    std::unique_ptr<SerializedFileBuilder> m_Resources;
    std::map<std::string, InstanceID> m_Assets;
    SoundBankBuilder m_Bank;
    bool m_Built = false;
    mutable std::vector<BuiltinShaderIdentity> m_BuiltinShaders;
};
// The built-in resource file stays loose beside an archive.
extern const char* const kBuiltinResourcesFile;
