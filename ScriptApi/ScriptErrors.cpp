#include "ScriptApi/ScriptErrors.h"

#include <stdexcept>

namespace OrvanEngine
{
void RaiseFormatError(const char* message) { throw std::invalid_argument(message); }

void value_detail::RaiseIndexOutOfRange(const char* message) { throw std::out_of_range(message); }
}
