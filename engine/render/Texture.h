#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// A 2D image kept on the CPU and uploaded by the renderer when first drawn or after it changed.
/// Shared by the 3D materials and the UI. Main thread only.
class Texture {
public:
    enum class Format { RGBA8, Alpha8 };

    Texture();
    Texture(int width, int height, Format format);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    /// Unique for the life of the process, never reused: renderers keep their GPU copies under it
    /// and drop them when the texture dies (see GpuGarbage).
    std::uint64_t Id() const { return m_Id; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Format GetFormat() const { return m_Format; }
    int BytesPerPixel() const { return m_Format == Format::RGBA8 ? 4 : 1; }

    /// Row-major, top row first, tightly packed.
    const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }
    /// Write access; call MarkChanged() when done so the renderer uploads again.
    std::vector<std::uint8_t>& MutablePixels() { return m_Pixels; }
    void Resize(int width, int height, Format format);
    void MarkChanged() { ++m_Version; }
    std::uint64_t Version() const { return m_Version; }

    /// Every texture alive, in no order: the ones the UI may show at any time, for the renderer's
    /// warm-up. Main thread only.
    static std::span<const Texture* const> Live();

    /// Bilinear filtering (default) or nearest, and repeat or clamp at the edges.
    bool m_Filtered = true;
    bool m_Repeat = false;

private:
    std::uint64_t m_Id;
    int m_Width = 0;
    int m_Height = 0;
    Format m_Format = Format::RGBA8;
    std::vector<std::uint8_t> m_Pixels;
    std::uint64_t m_Version = 1;
    std::size_t m_LiveSlot = 0;
};

}  // namespace engine
