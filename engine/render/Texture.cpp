#include "engine/render/Texture.h"

#include "engine/render/GpuGarbage.h"

namespace engine {
namespace {

std::vector<const Texture*>& LiveList() {
    static auto* list = new std::vector<const Texture*>();
    return *list;
}

}  // namespace

Texture::Texture() : m_LiveSlot(LiveList().size()) { LiveList().push_back(this); }

Texture::Texture(int width, int height, Format format) : Texture() { Resize(width, height, format); }

// No GL call here: a texture may die without a context (tests, statics at exit). The name goes to
// the renderer that made it, which deletes it at its next frame.
Texture::~Texture() {
    GpuGarbage::Release(m_GpuOwner, GpuGarbage::Kind::Texture, m_GpuName);
    std::vector<const Texture*>& list = LiveList();
    const Texture* last = list.back();
    list[m_LiveSlot] = last;
    const_cast<Texture*>(last)->m_LiveSlot = m_LiveSlot;
    list.pop_back();
}

const std::vector<const Texture*>& Texture::Live() { return LiveList(); }

void Texture::Resize(int width, int height, Format format) {
    m_Width = width < 0 ? 0 : width;
    m_Height = height < 0 ? 0 : height;
    m_Format = format;
    m_Pixels.assign(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) * static_cast<std::size_t>(BytesPerPixel()), 0);
    MarkChanged();
}

}  // namespace engine
