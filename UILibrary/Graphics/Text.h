#pragma once
// The text graphic: a string laid out by the engine's text generator with the
// settings of its FontData, snapped to the pixel grid and filled into the mesh.
// As a layout element it reports its one-line width and its wrapped height.
#include <cstdint>
#include <map>
#include <vector>

#include "ScriptApi/Font.h"
#include "ScriptApi/Serialization.h"
#include "ScriptApi/TextGenerator.h"
#include "UILibrary/Graphics/MaskableGraphic.h"
#include "UILibrary/Layout/LayoutInterfaces.h"

namespace OrvanEngine::UI
{
enum class HorizontalWrapMode : int32_t
{
    Wrap = 0,
    Overflow = 1,
};
enum class VerticalWrapMode : int32_t
{
    Truncate = 0,
    Overflow = 1,
};

// A text's font settings; the record itself checks nothing (its Text does).
class FontData : public ScriptObject, public ISerializationCallbackReceiver
{
public:
    Ref<Font> m_Font;
    int32_t m_FontSize = 14;
    FontStyle m_FontStyle = FontStyle::Normal;
    bool m_BestFit = false;
    int32_t m_MinSize = 10;
    int32_t m_MaxSize = 40;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_AlignByGeometry = false;
    bool m_RichText = true;
    HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_VerticalOverflow = VerticalWrapMode::Truncate;
    float m_LineSpacing = 1.0f;

    static Ref<FontData> defaultFontData() { return New<FontData>(); }
    // After a read of stored data: sizes within 0 to 300, the best-fit range around the size.
    void OnAfterDeserialize() override;
    void OnBeforeSerialize() override {}
};

class Text : public MaskableGraphic, public IText, public ILayoutElement
{
public:
    Text();

    // IText
    Ref<String> get_text() const override { return m_Text; }
    void set_text(const Ref<String>& value) override;
    Ref<Font> get_font() const override { return m_FontData->m_Font; }
    void set_font(const Ref<Font>& value) override;
    int32_t get_fontSize() const override { return m_FontData->m_FontSize; }
    void set_fontSize(int32_t value) override;
    TextAnchor get_alignment() const override { return m_FontData->m_Alignment; }
    void set_alignment(TextAnchor value) override;
    bool get_supportRichText() const override { return m_FontData->m_RichText; }
    void set_supportRichText(bool value) override;
    void AssignDefaultFont() override;

    bool get_resizeTextForBestFit() const { return m_FontData->m_BestFit; }
    void set_resizeTextForBestFit(bool value);
    int32_t get_resizeTextMinSize() const { return m_FontData->m_MinSize; }
    void set_resizeTextMinSize(int32_t value);
    int32_t get_resizeTextMaxSize() const { return m_FontData->m_MaxSize; }
    void set_resizeTextMaxSize(int32_t value);
    HorizontalWrapMode get_horizontalOverflow() const { return m_FontData->m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode get_verticalOverflow() const { return m_FontData->m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value);
    float get_lineSpacing() const { return m_FontData->m_LineSpacing; }
    void set_lineSpacing(float value);
    FontStyle get_fontStyle() const override { return m_FontData->m_FontStyle; }
    void set_fontStyle(FontStyle value) override;
    bool get_alignByGeometry() const { return m_FontData->m_AlignByGeometry; }
    void set_alignByGeometry(bool value);

    Ref<TextGenerator> cachedTextGenerator() override;
    Ref<TextGenerator> cachedTextGeneratorForLayout() const;
    float pixelsPerUnit() const override;
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const override;
    static Vector2 GetTextAnchorPivot(TextAnchor anchor);
    void FontTextureChanged();

    Ref<Texture> get_mainTexture() const override;

    // ILayoutElement
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return 0.0f; }
    float get_preferredWidth() const override;
    float get_flexibleWidth() const override { return -1.0f; }
    float get_minHeight() const override { return 0.0f; }
    float get_preferredHeight() const override;
    float get_flexibleHeight() const override { return -1.0f; }
    int32_t get_layoutPriority() const override { return 0; }

    void OnEnable() override;
    void OnDisable() override;

    Ref<FontData> m_FontData = FontData::defaultFontData();
    Ref<String> m_Text = String::New("");

protected:
    void UpdateGeometry() override;
    void OnPopulateMesh(VertexHelper& toFill) override;
    using Graphic::OnPopulateMesh;

private:
    void MarkChanged(bool layoutToo);

    Ref<TextGenerator> m_TextCache;
    mutable Ref<TextGenerator> m_TextCacheForLayout;
    bool m_DisableFontTextureRebuiltCallback = false;
    bool m_WarnedCut = false;   // the text's cut to one mesh was reported
    UIVertex m_TempVerts[4] = {};
};

// The texts of every font, told when the font's glyph texture is rebuilt.
struct FontUpdateTracker
{
    static void TrackText(const Ref<Text>& t);
    static void UntrackText(const Ref<Text>& t);
    static void RebuildForFont(Ref<Font> f);
    // Fonts with tracked texts (tests).
    static int32_t TrackedFontCount();
    static bool Subscribed();
};
} // namespace OrvanEngine::UI
