#pragma once
// Keeps markup spans whole while a text is wrapped: Protect puts each span's
// inner text in its place and remembers the pair, Restore puts the spans back.
#include <regex>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"

namespace Game::App
{
class RichTextGuard
{
public:
    // An opening tag with an optional value, the inner text, the matching close.
    static constexpr const char* kPattern = R"(<(b|i|size|color)(?:=[^>]*)?>([^<]*)</\1>)";
    RichTextGuard();
    bool Protect(std::string& text);
    bool Restore(std::string& text);
    const OrderedDict<std::string, std::string>& Spans() const { return m_Spans; }

private:
    std::regex m_Pattern;
    OrderedDict<std::string, std::string> m_Spans;
};
} // namespace Game::App
