#pragma once
// Registers the internal calls of the GUI script classes (start-up, once).
void RegisterIMGUIBindings();
