#pragma once
// The conversions reading by stored type tree may apply: "float" <-> "double",
// "int" -> "float", and between the integer types and "bool" (never from
// "SInt64"). Registered by the persistent manager for its lifetime.
void RegisterReadConversions();
void UnregisterReadConversions();
