#pragma once
// The pool a Metal platform drains after each call that may hand out autoreleased objects.
// The stand-in's objects are released by the references that hold them, so its pool is a scope
// with nothing to drain; calls still run through it where the platform's pool would be.
namespace mtl
{
class AutoreleasePool
{
public:
    AutoreleasePool() = default;
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
};
}

// Calls the member function on the object inside a pool of its own; what the call autoreleased
// goes when it returns. The graphics worker runs each recorded command through it.
template <class T, class... Args>
inline void RunInAutoreleasePool(T& object, void (T::*function)(Args...), Args... arguments)
{
    [[maybe_unused]] mtl::AutoreleasePool pool;   // drains what the call autoreleased as it ends
    (object.*function)(arguments...);
}
