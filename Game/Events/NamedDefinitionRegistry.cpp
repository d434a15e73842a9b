/*
 * Reads the whole folder once in the constructor, so TryGet is only a lookup in memory.
 */
#include "Game/Events/NamedDefinitionRegistry.h"

#include "Game/Base/Errors.h"
#include "Game/Generic/JsonHelper.h"
#include "ScriptApi/Resources.h"

namespace Game
{
NamedDefinitionRegistry::NamedDefinitionRegistry()
{
    using namespace OrvanEngine;
    ObjectArray<OrvanEngine::Object> loaded = Resources::LoadAll(kFolder);
    for (const Ref<OrvanEngine::Object>& object : *loaded)
    {
        Ref<TextAsset> asset = SoftCast<TextAsset>(object);
        // Assets of other types in the folder are skipped.
        if (!asset)
            continue;
        Ref<String> text = asset->get_text();
        auto record = std::make_shared<NamedDefinition>(JsonHelper::Deserialize<NamedDefinition>(text ? NullableText(ToUTF8(text)) : NullableText()));
        // Describe does not map Name, so it is filled here, before it serves as the key.
        record->Name = ToUTF8(asset->get_name());
        Definitions.Add(record->Name, record);
    }
}

std::shared_ptr<NamedDefinition> NamedDefinitionRegistry::TryGet(const NullableText& name) const
{
    if (!name)
        ThrowArgumentNull("key");
    return Definitions.ContainsKey(*name) ? Definitions.Get(*name) : nullptr;
}
} // namespace Game
