#pragma once
// The internal calls of the advertisement views (registered by the player's
// scripting start through the shell's entry).
void RegisterAdBindings();
