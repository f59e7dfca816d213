/*
 * Builds one camera's ordered list of items to draw. Build gathers the items of every drawable,
 * Cull drops those off the camera's layers or outside its view and works out per-item facts, and
 * Sort splits the rest into opaque and transparent and orders each. Items stay where they were
 * collected: the lists hold indices into m_Items, and the side arrays use the same index. Sort
 * reads what Cull wrote, so the two must run in that order.
 */
#include "engine/render/CameraDrawList.h"

#include "engine/render/CameraFrame.h"
#include "engine/render/Drawable.h"
#include "engine/render/FrameLights.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RendererTuning.h"
#include "engine/render/ShaderKeyword.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {
namespace {

/// Equal for equal colours.
std::uint64_t ColourKey(const glm::vec4& c) {
    // Works on the bit patterns, mixed so that swapped channels tend to differ. Different colours
    // can still share a key, so it serves for ordering and is no proof of equality.
    const auto bits = [](float f) { return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f)); };
    return (bits(c.r) * 0x9E3779B97F4A7C15ull) ^ (bits(c.g) << 1) ^ (bits(c.b) * 0xBF58476D1CE4E5B9ull) ^ (bits(c.a) << 33);
}

}  // namespace

void CameraDrawList::Build(const CameraFrame& frame, const glm::vec3& cameraPosition, std::uint32_t cullingMask, const FrameLights& lights,
                           const RendererTuning& tuning) {
    m_Items.clear();
    for (Drawable* drawable : Drawable::All()) drawable->CollectDrawItems(m_Items);
    Cull(frame, cameraPosition, cullingMask, lights, tuning);
    Sort(cameraPosition);
}

void CameraDrawList::Cull(const CameraFrame& frame, const glm::vec3& cameraPosition, std::uint32_t cullingMask, const FrameLights& lights,
                          const RendererTuning& tuning) {
    // In clip space a visible point has x, y and z between -w and w, so each plane is the w row
    // plus or minus another row. glm indexes by column first, hence m[column][row]. The planes are
    // not normalised: the test below only needs the sign, and both of its terms scale alike.
    const glm::mat4 m = frame.projection * frame.view;
    glm::vec4 planes[6];
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = row3 + row0;
    planes[1] = row3 - row0;
    planes[2] = row3 + row1;
    planes[3] = row3 - row1;
    planes[4] = row3 + row2;
    planes[5] = row3 - row2;
    // Pixels per metre at unit distance (perspective) or everywhere (orthographic), for choosing
    // meshes' low-detail stand-ins.
    const bool orthographic = frame.projection[2][3] == 0.0f;
    // With a 90 degree view projection[1][1] is 1, so an image 1080 pixels high gives 540 pixels
    // per metre at 1 m and 54 at 10 m.
    const float pixelsPerMetre = 0.5f * static_cast<float>(frame.size.y) * frame.projection[1][1];
    // Billboards are turned to the camera by the vertex stage from their instance matrix: they
    // cannot be transformed here.
    static const int kBillboard = ShaderKeyword::Bit("_BILLBOARD");
    // A negative bit gives an empty mask, so no material counts as a billboard.
    const std::uint64_t billboard = kBillboard < 0 ? 0u : std::uint64_t{1} << kBillboard;
    m_Visible.clear();
    // Sized for all items but filled for visible ones only; culled entries may hold values of an
    // earlier frame and must not be read.
    m_Coverage.resize(m_Items.size());
    m_Lights.resize(m_Items.size());
    m_PerVertex.resize(m_Items.size());
    m_Mergeable.resize(m_Items.size());
    for (std::uint32_t i = 0; i < m_Items.size(); ++i) {
        DrawItem& item = m_Items[i];
        // The layer wraps to 0..31 to keep the shift valid.
        if (!(cullingMask & (1u << (static_cast<unsigned>(item.layer) & 31u)))) continue;
        const glm::vec3 c = item.worldBounds.center;
        const glm::vec3 e = item.worldBounds.extents;
        bool inside = true;
        for (const glm::vec4& p : planes) {
            const float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
            // How far the box reaches along the plane's normal. The box is dropped only when it
            // lies wholly behind one plane, so one just outside a corner of the view may be kept.
            const float r = std::abs(p.x) * e.x + std::abs(p.y) * e.y + std::abs(p.z) * e.z;
            if (d + r < 0.0f) {
                inside = false;
                break;
            }
        }
        if (!inside) continue;
        // Rough share of the image, to draw the large surfaces first.
        const glm::vec3 toCamera = c - cameraPosition;
        const float distance2 = glm::dot(toCamera, toCamera);
        // Half-diagonal squared over distance squared: a 1 m half-diagonal at 10 m gives 0.01. The
        // floor avoids dividing by zero at the box's centre.
        m_Coverage[i] = glm::dot(e, e) / std::max(distance2, 1e-4f);
        m_PerVertex[i] = 0;
        if (item.mesh->LowDetail()) {
            const float detail = orthographic ? pixelsPerMetre : pixelsPerMetre / std::sqrt(std::max(distance2, 1e-8f));
            const Mesh& drawn = item.mesh->ForDetail(detail);
            m_PerVertex[i] = &drawn != item.mesh && tuning.lightStandInsPerVertex ? 1 : 0;
            item.mesh = &drawn;
        }
        const bool mergeable = tuning.mergedMeshVertices > 0 && item.mesh->Vertices().size() <= tuning.mergedMeshVertices &&
                               !item.material->IsTransparent() && (item.material->KeywordMask() & billboard) == 0;
        m_Mergeable[i] = !mergeable ? 0 : m_Coverage[i] >= tuning.mergedSurfaceCoverage ? 2 : 1;
        // Each object is shaded with the lights that reach it only: most of the yard is touched
        // by three or four of its eight.
        m_Lights[i] = lights.Reaching(item.worldBounds);
        m_Visible.push_back(i);
    }
}

void CameraDrawList::Sort(const glm::vec3& cameraPosition) {
    m_Opaque.clear();
    m_Transparent.clear();
    m_Distance.resize(m_Items.size());
    for (std::uint32_t i : m_Visible) {
        const DrawItem& item = m_Items[i];
        const glm::vec3 d = item.sortPoint - cameraPosition;
        m_Distance[i] = glm::dot(d, d);
        (item.material->IsTransparent() ? m_Transparent : m_Opaque).push_back(i);
    }
    const std::vector<DrawItem>& items = m_Items;
    const std::vector<float>& dist = m_Distance;
    m_OpaqueKeys.clear();
    for (std::uint32_t i : m_Opaque) {
        const DrawItem& item = items[i];
        const bool merged = m_Mergeable[i] != 0;
        // Mergeable items get 1 to 4 here, so they never equal the 0 of instanced ones: a surface
        // lit per vertex gives 1 + 1 + 2 = 4.
        m_OpaqueKeys.push_back({item.material->GetRenderQueue(), item.material->BatchKey(), merged ? 0u : item.mesh->Id(), m_Lights[i],
                                merged ? 1u + m_PerVertex[i] + 2u * (m_Mergeable[i] == 2 ? 1u : 0u) : 0u,
                                merged ? ColourKey(item.emission) : 0u, dist[i], i});
    }
    // Distance comes after all the state, so near to far holds only among items that agree on it.
    // The index settles ties, as std::sort does not keep equal elements in order.
    std::sort(m_OpaqueKeys.begin(), m_OpaqueKeys.end(), [](const OpaqueKey& x, const OpaqueKey& y) {
        if (x.queue != y.queue) return x.queue < y.queue;
        if (x.batch != y.batch) return x.batch < y.batch;
        if (x.mesh != y.mesh) return x.mesh < y.mesh;
        if (x.lights != y.lights) return x.lights < y.lights;
        if (x.perVertex != y.perVertex) return x.perVertex < y.perVertex;
        if (x.emission != y.emission) return x.emission < y.emission;
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.index < y.index;
    });
    for (std::size_t k = 0; k < m_OpaqueKeys.size(); ++k) m_Opaque[k] = m_OpaqueKeys[k].index;
    std::sort(m_Transparent.begin(), m_Transparent.end(), [&](std::uint32_t a, std::uint32_t b) {
        const DrawItem& x = items[a];
        const DrawItem& y = items[b];
        if (x.material->GetRenderQueue() != y.material->GetRenderQueue())
            return x.material->GetRenderQueue() < y.material->GetRenderQueue();
        // Far items first, so nearer ones blend over them; at equal distance the group keeps a
        // drawable's items adjacent.
        if (dist[a] != dist[b]) return dist[a] > dist[b];
        if (x.group != y.group) return x.group < y.group;
        return a < b;
    });
}

}  // namespace engine
