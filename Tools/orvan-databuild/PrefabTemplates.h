#pragma once
// What a prefab description may say beyond the scenes' form, resolved before its
// objects are made (only for .cpp files, RapidJSON):
//   "template": "Window"          starts from Assets/Templates/Window.prefab.json
//                                 (itself possibly from another template): the
//                                 prefab's own keys replace the template's, its
//                                 components merge into the template's component
//                                 of the same class and script, its children into
//                                 the template's child of the same name; the rest
//                                 is added. Unknown templates and cycles are refused.
//   "~/Panel:RectTransform"       a path from the prefab's own root, whatever the
//                                 root is named ("~" alone is the root).
//   "sprite:MainSheet/panel"      a sprite of a sheet (Sheets/<sheet>.sheet.json),
//                                 which must list it.
//   "exposedTransforms": ["Hips/Spine/Hand"]   on an Animator whose
//                                 "m_HasTransformHierarchy" is false. Such an animator
//                                 poses its avatar's skeleton, so its bone transforms
//                                 (children holding only transforms) are left out; the
//                                 listed ones stay directly under it, named by their last
//                                 names, at their rest pose. Its skinned renderers lose
//                                 their bone lists (they skin by their meshes' bone names).
// Then every field whose kind the game declares is checked: a localisation key
// must be in each language table (en, tr, ar), a content id must have its content
// prefab (Menus/Content<id>), a prefab path must name a prefab below Resources/.
#include <memory>
#include <string>

#include <rapidjson/document.h>

// The folder templates are read from, below the assets folder.
extern const char* const kPrefabTemplateFolder;
// How deep templates may start from templates.
constexpr int kMaxTemplateDepth = 8;

// What the checks read from an assets folder (the sheets' sprite names, the language tables, the
// floor list), kept across the prefabs of one build so each is read once, not once a prefab.
// Only what was read whole is kept; another assets folder starts it afresh.
class PrefabLookups
{
public:
    PrefabLookups();
    ~PrefabLookups();
    struct Kept;
    std::unique_ptr<Kept> kept;
};

// False with "<file>: field <path>: <problem>" in `error`. `defaultName` is the
// root's name when the description gives none (the file's base name). `lookups`, when
// given, serves and keeps what the checks read.
bool PreparePrefabDescription(const std::string& file, const std::string& assetsFolder, const std::string& defaultName, rapidjson::Document& doc,
                              std::string& error, PrefabLookups* lookups = nullptr);

// The same checks of declared fields over a scene description's game objects.
bool CheckSceneFieldKinds(const std::string& file, const std::string& assetsFolder, const rapidjson::Value& scene, std::string& error);
