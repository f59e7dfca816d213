#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

#include <memory>

namespace engine {

class Texture;

/// How much of an Image is drawn: all of it, or a filled fraction along one axis (bars, gauges).
enum class ImageFill { None, Horizontal, Vertical };
/// Where a fill starts. A horizontal fill grows from the Right when told so and from the left
/// otherwise; a vertical one from the Top when told so and from the bottom otherwise.
enum class FillOrigin { Left, Right, Bottom, Top };

/// A rectangle of plain colour or of a texture (RGBA8, or Alpha8 as coverage), tinted by its
/// colour. Filled images cut both the quad and its UVs, so a textured bar is revealed rather than
/// squeezed.
class Image : public Graphic {
public:
    /// Shared with whoever made it; null draws plain colour.
    const std::shared_ptr<Texture>& GetTexture() const { return m_Texture; }
    void SetTexture(std::shared_ptr<Texture> texture) { m_Texture = std::move(texture); }
    /// Part of the texture shown: UV (0, 0) is the texture's first (top) row, left column.
    const UiRect& UvRect() const { return m_UvRect; }
    void SetUvRect(const UiRect& uv) { m_UvRect = uv; }

    ImageFill Fill() const { return m_Fill; }
    FillOrigin GetFillOrigin() const { return m_FillOrigin; }
    /// Filled fraction, 0..1.
    float FillAmount() const { return m_FillAmount; }
    void SetFill(ImageFill fill, FillOrigin origin);
    /// Clamped to [0, 1].
    void SetFillAmount(float amount);

protected:
    void Populate(const UiDrawContext& context) override;

private:
    std::shared_ptr<Texture> m_Texture;
    UiRect m_UvRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    ImageFill m_Fill = ImageFill::None;
    FillOrigin m_FillOrigin = FillOrigin::Left;
    float m_FillAmount = 1.0f;
};

}  // namespace engine
