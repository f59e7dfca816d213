#include "engine/render/Texture.h"

namespace engine {

Texture::Texture(int width, int height, Format format) { Resize(width, height, format); }

// The GPU copy is released by the renderer's own bookkeeping (it tracks the names it made), so a
// texture destroyed without a context, as in tests, frees only its pixels.
Texture::~Texture() = default;

void Texture::Resize(int width, int height, Format format) {
    m_Width = width < 0 ? 0 : width;
    m_Height = height < 0 ? 0 : height;
    m_Format = format;
    m_Pixels.assign(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) * static_cast<std::size_t>(BytesPerPixel()), 0);
    MarkChanged();
}

}  // namespace engine
