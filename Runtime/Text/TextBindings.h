#pragma once
// The engine side of OrvanEngine.Font, OrvanEngine.TextGenerator and OrvanEngine.TextMesh.
void RegisterTextBindings();
