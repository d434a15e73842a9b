#pragma once
// The transform of a hierarchy that best matches an avatar's skeleton: the
// animator binds its clips below it, so an avatar made for a model placed under
// a holder object still finds its bones.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/Skeleton.h"

class Transform;

// The running path hash of a name below a path whose running hash is `running`
// (0xFFFFFFFF for the empty path): the name's bytes, after "/" unless the path is empty.
uint32_t AppendPathHash(uint32_t running, const char* name);

// Pre-order over `start` and its descendants; the first transform with the most
// matching skeleton nodes (by path below it, or by child names against `nameIDs`),
// null when none matches any.
Transform* FindAvatarRoot(const rozezaz::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount, Transform& start,
                          bool matchByPath);
