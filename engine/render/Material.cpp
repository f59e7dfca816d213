/*
 * Keeps a shader together with a keyword mask, render state and a property list sorted by id, and
 * condenses them into a key for batching. Names are resolved to integer ids before lookup. Setters
 * report through Changed(), which raises the version; BatchKey() compares that version with the
 * one it last hashed and recomputes only when they differ. SetVector() puts the base and emission
 * colours in members of their own, which the key leaves out, so materials that differ only there
 * can share a batch.
 */
#include "engine/render/Material.h"

#include "engine/core/HashMix.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderProperty.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) { return HashMix(h, v); }

// Copies the bit pattern instead of converting the value, so 0.25 and 0.75 stay distinct. The
// 64-bit result lets BatchKey() shift one float above another.
std::uint64_t Bits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

/// The property of `id` in `properties` (sorted by id), const or not; null when absent.
template <typename Properties>
auto FindProperty(Properties& properties, int id) -> decltype(&properties.front()) {
    auto it = std::lower_bound(properties.begin(), properties.end(), id, [](const Material::Property& p, int i) { return p.id < i; });
    // The search stops at the first id not below the wanted one, so equality must still be
    // checked: with ids 2 and 5, looking for 4 lands on 5 and gives null.
    return it != properties.end() && it->id == id ? &*it : nullptr;
}

}  // namespace

// BatchKey() dereferences the shader unchecked, so a null argument is replaced here and in
// SetShader().
Material::Material(std::shared_ptr<const Shader> shader, std::string name)
    : m_Name(std::move(name)), m_Shader(shader ? std::move(shader) : Shader::Lit()) {}

// Version and cached key are not copied: they start at 1 and 0, so the copy's first BatchKey()
// computes afresh. A new member must be added to this list by hand or copies will get its default.
Material::Material(const Material& other)
    : m_Name(other.m_Name),
      m_Shader(other.m_Shader),
      m_Keywords(other.m_Keywords),
      m_Properties(other.m_Properties),
      m_BaseColor(other.m_BaseColor),
      m_EmissionColor(other.m_EmissionColor),
      m_RenderQueue(other.m_RenderQueue),
      m_Blend(other.m_Blend),
      m_Cull(other.m_Cull),
      m_DepthWrite(other.m_DepthWrite),
      m_DepthTest(other.m_DepthTest) {}

void Material::Changed() { ++m_Version; }

void Material::SetShader(std::shared_ptr<const Shader> shader) {
    m_Shader = shader ? std::move(shader) : Shader::Lit();
    Changed();
}

void Material::SetKeyword(std::string_view keyword, bool enabled) {
    const int bit = ShaderKeyword::Bit(keyword);
    // A negative bit means there is none for this keyword; shifting by it would be undefined.
    if (bit < 0) return;
    const std::uint64_t mask = std::uint64_t{1} << bit;
    const std::uint64_t next = enabled ? (m_Keywords | mask) : (m_Keywords & ~mask);
    // Leaving the version alone when nothing changes keeps the cached key valid.
    if (next == m_Keywords) return;
    m_Keywords = next;
    Changed();
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    const int bit = ShaderKeyword::Bit(keyword);
    return bit >= 0 && (m_Keywords & (std::uint64_t{1} << bit)) != 0;
}

int Material::ResolveId(std::string_view name) { return ShaderProperty::Id(name); }

Material::Property* Material::Find(int id) { return FindProperty(m_Properties, id); }

const Material::Property* Material::Find(int id) const { return FindProperty(m_Properties, id); }

// Inserting at the lower bound keeps the list sorted, which the binary searches rely on. The
// returned reference lasts only until the next insertion, which may move the elements.
Material::Property& Material::FindOrAdd(int id, PropertyType type) {
    auto it = std::lower_bound(m_Properties.begin(), m_Properties.end(), id, [](const Property& p, int i) { return p.id < i; });
    if (it == m_Properties.end() || it->id != id) it = m_Properties.insert(it, Property{id, type});
    // An existing entry takes the type of its latest setter, so the setters also clear whichever
    // of value and texture they don't use.
    it->type = type;
    return *it;
}

void Material::SetVector(int id, const glm::vec4& value) {
    if (id == ShaderProperty::BaseColor()) {
        m_BaseColor = value;
    } else if (id == ShaderProperty::EmissionColor()) {
        m_EmissionColor = value;
    } else {
        Property& p = FindOrAdd(id, PropertyType::Vector);
        p.value = value;
        p.texture.reset();
    }
    Changed();
}

glm::vec4 Material::GetVector(std::string_view name) const {
    const int id = ResolveId(name);
    if (id == ShaderProperty::BaseColor()) return m_BaseColor;
    if (id == ShaderProperty::EmissionColor()) return m_EmissionColor;
    const Property* p = Find(id);
    return p ? p->value : glm::vec4(0.0f);
}

void Material::SetFloat(std::string_view name, float value) {
    Property& p = FindOrAdd(ResolveId(name), PropertyType::Float);
    // BatchKey() hashes all four components, so the unused three are zeroed; leftovers from an
    // earlier vector would split equal materials into different batches.
    p.value = glm::vec4(value, 0.0f, 0.0f, 0.0f);
    p.texture.reset();
    Changed();
}

float Material::GetFloat(std::string_view name) const {
    const Property* p = Find(ResolveId(name));
    return p ? p->value.x : 0.0f;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
    Property& p = FindOrAdd(ResolveId(name), PropertyType::Texture);
    p.texture = std::move(texture);
    p.value = glm::vec4(0.0f);
    Changed();
}

// The pointer is borrowed: the material's shared reference keeps the texture alive, and replacing
// the property may end that.
const Texture* Material::GetTexture(std::string_view name) const {
    const Property* p = Find(ResolveId(name));
    return p ? p->texture.get() : nullptr;
}

bool Material::HasProperty(std::string_view name) const {
    const int id = ResolveId(name);
    return id == ShaderProperty::BaseColor() || id == ShaderProperty::EmissionColor() || Find(id) != nullptr;
}

void Material::SetRenderQueue(int queue) {
    m_RenderQueue = queue;
    Changed();
}

// The queue moves only if it lies on the wrong side of kTransparentFrom: under Alpha 2000 becomes
// 3000 but 3100 stays, while Opaque turns 3100 into 2000. Depth writing is overwritten on every
// call, so a custom SetDepthWrite() must come afterwards.
void Material::SetBlendMode(BlendMode blend) {
    m_Blend = blend;
    if (blend == BlendMode::Opaque) {
        if (IsTransparent()) m_RenderQueue = RenderQueue::kOpaque;
        m_DepthWrite = true;
    } else {
        if (!IsTransparent()) m_RenderQueue = RenderQueue::kTransparent;
        m_DepthWrite = false;
    }
    Changed();
}

void Material::SetCullMode(CullMode cull) {
    m_Cull = cull;
    Changed();
}

void Material::SetDepthWrite(bool write) {
    m_DepthWrite = write;
    Changed();
}

void Material::SetDepthTest(bool test) {
    m_DepthTest = test;
    Changed();
}

std::uint64_t Material::BatchKey() const {
    if (m_KeyVersion == m_Version) return m_Key;
    std::uint64_t h = Mix(0, m_Shader->Id());
    h = Mix(h, m_Keywords);
    h = Mix(h, static_cast<std::uint64_t>(m_RenderQueue));
    // Each field has its own bits, so no two states collide before mixing. Alpha (1), cull Off
    // (2), no depth write and depth test on give 1 + 512 + 131072 = 131585.
    h = Mix(h, static_cast<std::uint64_t>(m_Blend) | static_cast<std::uint64_t>(m_Cull) << 8 |
                   static_cast<std::uint64_t>(m_DepthWrite) << 16 | static_cast<std::uint64_t>(m_DepthTest) << 17);
    // Sorted ids make the hash independent of the order in which properties were set.
    for (const Property& p : m_Properties) {
        h = Mix(h, static_cast<std::uint64_t>(p.id));
        if (p.type == PropertyType::Texture) {
            // Textures count by address, so two objects with equal pixels still give different
            // input to the key.
            h = Mix(h, reinterpret_cast<std::uintptr_t>(p.texture.get()));
        } else {
            h = Mix(h, Bits(p.value.x) | Bits(p.value.y) << 32);
            h = Mix(h, Bits(p.value.z) | Bits(p.value.w) << 32);
        }
    }
    m_Key = h;
    m_KeyVersion = m_Version;
    return h;
}

}  // namespace engine
