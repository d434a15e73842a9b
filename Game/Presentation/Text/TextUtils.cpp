#include "Game/Presentation/Text/TextUtils.h"

#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/TextCasing.h"

namespace Game
{
namespace
{
const TextLocalizer* TurkishLocalizer()
{
    const TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer();
    if (!localizer || localizer->get_Language() != OrvanEngine::SystemLanguage::Turkish)
        return nullptr;
    return localizer;
}
} // namespace

std::string TextUtils::ApplyPairs(std::string text, const std::vector<TextPair>* pairs)
{
    if (!pairs)
        return text;
    for (const TextPair& pair : *pairs)
    {
        if (pair.find.empty())
            continue;
        std::string out;
        size_t from = 0;
        for (size_t at = text.find(pair.find); at != std::string::npos; at = text.find(pair.find, from))
        {
            out.append(text, from, at - from);
            out += pair.replacement;
            from = at + pair.find.size();
        }
        out.append(text, from, std::string::npos);
        text = std::move(out);
    }
    return text;
}

std::string TextUtils::ToUpper(std::string_view text)
{
    const TextLocalizer* turkish = TurkishLocalizer();
    if (!turkish)
        return OrvanEngine::ToUpper(text, OrvanEngine::Culture::Current);
    std::string s = OrvanEngine::ToLower(text, OrvanEngine::Culture::Invariant);
    s = ApplyPairs(std::move(s), turkish->get_ProperNameReplacements().upper.get());
    return OrvanEngine::ToUpper(s, OrvanEngine::Culture::Named, kFixedCulture);
}

std::string TextUtils::ToLower(std::string_view text)
{
    const TextLocalizer* turkish = TurkishLocalizer();
    if (!turkish)
        return OrvanEngine::ToLower(text, OrvanEngine::Culture::Current);
    std::string s = OrvanEngine::ToUpper(text, OrvanEngine::Culture::Invariant);
    s = ApplyPairs(std::move(s), turkish->get_ProperNameReplacements().lower.get());
    return OrvanEngine::ToLower(s, OrvanEngine::Culture::Named, kFixedCulture);
}
} // namespace Game
