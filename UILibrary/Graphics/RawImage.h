#pragma once
// Draws any texture as one quad, the part of it a UV rectangle selects.
#include "UILibrary/Graphics/MaskableGraphic.h"

namespace OrvanEngine::UI
{
class RawImage : public MaskableGraphic, public IRawImage
{
public:
    RawImage();

    // IRawImage
    Ref<Texture> get_texture() const override { return m_Texture; }
    void set_texture(const Ref<Texture>& value) override;
    Rect get_uvRect() const override { return m_UVRect; }
    void set_uvRect(Rect value) override;

    Ref<Texture> get_mainTexture() const override;
    void SetNativeSize() override;

    Ref<Texture> m_Texture;
    Rect m_UVRect{0.0f, 0.0f, 1.0f, 1.0f};

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    using Graphic::OnPopulateMesh;
};
} // namespace OrvanEngine::UI
