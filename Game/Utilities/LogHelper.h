#pragma once
// The game's log wrappers and assertions. LogHelper formats into the engine's
// log and dumps whole lists and dictionaries as one message each. A failed
// Assert check never throws: it logs one error that names the kind of check,
// the caller's message and the script stack trace, and the caller carries on.
// Assertions are always active. Main thread only.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Game/Base/Text.h"
#include "Game/Base/TypeName.h"
#include "ScriptApi/EngineString.h"

namespace Game
{
struct LogHelper
{
    // Composite formats ({0}, {1}, ...) at plain, warning and error level.
    static void LogFormat(std::string_view format, std::initializer_list<OrvanEngine::FormatArg> args);
    static void LogWarningFormat(std::string_view format, std::initializer_list<OrvanEngine::FormatArg> args);
    static void LogErrorFormat(std::string_view format, std::initializer_list<OrvanEngine::FormatArg> args);

    // After every item, the last included.
    static constexpr const char* kListSeparator = ", ";
    // Between a key and its value, and after every entry.
    static constexpr const char* kEntrySeparator = " : ";
    static constexpr const char* kLineEnd = "\n";

    template <class List>
    static void LogList(const List& list)
    {
        std::string text;
        for (const auto& item : list)
        {
            text += TextForm(item);
            text += kListSeparator;
        }
        LogPlain(text);
    }
    template <class Dictionary>
    static void LogDictionary(const Dictionary& dictionary)
    {
        std::string text;
        for (const auto& [key, value] : dictionary)
        {
            text += TextForm(key);
            text += kEntrySeparator;
            text += TextForm(value);
            text += kLineEnd;
        }
        LogPlain(text);
    }
    static void LogPlain(std::string_view text);
};

namespace assert_detail
{
template <class T>
concept Nullable = std::is_pointer_v<T> || std::is_null_pointer_v<T> || OrvanEngine::IsRef<T>::value || requires(const T& v) {
    v.has_value();
    *v;
} || requires(const T& v) {
    v.get();
    v.use_count();
};
// The plain reference test: a destroyed engine object still counts as present.
template <class T>
bool IsMissing(const T& v)
{
    if constexpr (std::is_null_pointer_v<T>)
        return true;
    else if constexpr (std::is_pointer_v<T>)
        return v == nullptr;
    else if constexpr (OrvanEngine::IsRef<T>::value)
        return v.IsNullReference();
    else if constexpr (requires { v.has_value(); })
        return !v.has_value();
    else
        return v.get() == nullptr;
}
template <class T>
std::string Text(const T& v)
{
    if constexpr (Nullable<T>)
    {
        if (IsMissing(v))
            return std::string();
        if constexpr (std::is_pointer_v<T> || OrvanEngine::IsRef<T>::value || requires { v.use_count(); })
            return TextForm(v);
        else
            return TextForm(*v);
    }
    else
        return TextForm(v);
}
// The runtime's general equality: the same reference (two missing values too);
// one missing: different; else the first's own equality decides.
template <class A, class B>
bool Equal(const A& a, const B& b)
{
    if constexpr (Nullable<A> && Nullable<B>)
    {
        const bool ma = IsMissing(a), mb = IsMissing(b);
        if (ma || mb)
            return ma && mb;
        if constexpr (std::is_pointer_v<A> || OrvanEngine::IsRef<A>::value || requires { a.use_count(); })
        {
            if (static_cast<const void*>(&*a) == static_cast<const void*>(&*b))
                return true;
            if constexpr (requires { a->Equals(&*b); })
                return a->Equals(&*b);
            else if constexpr (requires { *a == *b; })
                return *a == *b;
            else
                return false;
        }
        else
            return *a == *b;
    }
    else if constexpr (Nullable<A> || Nullable<B>)
    {
        if constexpr (Nullable<A>)
            return !IsMissing(a) && *a == b;
        else
            return !IsMissing(b) && a == *b;
    }
    else
        return a == b;
}
} // namespace assert_detail

struct Assert
{
    static constexpr const char* kTrueText = "Expected the condition to be true.";
    static constexpr const char* kFalseText = "Expected the condition to be false.";
    static constexpr const char* kNullText = "Expected no object.";
    static constexpr const char* kNotNullText = "Expected an object.";
    static constexpr const char* kFailText = "Reached a point that must not be reached.";
    static constexpr const char* kEqualFormat = "Expected {0}, was {1}.";
    static constexpr const char* kNotEqualFormat = "Expected a value other than {0}, was {1}.";
    static constexpr const char* kAtLeastFormat = "Expected at least {0}, was {1}.";
    static constexpr const char* kAtMostFormat = "Expected at most {0}, was {1}.";
    static constexpr const char* kInRangeFormat = "Expected {0} to {1}, was {2}.";
    // {0} the kind text, {1} the caller's message, {2} the stack trace.
    static constexpr const char* kReportFormat = "Assertion failed: {0} {1}\n{2}";

    static void IsTrue(bool condition, const NullableText& message = {})
    {
        if (!condition)
            Report(kTrueText, message);
    }
    static void IsFalse(bool condition, const NullableText& message = {})
    {
        if (condition)
            Report(kFalseText, message);
    }
    template <class T>
    static void IsNull(const T& object, const NullableText& message = {})
    {
        if (!assert_detail::IsMissing(object))
            Report(kNullText, message);
    }
    template <class T>
    static void IsNotNull(const T& object, const NullableText& message = {})
    {
        if (assert_detail::IsMissing(object))
            Report(kNotNullText, message);
    }
    template <class A, class B>
    static void AreEqual(const A& first, const B& second, const NullableText& message = {})
    {
        if (!assert_detail::Equal(first, second))
            Report(Kind(kEqualFormat, assert_detail::Text(second), assert_detail::Text(first)), message);
    }
    template <class A, class B>
    static void AreNotEqual(const A& first, const B& second, const NullableText& message = {})
    {
        if (assert_detail::Equal(first, second))
            Report(Kind(kNotEqualFormat, assert_detail::Text(second), assert_detail::Text(first)), message);
    }
    template <class T>
    static void IsAtLeast(const T& value, const T& bound, const NullableText& message = {})
    {
        if (value < bound)
            Report(Kind(kAtLeastFormat, TextForm(bound), TextForm(value)), message);
    }
    template <class T>
    static void IsAtMost(const T& value, const T& bound, const NullableText& message = {})
    {
        if (bound < value)
            Report(Kind(kAtMostFormat, TextForm(bound), TextForm(value)), message);
    }
    template <class T>
    static void IsInRange(const T& value, const T& minimum, const T& maximum, const NullableText& message = {})
    {
        if (value < minimum || maximum < value)
            Report(Kind(kInRangeFormat, TextForm(minimum), TextForm(maximum), TextForm(value)), message);
    }
    static void Fail(const NullableText& message = {}) { Report(kFailText, message); }
    // Logs the report at error level with the current script stack trace.
    static void Report(std::string_view kind, const NullableText& message = {});

private:
    static std::string Kind(std::string_view format, const std::string& a, const std::string& b);
    static std::string Kind(std::string_view format, const std::string& a, const std::string& b, const std::string& c);
};
} // namespace Game
