/*
 * Keeps one shared slot per menu service, null until set; the accessors return references, so
 * callers can read or replace the pointer.
 */
#include "Game/Generic/MenuSeams.h"

namespace Game
{
std::shared_ptr<IMenuDirectory>& MenuServices::Directory()
{
    static std::shared_ptr<IMenuDirectory> d;
    return d;
}
std::shared_ptr<IMenuManager>& MenuServices::Manager()
{
    static std::shared_ptr<IMenuManager> m;
    return m;
}
std::shared_ptr<IMenuNavigation>& MenuServices::Navigation()
{
    static std::shared_ptr<IMenuNavigation> n;
    return n;
}
} // namespace Game
