#pragma once
// OrvanEngine.BitStream over the engine's state packer, and the view ID's text and comparison.
void RegisterNetworkBindings();
// Remote calls into scripts, a script's state as an observed component, and the calls scripts make on views.
void RegisterNetworkViewBindings();
