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
} // namespace Game
