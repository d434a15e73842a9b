#pragma once
// What the player loads beside the managers and the scenes:
//   globalgamemanagers.assets      the global managers' preload data;
//   sharedassets<i>.assets         each scene's preload data;
//   resources.assets               every file under Assets/Resources as a text
//                                  asset (a mesh for a ".mesh" description, see
//                                  MeshAssets.h), reachable by its lower-case path
//                                  without extension through the resource manager;
//   orvan default resources        the built-in resources this build can make.
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

class ResourceFilesWriter
{
public:
    // Adds the resource manager to the global managers (unless described) and
    // writes the resource files; the assets live until Finish, so the global
    // managers' file can reference them.
    bool Write(const std::string& assetsFolder, const std::string& dataFolder, SerializedFileBuilder& globals, size_t sceneCount,
               std::vector<std::string>& files, std::string& error);
    void Finish();

private:
    std::unique_ptr<SerializedFileBuilder> m_Resources;
};
// The built-in resource file stays loose beside an archive.
extern const char* const kBuiltinResourcesFile;
