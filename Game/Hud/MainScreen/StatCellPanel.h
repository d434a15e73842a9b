#pragma once
// The mode screens' stat cells by key: each cell shows an icon of the shared
// sheet, a localised name and a number put into its pattern. The panel fills a
// cell from a record, marks keys, and raises Changed when asked to.
#include <cstdint>
#include <string>

#include "Game/Base/Delegate.h"
#include "Game/Generic/KeyedFlags.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ModeStatCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSheet = "MainSheet";
    static constexpr const char* kValuePlaceholder = "$value$";
    // The panel's key of this cell.
    OrvanEngine::Ref<OrvanEngine::String> Key;
    // The value's text with its placeholder (none: the number alone).
    OrvanEngine::Ref<OrvanEngine::String> Pattern;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ValueText;

    void SetIcon(const std::string& spriteName);
    void SetName(const std::string& nameKey);
    void SetValue(double value);
    std::string get_Name() const;
    std::string get_Value() const;
};

class StatCellPanel : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLogPrefix = "Stat cells: ";
    struct StatRecord
    {
        std::string iconSprite;
        std::string nameKey;
        double value = 0;
    };

    // The cells below the panel, by their keys.
    void Awake();
    void AddCell(const OrvanEngine::Ref<ModeStatCell>& cell);
    // A key the panel does not hold changes nothing (one error line).
    void SetCell(const std::string& key, const StatRecord& record);
    void MarkKey(const std::string& key);
    bool IsMarked(const std::string& key) const { return m_Marks.Get(key).value_or(false); }
    OrvanEngine::Ref<ModeStatCell> GetCell(const std::string& key) const { return m_Cells.Get(key).value_or(nullptr); }
    size_t CellCount() const { return m_Cells.size(); }

    Event<>& Changed() { return m_Changed; }
    void RaiseChanged();

private:
    IdentityKeyedFlags<std::string, OrvanEngine::Ref<ModeStatCell>> m_Cells;
    IdentityKeyedFlags<std::string, bool> m_Marks;
    Event<> m_Changed;
};
} // namespace Game
