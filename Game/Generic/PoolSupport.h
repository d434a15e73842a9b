#pragma once
// What ObjectPool and KeyedObjectPool share: the growth policy, the optional
// hook of pooled items, identity of item handles and the message texts.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "Game/Base/Enum.h"
#include "Game/Base/TypeName.h"

namespace Game
{
// The size of a batch after the first: twice the items created so far, one, or
// (any other value) none.
#define GAME_POOL_GROWTH(X) X(AddTwiceCount, 0) X(AddOne, 1)
GAME_ENUM(PoolGrowth, "Game.PoolGrowth", false, GAME_POOL_GROWTH)

// Pooled items may implement this; release calls it after the factory's recycle.
class IPooledItem
{
public:
    virtual ~IPooledItem() = default;
    virtual void OnRecycled() = 0;
};

namespace pool_detail
{
// Items are handles (Ref, shared_ptr or pointer) compared by identity; a
// destroyed engine object is still an item, only a missing handle is null.
template <class T>
struct Handle
{
    static const void* Id(const T& item)
    {
        if constexpr (std::is_pointer_v<T>)
            return static_cast<const void*>(item);
        else if constexpr (OrvanEngine::IsRef<T>::value)
            return static_cast<const void*>(item.Get());
        else
            return static_cast<const void*>(item.get());
    }
    // An engine object destroyed while it waited in the pool (with what it was parented under).
    static bool IsGone(const T& item)
    {
        if constexpr (OrvanEngine::IsRef<T>::value)
            return !item;
        else
            return false;
    }
    static void OnRecycled(const T& item)
    {
        using P = std::remove_cvref_t<decltype(*item)>;
        if constexpr (std::is_polymorphic_v<P>)
            if (auto* hook = dynamic_cast<IPooledItem*>(const_cast<P*>(&*item)))
                hook->OnRecycled();
    }
};
std::string MissingFactoryText(const std::string& pool);
std::string FactoryMadeNothingText(const std::string& factory, const std::string& pool);
std::string MissingItemText(const std::string& pool);
} // namespace pool_detail
} // namespace Game
