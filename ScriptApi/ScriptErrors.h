#pragma once
// The script errors the value types and the formatting helper raise.
namespace OrvanEngine
{
[[noreturn]] void RaiseFormatError(const char* message);
namespace value_detail
{
[[noreturn]] void RaiseIndexOutOfRange(const char* message);
}
}
