/*
 * Start turns a text resource into a tree, writes it to a file, reads it back and compares the two
 * by their JSON text. Both early exits log an error before the file is touched.
 */
#include "Game/Samples/JsonTreeSample.h"

#include "Game/Utilities/Json/JsonNode.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
void JsonTreeSampleLog(const std::string& text) { OrvanEngine::Debug::Log(OrvanEngine::String::New(JsonTreeSample::kPrefix + text)); }
} // namespace

void JsonTreeSample::Start()
{
    OrvanEngine::Ref<OrvanEngine::TextAsset> asset = OrvanEngine::Resources::Load<OrvanEngine::TextAsset>(resource);
    if (!asset)
    {
        OrvanEngine::Debug::LogError(OrvanEngine::String::New(kPrefix + std::string("no text at ") + resource));
        return;
    }
    using JsonTree::JsonNode;
    const JsonTree::JsonNodePtr tree = JsonNode::Parse(OrvanEngine::ToUTF8(asset->get_text()));
    // Tested before the tree is used, so an unreadable document leaves any file from an earlier
    // run in place.
    if (JsonNode::IsNull(tree))
    {
        OrvanEngine::Debug::LogError(OrvanEngine::String::New(kPrefix + std::string("no document in ") + resource));
        return;
    }
    const std::string path = OrvanEngine::ToUTF8(OrvanEngine::Application::get_persistentDataPath()) + "/" + fileName;
    tree->WriteToFile(path);
    const JsonTree::JsonNodePtr back = JsonNode::ReadFromFile(path);
    JsonTreeSampleLog(std::to_string(tree->Count()) + " members, " + std::to_string(tree->Descendants().size()) + " nodes, written to " + path);
    // The trees are separate objects, so their text is compared, not their pointers. The text
    // logged is that of the tree read back, which shows what a mismatch looks like.
    JsonTreeSampleLog("read back " + std::string(back->ToJson() == tree->ToJson() ? "the same" : "different") + ": " + back->ToJson());
    JsonTreeSampleLog("base64 " + tree->WriteToBase64());
}
} // namespace Game
