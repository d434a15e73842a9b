#pragma once
// Internal calls: native functions that script code reaches by name.
//
// The engine registers each binding under "Ns.Class::Method" (no parameter list)
// while the runtime starts. A script-side call site owns one InternalCall<Sig>
// slot carrying the full signature "Ns.Class::Method(Type,Type&)"; its first call
// resolves by the whole signature, then by the text before the first "(", and
// keeps the function until a registration replaces one (tests bind stand-ins and
// then the real functions) or takes one out, when every site resolves again at its
// next call. A missing name, or a function registered with another C++ type than the
// call site expects, raises MissingMethodException whose message is the signature;
// nothing is kept (a site that held a function lets go of it), so the next call tries
// again.
//
//   static InternalCall<bool(const Behaviour*)> ic{"OrvanEngine.Behaviour::get_enabled()"};
//   return ic(this);
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>

namespace OrvanEngine
{
using InternalCallFunction = void (*)();
// One address per function type: what a registration and a call site compare.
using InternalCallTypeTag = const void*;

template <class F>
struct InternalCallTypeTagOf
{
    static constexpr char value = 0;
};
template <class F>
constexpr InternalCallTypeTag GetInternalCallTypeTag() { return &InternalCallTypeTagOf<F>::value; }

// A compiler-given name of a function type, for the mismatch report.
template <class F>
const char* InternalCallTypeName() { return __PRETTY_FUNCTION__; }

struct InternalCallEntry
{
    InternalCallFunction function = nullptr;
    InternalCallTypeTag type = nullptr;
    const char* typeName = "";
};

// Enters or replaces the function of that name.
// Counts the registrations that may change what a call site resolves to.
extern std::atomic<uint32_t> g_InternalCallGeneration;
void RegisterInternalCallRaw(std::string_view name, InternalCallFunction fn, InternalCallTypeTag type, const char* typeName);
template <class R, class... A>
void RegisterInternalCall(std::string_view name, R (*fn)(A...))
{
    RegisterInternalCallRaw(name, reinterpret_cast<InternalCallFunction>(fn), GetInternalCallTypeTag<R(A...)>(), InternalCallTypeName<R(A...)>());
}

// Takes that exact name out of the registry; false when it was not there.
bool UnregisterInternalCall(std::string_view name);

// The registry look-up: whole name, then the name cut before its first "(".
// Null when neither is registered. An entry is never changed once published and
// never freed: a registration puts a new one in place, so what this returns stays
// readable however the registry changes after it.
const InternalCallEntry* ResolveInternalCall(std::string_view name);
// Resolution for a call site: the function, or MissingMethodException(signature)
// when it is absent or registered with another type (which is also reported).
InternalCallFunction ResolveInternalCallOrRaise(std::string_view signature, InternalCallTypeTag expected, const char* expectedName);

// Registry facts for tests and start-up checks.
size_t GetInternalCallCount();
uint64_t GetInternalCallLookupCount();
template <class Visit>
void ForEachInternalCallName(Visit&& visit);
void ForEachInternalCallNameRaw(void (*visit)(std::string_view name, void* user), void* user);
template <class Visit>
void ForEachInternalCallName(Visit&& visit)
{
    ForEachInternalCallNameRaw([](std::string_view n, void* u) { (*static_cast<Visit*>(u))(n); }, &visit);
}

// Who hears of a call site whose type differs from the registration
// (the engine installs its log); default: nothing beyond the raise.
using InternalCallMismatchReporter = void (*)(std::string_view signature, const char* registeredType, const char* expectedType);
void SetInternalCallMismatchReporter(InternalCallMismatchReporter reporter);

template <class Sig>
class InternalCall;

template <class R, class... A>
class InternalCall<R(A...)>
{
public:
    using Function = R (*)(A...);
    constexpr explicit InternalCall(const char* signature) noexcept : m_Signature(signature) {}
    InternalCall(const InternalCall&) = delete;
    InternalCall& operator=(const InternalCall&) = delete;

    R operator()(A... args)
    {
        // The generation first: a slot stored with it (or after it) is at least that fresh.
        const uint32_t kept = m_Generation.load(std::memory_order_acquire);
        Function f = m_Slot.load(std::memory_order_relaxed);
        if (!f || kept != g_InternalCallGeneration.load(std::memory_order_acquire)) [[unlikely]]
            f = Resolve();
        return f(std::forward<A>(args)...);
    }
    const char* Signature() const noexcept { return m_Signature; }
    // Holds a function that no registration since has replaced or taken out.
    bool IsResolved() const noexcept
    {
        const uint32_t kept = m_Generation.load(std::memory_order_acquire);
        return m_Slot.load(std::memory_order_relaxed) != nullptr && kept == g_InternalCallGeneration.load(std::memory_order_acquire);
    }

private:
    Function Resolve()
    {
        // One resolution at a time: two racing ones could otherwise leave the older look-up's
        // function beside the newer one's generation, a stale slot no later call would notice.
        // The generation is read before the look-up, so a registration during it makes the
        // next call look again.
        std::lock_guard<std::mutex> guard(m_Resolving);
        const uint32_t generation = g_InternalCallGeneration.load(std::memory_order_acquire);
        Function f = nullptr;
        try
        {
            f = reinterpret_cast<Function>(ResolveInternalCallOrRaise(m_Signature, GetInternalCallTypeTag<R(A...)>(), InternalCallTypeName<R(A...)>()));
        }
        catch (...)
        {
            // What the site held was replaced or taken out: it is not called again.
            m_Slot.store(nullptr, std::memory_order_relaxed);
            throw;
        }
        m_Slot.store(f, std::memory_order_relaxed);
        m_Generation.store(generation, std::memory_order_release);
        return f;
    }

    std::atomic<Function> m_Slot{nullptr};
    std::atomic<uint32_t> m_Generation{0};
    std::mutex m_Resolving;
    const char* m_Signature;
};
} // namespace OrvanEngine
