#pragma once
// OrvanEngine.BitStream over the engine's state packer, and the view ID's text and comparison.
void RegisterNetworkBindings();
