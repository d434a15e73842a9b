#pragma once
// Registrations of the engine-state bindings that need nothing of the player: the
// time manager's clocks, the preferences store and the device's identity.
void RegisterTimeBindings();          // OrvanEngine.Time
void RegisterPlayerPrefsBindings();   // OrvanEngine.PlayerPrefs
void RegisterDeviceBindings();        // OrvanEngine.iOS.Device
