/*
 * Supplies the delegates' log text: it cuts handler names out of compiler signatures and warns
 * when a dead target is skipped.
 */
#include "Game/Base/Delegate.h"

namespace Game::delegate_detail
{
std::string NameFromSignature(std::string_view s)
{
    // "... [with auto M = &Ns::Class::Method]" (or "= Ns::Function").
    size_t at = s.find("M = ");
    if (at == std::string_view::npos)
        return std::string(s);
    s.remove_prefix(at + 4);
    // With neither character found, npos makes substr keep the rest.
    const size_t end = s.find_first_of(";]");
    s = s.substr(0, end);
    if (!s.empty() && s[0] == '&')
        s.remove_prefix(1);
    return std::string(s);
}

void ReportDeadTarget(const std::string& name)
{
    LogWarning("A handler whose object was destroyed was skipped: " + name);
}
} // namespace Game::delegate_detail
