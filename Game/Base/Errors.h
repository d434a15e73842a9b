#pragma once
// The runtime errors of game code and the checked helpers that raise them.
//
// Each error is a script exception (Platform/ScriptRuntime/ScriptException.h): it
// carries the script frames at the raise, ends the current engine message, event
// raise or coroutine step, and the engine logs it with its stack trace. Effects
// already made stay. Game code catches them by C++ type:
//
//     try { value = Game::At(table, key); }
//     catch (const OrvanEngine::KeyNotFoundException&) { ... }
//
// Never rely on undefined behaviour where the game's rules name an error: use
// Deref, At, ElementAt, CastTo and the checked arithmetic below.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptApi/System.h"

namespace Game
{
[[noreturn]] void ThrowNullReference(std::string_view message = {});
[[noreturn]] void ThrowKeyNotFound(std::string_view message);
[[noreturn]] void ThrowInvalidCast(std::string_view message);
[[noreturn]] void ThrowArgument(std::string_view message);
[[noreturn]] void ThrowArgumentNull(std::string_view parameter);
[[noreturn]] void ThrowArgumentOutOfRange(std::string_view message);
[[noreturn]] void ThrowFormat(std::string_view message);
[[noreturn]] void ThrowIndexOutOfRange(std::string_view message = "Index was outside the bounds of the array.");
[[noreturn]] void ThrowInvalidOperation(std::string_view message);
[[noreturn]] void ThrowNotSupported(std::string_view message = {});
[[noreturn]] void ThrowOverflow(std::string_view message = "Arithmetic operation resulted in an overflow.");

// The message of a script exception (its what() for any other exception).
std::string ErrorMessage(const std::exception& e);

// ---- Checked access --------------------------------------------------------
// A pointer, Ref or other nullable handle, or the null-reference error. The
// script rule applies to Refs: a wrapper whose engine object is gone is null.
template <class P>
decltype(auto) Deref(P&& p)
{
    if (!p)
        ThrowNullReference();
    return *p;
}

// map.at(key) with the missing-key error (any map with find/end).
template <class M, class K>
auto& At(M& map, const K& key)
{
    auto it = map.find(key);
    if (it == map.end())
        ThrowKeyNotFound("The given key was not present in the dictionary.");
    return it->second;
}

// A list position: the out-of-range error of a list indexer.
template <class V>
auto& At(V& list, int32_t index)
    requires requires { list.size(); list[0]; }
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        ThrowArgumentOutOfRange("Index was out of range. Must be non-negative and less than the size of the collection.");
    return list[static_cast<size_t>(index)];
}

// An array position: the index-out-of-range error of an array.
template <class V>
auto& ElementAt(V& array, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= array.size())
        ThrowIndexOutOfRange();
    return array[static_cast<size_t>(index)];
}

// Strict cast of a script object: null stays null, an object of another class
// raises the invalid-cast error. SoftCast gives null instead.
[[noreturn]] void ThrowCastFailed(const OrvanEngine::ScriptObject* object, std::string_view target);
template <class T, class U>
OrvanEngine::Ref<T> CastTo(const OrvanEngine::Ref<U>& object, std::string_view targetName = "the requested type")
{
    if (object.IsNullReference())
        return nullptr;
    if (T* t = dynamic_cast<T*>(object.Get()))
        return OrvanEngine::Ref<T>(t);
    ThrowCastFailed(object.Get(), targetName);
}
template <class T, class U>
OrvanEngine::Ref<T> SoftCast(const OrvanEngine::Ref<U>& object)
{
    return OrvanEngine::Ref<T>(dynamic_cast<T*>(object.Get()));
}

// ---- Checked arithmetic (the overflow error instead of wrapping) ------------
int32_t CheckedAdd(int32_t a, int32_t b);
int32_t CheckedSub(int32_t a, int32_t b);
int32_t CheckedMul(int32_t a, int32_t b);
int32_t CheckedToInt32(int64_t value);
int32_t CheckedToInt32(double value); // truncates; NaN and out of range overflow

// ---- Number parsing (invariant culture: '-' sign, '.' decimal point) --------
// An optional sign and decimal digits, white space around allowed. Not a number:
// the format error; beyond 32 bits: the overflow error.
int32_t ParseInt32(std::string_view text);
int64_t ParseInt64(std::string_view text);
double ParseDouble(std::string_view text);
// The same without errors.
bool TryParseInt32(std::string_view text, int32_t& out);
bool TryParseInt64(std::string_view text, int64_t& out);
bool TryParseDouble(std::string_view text, double& out);
} // namespace Game
