#pragma once
// The engine side of OrvanEngine.GUILayer: its hit test (dead layer:
// NullReferenceException with an empty message).
void RegisterGUILayerBindings();
