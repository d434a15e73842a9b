#pragma once
// Text operations on path names; they never touch the file system. The only
// separator is '/'; an extension is what follows the last '.' of the last component.
#include <cstddef>
#include <string_view>

#include "Runtime/Core/Strings/String.h"

template <class T>
class dynamic_array;

// a and b with exactly one '/' at the seam; only the seam is looked at.
core::string JoinPath(std::string_view a, std::string_view b);
// path + "." + extension, or the path alone when the extension is empty.
core::string PathWithExtension(std::string_view path, std::string_view extension);
// Text after the last '.' of the last component; empty when it has none.
core::string PathExtension(std::string_view path);
core::string PathWithoutExtension(std::string_view path);
// The path without its last component and the separators before it; "/" for a
// rooted single component, empty when there is no parent.
core::string ParentPath(std::string_view path);
// The same with the platform's separator set, which here is '/' alone.
core::string ParentPathPlatform(std::string_view path);
core::string LastPathComponent(std::string_view path);
core::string PathAfterFirstSlash(std::string_view path);
// Drops one leading '/' unless the path is "/" or begins with "//".
core::string StripLeadingSlash(std::string_view path);
// Turns every '\\' into '/' in place.
void NormalizeSeparators(char* text);
void NormalizeSeparators(core::string& text);
// Position in text after the prefix (at the start only, or its first
// occurrence), then after any '/' there; text itself when the prefix is absent.
const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStartOnly);
// The non-empty pieces between separators, in order.
dynamic_array<core::string> SplitPath(const char* characters, size_t length, char separator = '/');
