/*
 * Loads a list of forbidden words and answers name checks from it. Initialize reads the resource
 * through SetWords and subscribes OnCheckName to the hub, which then raises the verdict on the
 * same hub.
 */
#include "Game/AppServices/WordFilter.h"

#include <algorithm>

#include "Game/Base/Delegate.h"
#include "Game/Base/Errors.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"

namespace Game::App
{
namespace
{
// Only A to Z change; other bytes, such as those of accented UTF-8 letters, must match exactly.
char WordFilterLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

WordFilter& Words()
{
    // The object is never deleted, so the raw pointer bound in Initialize stays valid until the
    // process ends.
    static WordFilter* filter = new WordFilter();
    return *filter;
}

void WordFilter::SetWords(std::string_view text)
{
    m_Words.clear();
    size_t start = 0;
    // For "ab\r\ncd" the first piece ends at 3 and gives "ab", the second runs from 4 to 6 and
    // gives "cd", and start becomes 7, past the size of 6, which ends the loop.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = text.substr(start, end - start);
        if (!word.empty() && word.back() == '\r')
            word.remove_suffix(1);
        if (!word.empty())
            m_Words.emplace_back(word);
        start = end + 1;
    }
}

void WordFilter::Initialize()
{
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = SoftCast<OrvanEngine::TextAsset>(ResourceUtil::LoadAny(kResourcePath));
    if (!asset)
        ThrowNullReference(std::string("The word list '") + kResourcePath + "' is not a resource of this build.");
    const OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> bytes = asset->get_bytes();
    SetWords(bytes.IsNullReference() ? std::string_view()
                                     : std::string_view(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length())));
    const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events();
    if (!hub)
        return;
    // Removing an equal delegate first leaves one subscription when Initialize runs again.
    hub->NameCheckRequested -= Delegate<void(const std::string&)>::BindRaw<&WordFilter::OnCheckName>(this);
    hub->NameCheckRequested += Delegate<void(const std::string&)>::BindRaw<&WordFilter::OnCheckName>(this);
}

// A match may sit inside a longer word: "bad" is found in "xBaD7" at index 1. The result is the
// list's spelling, not the name's.
std::string WordFilter::FindWord(std::string_view name) const
{
    for (const std::string& word : m_Words)
    {
        const auto at = std::search(name.begin(), name.end(), word.begin(), word.end(),
                                    [](char a, char b) { return WordFilterLower(a) == WordFilterLower(b); });
        if (at != name.end())
            return word;
    }
    return std::string();
}

void WordFilter::OnCheckName(const std::string& name)
{
    const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events();
    if (!hub)
        return;
    if (!FindWord(name).empty())
        hub->NameChecked.Raise(false, NullableText(LocalizedText::Get(kRejectedKey)));
    else
        hub->NameChecked.Raise(true, std::nullopt);
}
} // namespace Game::App
