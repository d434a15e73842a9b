/*
 * Raises the error for a failed strict cast, naming the object's own class first and the wanted
 * class second.
 */
#include "ScriptApi/TypedLookups.h"

namespace OrvanEngine
{
namespace detail
{
void RaiseElementCast(const ScriptObject* object, const ScriptClass* to)
{
    // Needs a non-null object, which StrictCast ensures.
    const std::string from = ScriptClassFullName(object->GetScriptClass());
    const std::string target = ScriptClassFullName(to);
    RaiseInvalidCastException("Specified cast is not valid: %s to %s.", from.c_str(), target.c_str());
}
} // namespace detail
} // namespace OrvanEngine
