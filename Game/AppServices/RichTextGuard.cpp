#include "Game/AppServices/RichTextGuard.h"

#include "Game/Base/Text.h"

namespace Game::App
{
RichTextGuard::RichTextGuard() : m_Pattern(kPattern) {}

bool RichTextGuard::Protect(std::string& text)
{
    // One guard serves every text: the spans are this text's alone, and a span a
    // wrap cut apart must not follow into the next one.
    m_Spans.Clear();
    // Matches are taken from the text as it came in.
    const std::string entry = text;
    for (std::sregex_iterator it(entry.begin(), entry.end(), m_Pattern), end; it != end; ++it)
    {
        const std::string whole = (*it)[0].str();
        const std::string inner = (*it)[2].str();
        if (inner.empty() || m_Spans.ContainsKey(inner))
            continue;
        m_Spans.Add(inner, whole);
        text = ReplaceAll(text, whole, inner);
    }
    return true;
}

bool RichTextGuard::Restore(std::string& text)
{
    for (const auto& [inner, whole] : m_Spans)
        if (text.find(inner) != std::string::npos)
            text = ReplaceAll(text, inner, whole);
    m_Spans.Clear();
    return true;
}
} // namespace Game::App
