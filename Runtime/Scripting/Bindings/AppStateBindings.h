#pragma once
// Registrations of the engine-state bindings that need nothing of the player: the
// time manager's clocks, the preferences store, the device's identity and the
// gizmo calls (which draw nothing in the player), the GUI copy buffer.
void RegisterTimeBindings();          // OrvanEngine.Time
void RegisterPlayerPrefsBindings();   // OrvanEngine.PlayerPrefs
void RegisterDeviceBindings();        // OrvanEngine.iOS.Device
void RegisterGizmoBindings();         // OrvanEngine.Gizmos
void RegisterGUIUtilityBindings();    // OrvanEngine.GUIUtility (the copy buffer)
void RegisterNotificationBindings();  // OrvanEngine.iOS.LocalNotification, RemoteNotification, NotificationServices
