#pragma once
// The engine side of the Android bridge. This platform has no Java side: every
// call answers zero, null or false and changes nothing.
void RegisterAndroidJNIBindings();
