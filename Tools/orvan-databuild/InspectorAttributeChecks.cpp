/*
 * Walks the script fields of an object's class and of its parent classes, and judges a field's
 * described value by the attribute registered on it. An object that is not a script behaviour
 * yields no class, so the walk ends at once and the check passes. The first refusal stops the walk
 * and hands back the field's name with the attribute's own wording.
 */
#include "Tools/orvan-databuild/InspectorAttributeChecks.h"

#include "Game/Generic/InspectorAttributes.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{
const OrvanEngine::ScriptClass* ScriptClassOfObject(Object* object)
{
    // The cast below holds only for a MonoBehaviour, so null or an object of another class gives
    // no script class.
    if (!object || object->GetClassID() != ClassID(MonoBehaviour))
        return nullptr;
    return static_cast<const OrvanEngine::ScriptClass*>(static_cast<MonoBehaviour*>(object)->GetScriptClass());
}
} // namespace

bool CheckInspectorAttributeFields(Object& object, const rapidjson::Value& fields, const ReferenceResolver& resolve, std::string& field,
                                   std::string& problem)
{
    if (!fields.IsObject())
        return true;
    for (const OrvanEngine::ScriptClass* k = ScriptClassOfObject(&object); k; k = k->parent)
        for (const OrvanEngine::ScriptField& f : k->fields)
        {
            const auto it = fields.FindMember(f.name.c_str());
            if (it == fields.MemberEnd())
                continue;
            const rapidjson::Value& v = it->value;
            if (const OrvanEngine::Ref<Game::ListInspectorAttribute> list = Game::ListInspectorAttribute::Of(f))
            {
                // A value of another kind is the field's own reader's to refuse.
                if (v.IsInt64())
                    problem = list->Refusal(v.GetInt64());
                else if (v.IsString())
                    problem = list->Refusal(std::string(v.GetString(), v.GetStringLength()));
            }
            if (const OrvanEngine::Ref<Game::TripleInspectorAttribute> triple = Game::TripleInspectorAttribute::Of(f))
            {
                InstanceID id = 0;
                // A reference that does not resolve passes here: ApplyJsonFields refuses it with a
                // message of its own.
                if (v.IsString() && v.GetStringLength() > 0 && resolve && resolve(v.GetString(), id))
                    problem = triple->Refusal(ScriptClassOfObject(FindObjectByInstanceID(id)));
            }
            // `problem` must come in empty: text left in it by the caller would count as a
            // refusal.
            if (!problem.empty())
            {
                field = f.name;
                return false;
            }
        }
    return true;
}
