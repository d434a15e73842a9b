#pragma once
// OrvanEngine.BitStream over the engine's state packer, and the view ID's text and comparison.
void RegisterNetworkBindings();
// Remote calls into scripts, a script's state as an observed component, and the calls scripts make on views.
void RegisterNetworkViewBindings();

namespace OrvanEngine
{
class ScriptObject;
}
namespace netkit
{
class BitStream;
}
namespace netviewbinding
{
// One argument of a script's remote call onto the stream (a boxed value, a string or
// an array of a carried element type); false for a value a call cannot carry.
bool EncodeArgument(OrvanEngine::ScriptObject* value, netkit::BitStream& out);
}
