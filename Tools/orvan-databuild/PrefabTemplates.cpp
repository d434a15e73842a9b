/*
 * Prepares a prefab description for the scene writer by rewriting its JSON in place. Templates are
 * merged in first, then root paths and sprite names are resolved, then fields that name other game
 * data are checked against the assets folder, and last the bones below animators without a
 * transform hierarchy are taken out. The order matters, since the later steps work on the merged
 * and resolved description. Sheets, language tables and floor ids read on the way are kept in a
 * cache that callers can share between prefabs; scenes go through the field checks only.
 */
#include "Tools/orvan-databuild/PrefabTemplates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

#include <rapidjson/error/en.h>

#include "Game/Config/LevelTables.h"
#include "Tools/orvan-databuild/JsonFields.h"
#include "Tools/orvan-databuild/SceneViewChecks.h"
#include "Tools/orvan-databuild/SheetAssets.h"

const char* const kPrefabTemplateFolder = "Templates";

// What has been read from one assets folder, so that several prefabs can be prepared without
// reading the same files again. The entries are keyed by names relative to that folder, so they
// are worthless for another one. A flag beside the floor list tells a table without floors from
// one not read yet.
struct PrefabLookups::Kept
{
    std::string assets;
    std::map<std::string, std::vector<std::string>> sheets;
    std::map<std::string, std::unique_ptr<rapidjson::Document>> tables;
    std::vector<std::string> floors;
    bool floorsRead = false;
};

PrefabLookups::PrefabLookups() : kept(std::make_unique<Kept>()) {}
// Defaulted here, where Kept is a complete type, because destroying the unique_ptr needs its full
// definition.
PrefabLookups::~PrefabLookups() = default;

namespace
{
namespace prefabtpl
{
// What the text or number in a declared field must refer to; CheckKind has one case for each.
enum class FieldKind
{
    LocalisationKey,
    ContentId,
    PrefabPath,
    RatingLabel,
    NonNegativeNumber,
    // A floor's id in Config/Floors.tsv, or empty.
    LevelKeyOrNone,
};

// The fields of the game's classes that name something elsewhere in the data.
struct DeclaredField
{
    const char* script;
    const char* field;
    FieldKind kind;
    // Set when the field is a list of records: the member of each record that is checked.
    const char* member = nullptr;
};
// A script may have several rows, one per field. The kind applies to a single value or to every
// element of a list, so TipKeys is covered without a member. A field that is absent from a
// component is accepted, and one that is not listed here gets no check from this table.
const DeclaredField kDeclaredFields[] = {
    {"Game.StubWindow", "TitleKey", FieldKind::LocalisationKey},
    {"Game.StubContent", "TitleKey", FieldKind::LocalisationKey},
    {"Game.StubContent", "Id", FieldKind::ContentId},
    {"Game.LinksMenu", "TitleKey", FieldKind::LocalisationKey},
    {"Game.LinksMenu", "Id", FieldKind::ContentId},
    {"Core.LoadingView", "TipKeys", FieldKind::LocalisationKey},
    {"Game.FloorMapMenu", "TitleKey", FieldKind::LocalisationKey},
    {"Game.SideMenuScreen", "TitleKey", FieldKind::LocalisationKey},
    {"Game.SideMenuButton", "LabelKey", FieldKind::LocalisationKey},
    {"Game.SideMenuButton", "ContentId", FieldKind::ContentId},
    {"Game.LocalizedLabel", "Key", FieldKind::LocalisationKey},
    {"Game.HudDifficultyEntry", "Key", FieldKind::RatingLabel},
    {"Game.CameraViewPointProvider", "depth", FieldKind::NonNegativeNumber},
    {"Game.HudDifficultyEntry", "NameKey", FieldKind::LocalisationKey},
    {"Game.PrefabPlaceholder", "PrefabPath", FieldKind::PrefabPath},
    {"Game.UiSandboxBootstrap", "UiRootPrefab", FieldKind::PrefabPath},
    {"Game.ModelAssembler", "prefab", FieldKind::PrefabPath},
    {"Game.ModelAssembler", "attachments", FieldKind::PrefabPath, "partPrefab"},
    {"Game.Hud.FloorKindPrefabSpawner", "prefab", FieldKind::PrefabPath},
    {"Game.DungeonLevelCell", "LevelKey", FieldKind::LevelKeyOrNone},
};
// A localisation key must exist in each of these tables, so a language added here makes its
// missing texts fail the build of prefabs that use them.
const char* const kLanguageTables[] = {"en", "tr", "ar"};

// The file is read in binary, so its bytes arrive unchanged. False means that it could not be
// opened or read; an empty file is a success with empty bytes and is left for the parser to
// refuse.
bool ReadText(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return bool(in);
}

bool ParseObject(const std::string& bytes, rapidjson::Document& doc, std::string& problem)
{
    // The depth is tested on the raw text before parsing, because the walks over the parsed
    // document call themselves once per level.
    if (!JsonNestingWithin(bytes))
    {
        problem = "nested deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects";
        return false;
    }
    // The iterative mode parses without recursion, so nesting costs heap memory and not call
    // stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
    {
        problem = "not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " + rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject())
    {
        problem = "expected a JSON object";
        return false;
    }
    return true;
}

// An empty path stands for the root object, whose fields are named without a leading dot.
std::string Join(const std::string& path, const std::string& field) { return path.empty() ? field : path + "." + field; }

// Holds the state of one preparation: the file name for error texts, the assets folder and the
// cache. Its methods return false with a complete error text at the first problem, and a caller
// passes that straight on. The description may be half rewritten by then and should not be used.
class Preparer
{
public:
    // The cache is the caller's when one is given and the preparer's own otherwise. It is held by
    // reference, so the caller's lookups must outlive the preparer.
    Preparer(const std::string& file, const std::string& assets, PrefabLookups* lookups = nullptr)
        : m_File(file), m_Assets(assets), m_Kept(lookups ? *lookups->kept : m_Own)
    {
        // A cache filled from another assets folder is dropped as a whole, since a sheet or table
        // of the same name may differ there. A new cache starts with an empty folder name and
        // normally passes through here once.
        if (m_Kept.assets != assets)
        {
            m_Kept = PrefabLookups::Kept();
            m_Kept.assets = assets;
        }
    }

    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const std::string& field, const std::string& problem, std::string& error) const
    {
        error = m_File + ": field " + field + ": " + problem;
        return false;
    }

    // The description with its templates applied, outermost last.
    bool Expand(rapidjson::Document& doc, std::vector<std::string>& chain, std::string& error)
    {
        // A description without a template is already complete, which is also what ends the
        // recursion up a chain of templates.
        auto t = doc.FindMember("template");
        if (t == doc.MemberEnd())
            return true;
        if (!t->value.IsString() || t->value.GetStringLength() == 0)
            return Fail("template", "expected the name of a template", error);
        const std::string name = t->value.GetString();
        // The chain holds the names being expanded right now. If A starts from B and B from A, the
        // second A is found here and reported as A -> B -> A.
        if (std::find(chain.begin(), chain.end(), name) != chain.end())
        {
            std::string cycle;
            for (const std::string& n : chain)
                cycle += n + " -> ";
            return Fail("template", "the templates form a cycle: " + cycle + name, error);
        }
        // Tested before the file is read, so a long chain without a cycle stops as well.
        if (int(chain.size()) >= kMaxTemplateDepth)
            return Fail("template", "templates start from templates deeper than " + std::to_string(kMaxTemplateDepth), error);
        // The name becomes part of a file path, so it may not climb out of the templates folder.
        // Subfolders stay possible.
        if (name.find("..") != std::string::npos || name[0] == '/')
            return Fail("template", "'" + name + "' is not a template name", error);
        const std::string path = m_Assets + "/" + kPrefabTemplateFolder + "/" + name + ".prefab.json";
        std::string bytes, problem;
        if (!ReadText(path, bytes))
            return Fail("template", "no template '" + name + "' (" + std::string(kPrefabTemplateFolder) + "/" + name + ".prefab.json)", error);
        rapidjson::Document base;
        if (!ParseObject(bytes, base, problem))
            return Fail("template", "the template '" + name + "' is " + problem, error);
        chain.push_back(name);
        // The template is expanded before the merge, so that it already contains what it inherits
        // and the description is laid over the finished result. The name is popped afterwards
        // because the chain lists open expansions only.
        if (!Expand(base, chain, error))
            return false;
        chain.pop_back();
        rapidjson::Value over(rapidjson::kObjectType);
        // The copy is made in the template's allocator because the template becomes the result.
        // Values left in the description's own allocator would go away with it.
        over.CopyFrom(doc, base.GetAllocator());
        if (!Merge(base, over, base.GetAllocator(), "", 0, error))
            return false;
        base.RemoveMember("template");
        // The swap exchanges the contents together with their allocators. The local document now
        // owns the old description and frees it on return, so iterators taken from it before must
        // not be used any more.
        doc.Swap(base);
        return true;
    }

    // "~" paths and sprite names made into what the scene writer resolves; every
    // string on the way checked where its field's kind is declared.
    // `path` is one buffer for the whole walk: each level appends its part and cuts it off again.
    bool Resolve(rapidjson::Value& v, rapidjson::Document::AllocatorType& a, const std::string& root, std::string& path, size_t depth,
                 std::string& error)
    {
        if (depth > kMaxJsonNesting)
            return Fail(path, "nested deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects", error);
        if (v.IsString())
        {
            const char* text = v.GetString();
            const size_t length = v.GetStringLength();
            // With the root named Hud, "~" becomes Hud, "~/Bar" becomes Hud/Bar and "~:x" becomes
            // Hud:x. A tilde followed by anything else is ordinary text. An empty string has only
            // its terminator at index 0 and does not match.
            if (text[0] == '~' && (length == 1 || text[1] == '/' || text[1] == ':'))
                v.SetString((root + std::string(text + 1, length - 1)).c_str(), a);
            else if (length >= 7 && std::memcmp(text, "sprite:", 7) == 0)
            {
                // The sheet and sprite are looked up on the spot, so a misspelt name is reported
                // with the path of the field that uses it.
                std::string asset;
                if (!SpriteAsset(std::string(text + 7, length - 7), asset, path, error))
                    return false;
                v.SetString(asset.c_str(), a);
            }
            return true;
        }
        // Remembers the length of the path at this level; elements and members cut the buffer back
        // to it after their turn.
        const size_t at = path.size();
        if (v.IsArray())
        {
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
            {
                path += '[';
                path += std::to_string(i);
                path += ']';
                const bool resolved = Resolve(v[i], a, root, path, depth + 1, error);
                // Cut back before the result is looked at. That is possible because a failure has
                // already copied the path into its error text.
                path.resize(at);
                if (!resolved)
                    return false;
            }
            return true;
        }
        if (!v.IsObject())
            return true;
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
        {
            // The root has an empty path, so its members get no dot in front.
            if (at)
                path += '.';
            path += m->name.GetString();
            const bool resolved = Resolve(m->value, a, root, path, depth + 1, error);
            path.resize(at);
            if (!resolved)
                return false;
        }
        return true;
    }

    // Walks one game object, its components and then its children, without changing them. Only
    // components with a script name are examined; parts of another JSON type are passed over
    // instead of refused. The depth counts game objects, not JSON levels.
    bool CheckKinds(const rapidjson::Value& go, const std::string& path, size_t depth, std::string& error)
    {
        if (depth > kMaxJsonNesting)
            return Fail(path, "nested deeper than " + std::to_string(kMaxJsonNesting) + " game objects", error);
        if (!go.IsObject())
            return true;
        auto list = go.FindMember("components");
        if (list != go.MemberEnd() && list->value.IsArray())
            for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
            {
                const rapidjson::Value& c = list->value[i];
                auto script = c.IsObject() ? c.FindMember("script") : c.MemberEnd();
                if (!c.IsObject() || script == c.MemberEnd() || !script->value.IsString())
                    continue;
                std::string field, problem;
                // The field comes back relative to the component, so the component's own place is
                // put in front of it for the message.
                if (!CheckSceneViewValues(script->value.GetString(), c, field, problem))
                    return Fail(Join(path, "components[" + std::to_string(i) + "]." + field), problem, error);
                // The loop goes on after a match, because one script can have several declared
                // fields.
                for (const DeclaredField& d : kDeclaredFields)
                {
                    // Another script's row yields the end iterator, the same result as an absent
                    // field, so one test skips both.
                    auto f = std::strcmp(d.script, script->value.GetString()) == 0 ? c.FindMember(d.field) : c.MemberEnd();
                    if (f == c.MemberEnd())
                        continue;
                    const std::string where = Join(path, "components[" + std::to_string(i) + "]." + d.field);
                    if (d.member)
                    {
                        if (!CheckMembers(d, f->value, where, error))
                            return false;
                    }
                    else if (f->value.IsArray())
                    {
                        // Elements are checked one by one so that the message carries the index,
                        // as in TipKeys[2]. An empty list passes.
                        for (rapidjson::SizeType k = 0; k < f->value.Size(); ++k)
                            if (!CheckKind(d.kind, f->value[k], where + "[" + std::to_string(k) + "]", error))
                                return false;
                    }
                    else if (!CheckKind(d.kind, f->value, where, error))
                        return false;
                }
            }
        auto children = go.FindMember("children");
        if (children != go.MemberEnd() && children->value.IsArray())
            for (rapidjson::SizeType i = 0; i < children->value.Size(); ++i)
                if (!CheckKinds(children->value[i], Join(path, "children[" + std::to_string(i) + "]"), depth + 1, error))
                    return false;
        return true;
    }

private:
    // Each record's member of a list of records; a record without it is refused as a wrong value.
    bool CheckMembers(const DeclaredField& d, const rapidjson::Value& list, const std::string& where, std::string& error)
    {
        if (!list.IsArray())
            return Fail(where, "expected a list", error);
        for (rapidjson::SizeType k = 0; k < list.Size(); ++k)
        {
            const std::string at = where + "[" + std::to_string(k) + "]";
            if (!list[k].IsObject())
                return Fail(at, "expected an object", error);
            // A null value takes the place of an absent member. It has none of the types the kinds
            // expect, so CheckKind refuses it with its usual message.
            static const rapidjson::Value missing;
            auto m = list[k].FindMember(d.member);
            if (!CheckKind(d.kind, m != list[k].MemberEnd() ? m->value : missing, at + "." + d.member, error))
                return false;
        }
        return true;
    }

    // Null when the value is no object or has no such key, which lets callers compare optional
    // names without testing first.
    static const rapidjson::Value* Named(const rapidjson::Value& v, const char* key)
    {
        auto m = v.IsObject() ? v.FindMember(key) : v.MemberEnd();
        return m == v.MemberEnd() ? nullptr : &m->value;
    }

    // Two absent values are equal, so built-in components without a script match by class alone.
    // One absent value differs from a present one, and values that are not strings match nothing.
    static bool SameString(const rapidjson::Value* a, const rapidjson::Value* b)
    {
        if (!a || !b)
            return a == b;
        return a->IsString() && b->IsString() && std::string(a->GetString()) == b->GetString();
    }

    // `over`'s keys into `base`: components by class and script, children by name.
    bool Merge(rapidjson::Value& base, rapidjson::Value& over, rapidjson::Document::AllocatorType& a, const std::string& path, size_t depth,
               std::string& error)
    {
        if (depth > kMaxJsonNesting)
            return Fail(path, "nested deeper than " + std::to_string(kMaxJsonNesting) + " game objects", error);
        for (auto m = over.MemberBegin(); m != over.MemberEnd(); ++m)
        {
            const std::string key = m->name.GetString();
            // The name of the template belongs to the description being expanded and must not
            // reach the result, or it would ask for another expansion.
            if (key == "template")
                continue;
            auto own = base.FindMember(key.c_str());
            // Only lists that both sides have are matched item by item. If the template has no
            // such list, the description's list is copied whole further down.
            if ((key == "components" || key == "children") && own != base.MemberEnd())
            {
                if (!m->value.IsArray())
                    return Fail(Join(path, key), "expected a list", error);
                if (!own->value.IsArray())
                    return Fail(Join(path, key), "the template's " + key + " are not a list", error);
                // Each item of the template can be matched once. Two components of the same class
                // in the description therefore pair up with the template's first and second, and
                // do not both land on the first.
                std::vector<bool> taken(own->value.Size(), false);
                for (rapidjson::SizeType i = 0; i < m->value.Size(); ++i)
                {
                    rapidjson::Value& item = m->value[i];
                    const std::string where = Join(path, key + "[" + std::to_string(i) + "]");
                    if (!item.IsObject())
                        return Fail(where, "expected an object", error);
                    // The list's size stands for no match. It is read anew for every item, because
                    // unmatched items are appended and make the list longer.
                    rapidjson::SizeType match = own->value.Size();
                    for (rapidjson::SizeType k = 0; k < own->value.Size() && match == own->value.Size(); ++k)
                    {
                        const rapidjson::Value& b = own->value[k];
                        const bool same = key == "children"
                                              ? SameString(Named(b, "m_Name"), Named(item, "m_Name")) && Named(item, "m_Name")
                                              : SameString(Named(b, "class"), Named(item, "class")) && SameString(Named(b, "script"), Named(item, "script"));
                        if (!taken[k] && same)
                            match = k;
                    }
                    if (match == own->value.Size())
                    {
                        // A nameless child cannot be matched against the template, so it is
                        // refused instead of being added by accident.
                        if (key == "children" && !Named(item, "m_Name"))
                            return Fail(Join(where, "m_Name"), "a child added to a template needs a name", error);
                        rapidjson::Value copy(item, a);
                        own->value.PushBack(copy, a);
                        // The flags grow with the list, and the added item counts as taken, so a
                        // later item with the same name or class is added as well and not merged
                        // into it.
                        taken.push_back(true);
                        continue;
                    }
                    taken[match] = true;
                    if (key == "children")
                    {
                        // A matching child is merged with the same rules, down to its own
                        // components and children.
                        if (!Merge(own->value[match], item, a, where, depth + 1, error))
                            return false;
                        continue;
                    }
                    // A component is merged field by field, but a field's value is replaced whole:
                    // a position of three numbers in the description takes the place of the
                    // template's three, and nested objects are not combined.
                    for (auto f = item.MemberBegin(); f != item.MemberEnd(); ++f)
                    {
                        rapidjson::Value copy(f->value, a);
                        auto existing = own->value[match].FindMember(f->name);
                        if (existing != own->value[match].MemberEnd())
                            existing->value = copy;
                        else
                            own->value[match].AddMember(rapidjson::Value(f->name, a), copy, a);
                    }
                }
                continue;
            }
            // Other keys of a game object replace the template's value or are added when the
            // template lacks them.
            rapidjson::Value copy(m->value, a);
            if (own != base.MemberEnd())
                own->value = copy;
            else
                base.AddMember(rapidjson::Value(m->name, a), copy, a);
        }
        return true;
    }

    bool SpriteAsset(const std::string& name, std::string& asset, const std::string& path, std::string& error)
    {
        // The first slash separates the sheet from the sprite: "Icons/Sword" gives Icons and
        // Sword, and further slashes belong to the sprite. Both parts must be non-empty.
        const size_t slash = name.find('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 == name.size())
            return Fail(path, "a sprite reference is sprite:<sheet>/<sprite>, not 'sprite:" + name + "'", error);
        const std::string sheet = name.substr(0, slash), sprite = name.substr(slash + 1);
        if (sheet.find("..") != std::string::npos)
            return Fail(path, "'" + sheet + "' is not a sheet name", error);
        // A sheet's sprite names are read at the first reference and kept. A sheet that fails to
        // load is not kept, so the next reference to it reports the error again.
        auto known = m_Kept.sheets.find(sheet);
        if (known == m_Kept.sheets.end())
        {
            std::string bytes, problem;
            std::vector<std::string> names;
            if (!ReadText(m_Assets + "/Resources/" + kSheetFolder + sheet + kSheetSuffix, bytes))
                return Fail(path, "no sheet '" + sheet + "'", error);
            if (!ReadSheetSpriteNames(bytes, names, problem))
                return Fail(path, "the sheet '" + sheet + "' is broken: " + problem, error);
            known = m_Kept.sheets.emplace(sheet, std::move(names)).first;
        }
        if (std::find(known->second.begin(), known->second.end(), sprite) == known->second.end())
            return Fail(path, "the sheet '" + sheet + "' has no sprite '" + sprite + "'", error);
        // The sprite's asset path is the sheet's file path with the sprite's name added after a
        // slash, as if the sheet were a folder.
        asset = std::string("Assets/Resources/") + kSheetFolder + sheet + kSheetSuffix + "/" + sprite;
        return true;
    }

    // Decides whether one value refers to something that exists. The path is used only for the
    // message, and success leaves the error text alone.
    bool CheckKind(FieldKind kind, const rapidjson::Value& v, const std::string& path, std::string& error)
    {
        switch (kind)
        {
        case FieldKind::LocalisationKey:
        {
            if (!v.IsString())
                return Fail(path, "expected a localisation key", error);
            const std::string key = v.GetString();
            for (const char* language : kLanguageTables)
            {
                // The table call has already written the error when it returns null.
                const rapidjson::Document* table = Table(language, path, error);
                if (!table)
                    return false;
                if (!table->HasMember(key.c_str()))
                    return Fail(path, "no text '" + key + "' in Localization/" + language + ".json", error);
            }
            return true;
        }
        case FieldKind::ContentId:
        {
            if (!v.IsInt())
                return Fail(path, "expected a content id", error);
            // The number is put into the prefab's name: content 12 needs
            // Menus/Content12.prefab.json below Resources.
            const std::string prefab = "Menus/Content" + std::to_string(v.GetInt());
            if (access((m_Assets + "/Resources/" + prefab + ".prefab.json").c_str(), F_OK) != 0)
                return Fail(path, "the content " + std::to_string(v.GetInt()) + " has no prefab " + prefab, error);
            return true;
        }
        case FieldKind::PrefabPath:
        {
            // A path below Resources/ as the game loads it: no way out of the folder, no suffix.
            if (!v.IsString() || v.GetStringLength() == 0)
                return Fail(path, "expected a prefab path", error);
            // Taken with its stored length, so that a zero character inside the text is found by
            // the test below and does not cut the name short.
            const std::string name(v.GetString(), v.GetStringLength());
            if (name[0] == '/' || name.find("..") != std::string::npos || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
                return Fail(path, "'" + name + "' is not a prefab path below Resources/", error);
            // Only the file's existence is tested; the prefab itself is not opened here.
            if (access((m_Assets + "/Resources/" + name + ".prefab.json").c_str(), F_OK) != 0)
                return Fail(path, "no prefab '" + name + "' (Resources/" + name + ".prefab.json)", error);
            return true;
        }
        case FieldKind::RatingLabel:
        {
            using Game::GameplayConstants;
            // The text must equal one of the four labels exactly, including upper and lower case.
            for (const char* label : {GameplayConstants::RatingLabel0, GameplayConstants::RatingLabel1, GameplayConstants::RatingLabel2, GameplayConstants::RatingLabel3})
                if (v.IsString() && v.GetString() == std::string(label))
                    return true;
            return Fail(path, "expected one of the difficulty ratings " + std::string(GameplayConstants::RatingLabel3) + ", " + GameplayConstants::RatingLabel2 + ", " +
                                  GameplayConstants::RatingLabel1 + " or " + GameplayConstants::RatingLabel0,
                        error);
        }
        case FieldKind::NonNegativeNumber:
            // The negated comparison refuses a NaN along with negative numbers, and the last test
            // refuses infinity.
            if (!v.IsNumber() || !(v.GetDouble() >= 0) || !std::isfinite(v.GetDouble()))
                return Fail(path, "expected a number of at least 0", error);
            return true;
        case FieldKind::LevelKeyOrNone:
        {
            if (!v.IsString())
                return Fail(path, "expected a floor's id or an empty text", error);
            const std::string key(v.GetString(), v.GetStringLength());
            if (key.empty())
                return true;
            // The floor table is read when the first non-empty key needs it, so prefabs without
            // floor keys do not need the file.
            if (!m_Kept.floorsRead)
            {
                std::string bytes;
                if (!ReadText(m_Assets + "/Resources/Config/Floors.tsv", bytes))
                    return Fail(path, "no floor table Config/Floors.tsv to look the floor up in", error);
                // Set only after the file was read, so a missing table is reported for each
                // preparation that needs it.
                m_Kept.floorsRead = true;
                std::istringstream lines(bytes);
                // Empty lines and lines starting with # are skipped. The id is the text before the
                // first tab, or the whole line when it has none.
                for (std::string line; std::getline(lines, line);)
                    if (!line.empty() && line[0] != '#')
                        m_Kept.floors.push_back(line.substr(0, line.find('\t')));
            }
            if (std::find(m_Kept.floors.begin(), m_Kept.floors.end(), key) == m_Kept.floors.end())
                return Fail(path, "no floor '" + key + "' in Config/Floors.tsv", error);
            return true;
        }
        }
        return true;
    }

    // Returns the language's table, read at its first use, or null with the error set. The
    // documents are held by pointer in the map, so a returned table stays at its address while
    // others are added.
    const rapidjson::Document* Table(const char* language, const std::string& path, std::string& error)
    {
        auto it = m_Kept.tables.find(language);
        if (it != m_Kept.tables.end())
            return it->second.get();
        auto doc = std::make_unique<rapidjson::Document>();
        std::string bytes, problem;
        const std::string name = std::string("Localization/") + language + ".json";
        if (!ReadText(m_Assets + "/Resources/" + name, bytes))
        {
            Fail(path, "no language table " + name + " to look the key up in", error);
            return nullptr;
        }
        if (!ParseObject(bytes, *doc, problem))
        {
            Fail(path, "the language table " + name + " is " + problem, error);
            return nullptr;
        }
        return m_Kept.tables.emplace(language, std::move(doc)).first->second.get();
    }

    std::string m_File;
    std::string m_Assets;
    // Serves as the cache when the caller passes none, and goes with the preparer.
    PrefabLookups::Kept m_Own;
    PrefabLookups::Kept& m_Kept;
};

// An animator without its transform hierarchy poses its avatar's skeleton, so the bone
// transforms below it (children holding nothing but a transform) are left out of the
// prefab; the paths its "exposedTransforms" lists stay, as transforms directly under it
// named by their last names and placed at their rest pose, carrying what hung below them. The skinned renderers below it
// then skin from the skeleton by their meshes' bone names: their bone lists go.
namespace optimize
{
// A transform as read from JSON: position, rotation as x, y, z, w, and scale. The defaults are the
// identity, which is what absent fields and absent transforms mean to the readers below.
struct Pose
{
    float t[3] = {0, 0, 0};
    float q[4] = {0, 0, 0, 1};
    float s[3] = {1, 1, 1};
};

// The quaternion must have unit length. A quarter turn about Z, (0, 0, 0.707, 0.707), applied to
// (1, 0, 0) gives c1 = (0, 0.707, 0) and c2 = (-0.5, 0, 0), and so (0, 1, 0).
void Rotate(const float q[4], const float v[3], float out[3])
{
    // v + 2w(u x v) + 2u x (u x v), u the quaternion's vector part.
    const float c1[3] = {q[1] * v[2] - q[2] * v[1], q[2] * v[0] - q[0] * v[2], q[0] * v[1] - q[1] * v[0]};
    const float c2[3] = {q[1] * c1[2] - q[2] * c1[1], q[2] * c1[0] - q[0] * c1[2], q[0] * c1[1] - q[1] * c1[0]};
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] + 2 * (q[3] * c1[i] + c2[i]);
}

// Expresses a pose local to the parent in the space the parent itself is placed in. The offset is
// scaled, then rotated, then moved: a parent at (1, 0, 0) with scale 2 puts a child at (0, 3, 0)
// at (1, 6, 0). Scales multiply axis by axis, so a skew from uneven scaling above a rotation is
// not represented.
Pose Compose(const Pose& parent, const Pose& local)
{
    Pose out;
    const float scaled[3] = {local.t[0] * parent.s[0], local.t[1] * parent.s[1], local.t[2] * parent.s[2]};
    Rotate(parent.q, scaled, out.t);
    const float* a = parent.q;
    const float* b = local.q;
    for (int i = 0; i < 3; ++i)
    {
        out.t[i] += parent.t[i];
        out.s[i] = parent.s[i] * local.s[i];
    }
    // The quaternion product parent * local, in this order, so the local rotation is applied
    // first. Swapping the factors would give a different rotation.
    out.q[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    out.q[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    out.q[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    out.q[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    return out;
}

// Gives the first component of the class, or null when there is none or the components are not a
// list. Malformed entries are passed over.
const rapidjson::Value* ComponentOf(const rapidjson::Value& go, const char* className)
{
    auto list = go.IsObject() ? go.FindMember("components") : go.MemberEnd();
    if (list == go.MemberEnd() || !list->value.IsArray())
        return nullptr;
    for (const rapidjson::Value& c : list->value.GetArray())
        if (c.IsObject() && c.HasMember("class") && c["class"].IsString() && std::string(c["class"].GetString()) == className)
            return &c;
    return nullptr;
}

// An absent key is a success that leaves the defaults in place. A list of another length or with
// something that is not a number fails, and may leave the first numbers overwritten.
bool ReadFloats(const rapidjson::Value& c, const char* key, float* out, int n)
{
    auto m = c.FindMember(key);
    if (m == c.MemberEnd())
        return true;
    if (!m->value.IsArray() || m->value.Size() != rapidjson::SizeType(n))
        return false;
    for (int i = 0; i < n; ++i)
    {
        if (!m->value[rapidjson::SizeType(i)].IsNumber())
            return false;
        out[i] = m->value[rapidjson::SizeType(i)].GetFloat();
    }
    return true;
}

// The pose must come in as the identity, because only the fields present are written. A game
// object without a transform component keeps it unchanged.
bool LocalPose(const rapidjson::Value& go, Pose& pose)
{
    const rapidjson::Value* t = ComponentOf(go, "Transform");
    return !t || (ReadFloats(*t, "m_LocalPosition", pose.t, 3) && ReadFloats(*t, "m_LocalRotation", pose.q, 4) && ReadFloats(*t, "m_LocalScale", pose.s, 3));
}

// Goes through the whole subtree, including objects that were moved below an exposed transform,
// since renderers may sit at any level.
void DropBoneLists(rapidjson::Value& go, size_t depth)
{
    if (!go.IsObject() || depth > kMaxJsonNesting)
        return;
    auto list = go.FindMember("components");
    if (list != go.MemberEnd() && list->value.IsArray())
        for (rapidjson::Value& c : list->value.GetArray())
            if (c.IsObject() && c.HasMember("class") && c["class"].IsString() && std::string(c["class"].GetString()) == "SkinnedMeshRenderer")
            {
                c.RemoveMember("m_Bones");
                c.RemoveMember("m_RootBone");
            }
    auto children = go.FindMember("children");
    if (children != go.MemberEnd() && children->value.IsArray())
        for (rapidjson::Value& child : children->value.GetArray())
            DropBoneLists(child, depth + 1);
}

// A bone holds nothing but its transform; what it carries below it may be anything.
bool IsBone(const rapidjson::Value& go)
{
    if (!go.IsObject())
        return false;
    // A game object without a component list is a bone as well, and so is one with an empty list.
    // A single component of another class, or a malformed entry, makes it something to keep.
    auto list = go.FindMember("components");
    if (list == go.MemberEnd())
        return true;
    if (!list->value.IsArray())
        return false;
    for (const rapidjson::Value& c : list->value.GetArray())
        if (!c.IsObject() || !c.HasMember("class") || !c["class"].IsString() || std::string(c["class"].GetString()) != "Transform")
            return false;
    return true;
}

void SetLocalPose(rapidjson::Value& go, const Pose& pose, rapidjson::Document::AllocatorType& a)
{
    auto list = go.FindMember("components");
    rapidjson::Value* transform = nullptr;
    if (list != go.MemberEnd() && list->value.IsArray())
        for (rapidjson::Value& c : list->value.GetArray())
            if (c.IsObject() && c.HasMember("class") && c["class"].IsString() && std::string(c["class"].GetString()) == "Transform")
                transform = &c;
    if (!transform)
        return;
    // The three lists are built first and then replace the old fields. The removal is needed
    // because AddMember does not look for an existing key and would leave the field in the object
    // twice.
    rapidjson::Value t(rapidjson::kArrayType), q(rapidjson::kArrayType), s(rapidjson::kArrayType);
    for (float v : pose.t)
        t.PushBack(v, a);
    for (float v : pose.q)
        q.PushBack(v, a);
    for (float v : pose.s)
        s.PushBack(v, a);
    transform->RemoveMember("m_LocalPosition");
    transform->RemoveMember("m_LocalRotation");
    transform->RemoveMember("m_LocalScale");
    transform->AddMember("m_LocalPosition", t, a);
    transform->AddMember("m_LocalRotation", q, a);
    transform->AddMember("m_LocalScale", s, a);
}

// The bones go, but what they carry (a face on the head) must keep following: it moves
// under the nearest exposed bone above it, placed where the left-out bones between held it.
// Something below bones no exposed transform names would be left nowhere, so it is refused.
bool Lift(const rapidjson::Value& bone, const std::string& above, const std::string& fieldPath, const std::vector<std::string>& exposedPaths, int anchor,
          Pose sinceAnchor, std::vector<std::vector<rapidjson::Value>>& lifted, rapidjson::Document::AllocatorType& a, size_t depth, std::string& field,
          std::string& problem)
{
    if (depth > kMaxJsonNesting)
        return true;
    auto name = bone.FindMember("m_Name");
    const std::string own = name != bone.MemberEnd() && name->value.IsString() ? name->value.GetString() : "";
    // The bone's path from the animator, such as Hips/Spine/Head, in the same form as the exposed
    // paths, so that both can be compared as text.
    const std::string at = above.empty() ? own : above + "/" + own;
    const auto found = std::find(exposedPaths.begin(), exposedPaths.end(), at);
    // An exposed bone becomes the new anchor for what hangs below it, and the offset starts again
    // from the identity. Its own place is not read here, because the walk along the exposed path
    // has already checked and used it.
    if (found != exposedPaths.end())
    {
        anchor = int(found - exposedPaths.begin());
        sinceAnchor = Pose();
    }
    else
    {
        Pose local;
        if (!LocalPose(bone, local))
        {
            field = fieldPath;
            problem = "the bone '" + at + "' has a malformed place";
            return false;
        }
        // Above the first exposed bone there is nothing to measure from, so the offset is built up
        // only once an anchor is known.
        if (anchor >= 0)
            sinceAnchor = Compose(sinceAnchor, local);
    }
    auto kids = bone.FindMember("children");
    if (kids == bone.MemberEnd() || !kids->value.IsArray())
        return true;
    for (rapidjson::SizeType i = 0; i < kids->value.Size(); ++i)
    {
        const rapidjson::Value& child = kids->value[i];
        const std::string childField = Join(fieldPath, "children[" + std::to_string(i) + "]");
        if (IsBone(child))
        {
            // The anchor and the offset are passed by value, so what one branch adds does not
            // reach its siblings.
            if (!Lift(child, at, childField, exposedPaths, anchor, sinceAnchor, lifted, a, depth + 1, field, problem))
                return false;
            continue;
        }
        if (anchor < 0)
        {
            field = childField;
            problem = "it is no bone but sits below the bone '" + at + "', and no exposed transform above it carries it";
            return false;
        }
        Pose local;
        if (!LocalPose(child, local))
        {
            field = childField;
            problem = "a malformed place";
            return false;
        }
        rapidjson::Value copy(child, a);
        // Directly below an exposed bone the child's own place is still right. Further down the
        // left-out bones are folded in: below an exposed Head, a bone at (0, 1, 0) carrying a face
        // at (0, 0, 2) puts the face at (0, 1, 2) under Head.
        if (found == exposedPaths.end())
            SetLocalPose(copy, Compose(sinceAnchor, local), a);
        // The copy includes the child's own subtree unchanged. The lists run parallel to the
        // exposed paths, so the anchor selects the transform that will carry it.
        lifted[size_t(anchor)].push_back(std::move(copy));
    }
    return true;
}

// Searches down to the first animator on a branch and works on the game object that holds it. The
// order inside is fixed: the exposed paths are resolved while the bones still exist, carried
// objects are copied out, the bones are erased, and only then are the exposed transforms added.
// The texts field and problem mean something only after a false result.
bool Optimize(rapidjson::Value& go, rapidjson::Document::AllocatorType& a, const std::string& path, size_t depth, std::string& field, std::string& problem)
{
    if (!go.IsObject() || depth > kMaxJsonNesting)
        return true;
    auto list = go.FindMember("components");
    rapidjson::Value* animator = nullptr;
    std::string animatorField;
    if (list != go.MemberEnd() && list->value.IsArray())
        for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
        {
            rapidjson::Value& c = list->value[i];
            if (c.IsObject() && c.HasMember("class") && c["class"].IsString() && std::string(c["class"].GetString()) == "Animator")
            {
                animator = &c;
                animatorField = Join(path, "components[" + std::to_string(i) + "]");
            }
        }
    auto children = go.FindMember("children");
    const bool hasChildren = children != go.MemberEnd() && children->value.IsArray();
    if (!animator)
    {
        for (rapidjson::SizeType i = 0; hasChildren && i < children->value.Size(); ++i)
            if (!Optimize(children->value[i], a, Join(path, "children[" + std::to_string(i) + "]"), depth + 1, field, problem))
                return false;
        return true;
    }
    auto keeps = animator->FindMember("m_HasTransformHierarchy");
    // Only an explicit false or 0 asks for the optimisation. An absent field leaves the hierarchy
    // as described.
    const bool optimized = keeps != animator->MemberEnd() && ((keeps->value.IsBool() && !keeps->value.GetBool()) || (keeps->value.IsNumber() && keeps->value.GetDouble() == 0));
    auto exposedList = animator->FindMember("exposedTransforms");
    if (exposedList != animator->MemberEnd() && !optimized)
    {
        field = Join(animatorField, "exposedTransforms");
        problem = "only an animator without its transform hierarchy exposes transforms";
        return false;
    }
    if (!optimized)
        return true;
    // The new transforms, their last names and their full paths share one index: the names are
    // used to find clashes, the paths to recognise the bones during the lift.
    rapidjson::Value exposed(rapidjson::kArrayType);
    std::vector<std::string> exposedNames, exposedPaths;
    if (exposedList != animator->MemberEnd())
    {
        if (!exposedList->value.IsArray())
        {
            field = Join(animatorField, "exposedTransforms");
            problem = "expected a list of transform paths";
            return false;
        }
        for (rapidjson::SizeType k = 0; k < exposedList->value.Size(); ++k)
        {
            // Set ahead of the checks, so that each failure for this entry names its index.
            field = Join(animatorField, "exposedTransforms[" + std::to_string(k) + "]");
            const rapidjson::Value& entry = exposedList->value[k];
            if (!entry.IsString() || entry.GetStringLength() == 0)
            {
                problem = "expected a transform path";
                return false;
            }
            const std::string wanted = entry.GetString();
            // Down the path by names, composing the rest pose on the way.
            const rapidjson::Value* at = &go;
            Pose pose;
            size_t start = 0;
            // Hips/Spine/Head takes three rounds, one name each, and ends when start has moved
            // past the end. A path ending in a slash gets one more round with an empty name, which
            // must then match a child too.
            while (at && start <= wanted.size())
            {
                // Without a further slash the search gives npos, which the minimum turns into the
                // end of the path.
                const size_t slash = std::min(wanted.find('/', start), wanted.size());
                const std::string name = wanted.substr(start, slash - start);
                auto kids = at->FindMember("children");
                const rapidjson::Value* next = nullptr;
                if (kids != at->MemberEnd() && kids->value.IsArray())
                    for (const rapidjson::Value& child : kids->value.GetArray())
                        if (child.IsObject() && child.HasMember("m_Name") && child["m_Name"].IsString() && name == child["m_Name"].GetString())
                            next = &child;
                // A path runs through bones only: what hangs below a renderer is no bone.
                if (next && !IsBone(*next))
                    next = nullptr;
                Pose local;
                if (next && !LocalPose(*next, local))
                {
                    problem = "the transform '" + name + "' on the way has a malformed place";
                    return false;
                }
                // After the last round the pose is the bone's place relative to the animator, with
                // the bones between already folded in.
                if (next)
                    pose = Compose(pose, local);
                at = next;
                start = slash + 1;
            }
            if (!at)
            {
                problem = "'" + wanted + "' names no bone transform below the animator";
                return false;
            }
            const std::string own = wanted.substr(wanted.rfind('/') == std::string::npos ? 0 : wanted.rfind('/') + 1);
            // Exposed transforms become siblings known by their last names alone, so ArmL/Hand and
            // ArmR/Hand cannot both be exposed.
            if (std::find(exposedNames.begin(), exposedNames.end(), own) != exposedNames.end())
            {
                problem = "another exposed transform is named '" + own + "'";
                return false;
            }
            exposedNames.push_back(own);
            exposedPaths.push_back(wanted);
            rapidjson::Value transform(rapidjson::kObjectType);
            transform.AddMember("class", "Transform", a);
            rapidjson::Value t(rapidjson::kArrayType), q(rapidjson::kArrayType);
            for (float v : pose.t)
                t.PushBack(v, a);
            for (float v : pose.q)
                q.PushBack(v, a);
            transform.AddMember("m_LocalPosition", t, a);
            transform.AddMember("m_LocalRotation", q, a);
            rapidjson::Value components(rapidjson::kArrayType);
            components.PushBack(transform, a);
            rapidjson::Value child(rapidjson::kObjectType);
            // The name is a local string, so its characters are copied into the document's
            // allocator. The literal keys are only referred to, which is enough for text that
            // lives as long as the program.
            child.AddMember("m_Name", rapidjson::Value(own.c_str(), a), a);
            child.AddMember("components", components, a);
            exposed.PushBack(child, a);
        }
        // The list has served its purpose and does not go on to the scene writer.
        animator->RemoveMember("exposedTransforms");
    }
    std::vector<std::vector<rapidjson::Value>> lifted(exposed.Size());
    if (hasChildren)
    {
        rapidjson::Value& kids = children->value;
        // The lift covers every bone before the first one is erased, so the indices in its
        // messages are those of the description as it was merged.
        for (rapidjson::SizeType i = 0; i < kids.Size(); ++i)
            if (IsBone(kids[i]) && !Lift(kids[i], "", Join(path, "children[" + std::to_string(i) + "]"), exposedPaths, -1, Pose(), lifted, a, 0, field, problem))
                return false;
        // Runs from the end because erasing moves the later children forward; the indices still to
        // be visited stay valid.
        for (rapidjson::SizeType i = kids.Size(); i-- > 0;)
            if (IsBone(kids[i]))
                kids.Erase(kids.Begin() + i);
        // Checked after the bones are gone, so an exposed Hips does not clash with the very bone
        // it replaces. Only children that stay can be in the way.
        for (const rapidjson::Value& kept : kids.GetArray())
            if (kept.IsObject() && kept.HasMember("m_Name") && kept["m_Name"].IsString() &&
                std::find(exposedNames.begin(), exposedNames.end(), std::string(kept["m_Name"].GetString())) != exposedNames.end())
            {
                field = Join(animatorField, "exposedTransforms");
                problem = "an exposed transform takes the name of the child '" + std::string(kept["m_Name"].GetString()) + "'";
                return false;
            }
    }
    if (!exposed.Empty())
    {
        if (!hasChildren)
            go.AddMember("children", rapidjson::Value(rapidjson::kArrayType), a);
        rapidjson::Value& kids = go["children"];
        for (rapidjson::SizeType k = 0; k < exposed.Size(); ++k)
        {
            rapidjson::Value& e = exposed[k];
            if (!lifted[k].empty())
            {
                rapidjson::Value grandchildren(rapidjson::kArrayType);
                // PushBack moves each value out of the vector, so nothing is copied a second time.
                for (rapidjson::Value& v : lifted[k])
                    grandchildren.PushBack(v, a);
                e.AddMember("children", grandchildren, a);
            }
            // Exposed transforms follow the children that stayed, in the order the animator listed
            // them.
            kids.PushBack(e, a);
        }
    }
    // Done last, when the carried objects are back in the tree, so that their renderers lose the
    // lists as well.
    DropBoneLists(go, depth);
    return true;
}
} // namespace optimize
} // namespace prefabtpl
} // namespace

// Runs the whole preparation on one prefab and leaves the result in doc. With lookups given, files
// read for earlier prefabs are used again. On false the document may be partly rewritten, and the
// error names the file and the field.
bool PreparePrefabDescription(const std::string& file, const std::string& assetsFolder, const std::string& defaultName, rapidjson::Document& doc,
                              std::string& error, PrefabLookups* lookups)
{
    prefabtpl::Preparer preparer(file, assetsFolder, lookups);
    std::vector<std::string> chain;
    if (!preparer.Expand(doc, chain, error))
        return false;
    auto name = doc.FindMember("m_Name");
    // The name is taken after the templates are merged, since a template may supply it, and it
    // must be known before the root paths are resolved.
    const std::string root = name != doc.MemberEnd() && name->value.IsString() ? name->value.GetString() : defaultName;
    std::string path;
    if (!preparer.Resolve(doc, doc.GetAllocator(), root, path, 0, error) || !preparer.CheckKinds(doc, "", 0, error))
        return false;
    std::string field, problem;
    // This step reports the field and the problem separately, so the file name is added here.
    if (!prefabtpl::optimize::Optimize(doc, doc.GetAllocator(), "", 0, field, problem))
        return preparer.Fail(field, problem, error);
    return true;
}

// Applies the field checks to a scene without changing it: templates, root paths and sprite names
// are not treated here. The files looked up are cached for this call only. A scene without a list
// of game objects passes.
bool CheckSceneFieldKinds(const std::string& file, const std::string& assetsFolder, const rapidjson::Value& scene, std::string& error)
{
    prefabtpl::Preparer preparer(file, assetsFolder);
    auto list = scene.IsObject() ? scene.FindMember("gameObjects") : scene.MemberEnd();
    if (list == scene.MemberEnd() || !list->value.IsArray())
        return true;
    for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
        if (!preparer.CheckKinds(list->value[i], "gameObjects[" + std::to_string(i) + "]", 0, error))
            return false;
    return true;
}
