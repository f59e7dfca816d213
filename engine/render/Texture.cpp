#include "engine/render/Texture.h"

#include "engine/render/GpuGarbage.h"

namespace engine {
namespace {

std::uint64_t g_NextTextureId = 1;

std::vector<Texture*>& LiveList() {
    static auto* list = new std::vector<Texture*>();
    return *list;
}

}  // namespace

Texture::Texture() : m_Id(g_NextTextureId++), m_LiveSlot(LiveList().size()) { LiveList().push_back(this); }

Texture::Texture(int width, int height, Format format) : Texture() { Resize(width, height, format); }

// No GL call here: a texture may die without a context (tests, statics at exit). Its copy goes at
// the next frame of each renderer that has one.
Texture::~Texture() {
    GpuGarbage::Release(GpuGarbage::Kind::Texture, m_Id);
    std::vector<Texture*>& list = LiveList();
    Texture* last = list.back();
    list[m_LiveSlot] = last;
    last->m_LiveSlot = m_LiveSlot;
    list.pop_back();
}

std::span<const Texture* const> Texture::Live() { return LiveList(); }

void Texture::Resize(int width, int height, Format format) {
    m_Width = width < 0 ? 0 : width;
    m_Height = height < 0 ? 0 : height;
    m_Format = format;
    m_Pixels.assign(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height) * static_cast<std::size_t>(BytesPerPixel()), 0);
    MarkChanged();
}

}  // namespace engine
