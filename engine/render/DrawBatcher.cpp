#include "engine/render/DrawBatcher.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFrame.h"
#include "engine/render/CameraDrawList.h"
#include "engine/render/DrawPrograms.h"
#include "engine/render/Material.h"
#include "engine/render/MergedGeometry.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"
#include "engine/render/ProgramWarmup.h"
#include "engine/render/RendererTuning.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

void DrawBatcher::BuildCamera(const CameraDrawList& list, const CameraFrame& frame, const glm::vec3& cameraPosition, std::uint32_t allLights,
                              const RendererTuning& tuning) {
    m_Instances.clear();
    m_Opaque.clear();
    m_Transparent.clear();
    m_Merged.Clear(frame.projection * frame.view, cameraPosition);
    const std::span<const std::uint32_t> opaque = list.Opaque();
    const std::vector<DrawItem>& items = list.Items();
    const std::size_t longest = std::max<std::size_t>(tuning.mergedDrawInstances, 2);
    for (std::size_t i = 0; i < opaque.size();) {
        const std::uint32_t index = opaque[i];
        if (list.Mergeable(index)) {
            // The list sorts mergeable items of one state, light set, size and emission together.
            const DrawItem& first = items[index];
            std::size_t end = i + 1;
            while (end < opaque.size() && end - i < longest) {
                const std::uint32_t next = opaque[end];
                const DrawItem& item = items[next];
                if (!list.Mergeable(next) || item.material->BatchKey() != first.material->BatchKey() ||
                    list.LightsOf(next) != list.LightsOf(index) || list.PerVertex(next) != list.PerVertex(index) ||
                    list.Surface(next) != list.Surface(index) || item.emission != first.emission)
                    break;
                ++end;
            }
            // One alone draws as cheaply instanced.
            if (end - i >= 2) {
                AddMerged(list, opaque.subspan(i, end - i));
                i = end;
                continue;
            }
        }
        AddInstanced(list, opaque.subspan(i, 1), nullptr, true, allLights, m_Opaque, m_Instances);
        ++i;
    }
    OrderOpaque(tuning);
    AddInstanced(list, list.Transparent(), nullptr, false, allLights, m_Transparent, m_Instances);
}

void DrawBatcher::AddInstanced(const CameraDrawList& list, std::span<const std::uint32_t> order, const Material* override,
                               bool ownLights, std::uint32_t allLights, std::vector<DrawBatch>& batches,
                               std::vector<DrawInstance>& instances) {
    const std::vector<DrawItem>& items = list.Items();
    for (std::uint32_t index : order) {
        const DrawItem& item = items[index];
        const Material* material = override ? override : item.material;
        const std::uint32_t lights = ownLights ? list.LightsOf(index) : allLights;
        const bool perVertex = ownLights && list.PerVertex(index);
        const bool joins = !batches.empty() && batches.back().mesh == item.mesh && batches.back().lights == lights &&
                           batches.back().perVertex == perVertex &&
                           (override || batches.back().material->BatchKey() == material->BatchKey());
        if (!joins) {
            batches.push_back({.mesh = item.mesh,
                               .material = material,
                               .first = static_cast<std::uint32_t>(instances.size()),
                               .lights = lights,
                               .perVertex = perVertex});
        }
        DrawBatch& b = batches.back();
        ++b.count;
        ++b.instances;
        b.vertices += item.mesh->Vertices().size();
        b.triangles += item.mesh->TriangleCount();
        b.coverage += list.Coverage(index);
        if (override) instances.push_back({item.model, override->BaseColor(), override->EmissionColor()});
        else instances.push_back({item.model, item.color, item.emission});
    }
}

void DrawBatcher::AddMerged(const CameraDrawList& list, std::span<const std::uint32_t> run) {
    const std::vector<DrawItem>& items = list.Items();
    const DrawItem& first = items[run.front()];
    // The draw's colour is the largest of each channel; each vertex keeps its share of it.
    glm::vec4 top(0.0f);
    for (std::uint32_t index : run) top = glm::max(top, items[index].color);
    DrawBatch b{.mesh = nullptr,
                .material = first.material,
                .first = static_cast<std::uint32_t>(m_Instances.size()),
                .count = 1,
                .lights = list.LightsOf(run.front()),
                .perVertex = list.PerVertex(run.front()),
                .instances = static_cast<std::uint32_t>(run.size()),
                .firstIndex = m_Merged.IndexCount()};
    for (std::uint32_t index : run) {
        const DrawItem& item = items[index];
        glm::vec4 tint(0.0f);
        for (int c = 0; c < 4; ++c)
            if (top[c] > 0.0f) tint[c] = item.color[c] / top[c];
        m_Merged.Append(*item.mesh, item.model, tint, first.material->GetCullMode());
        b.vertices += item.mesh->Vertices().size();
        b.triangles += item.mesh->TriangleCount();
        b.coverage += list.Coverage(index);
    }
    b.indexCount = m_Merged.IndexCount() - b.firstIndex;
    m_Opaque.push_back(b);
    m_Instances.push_back({glm::mat4(1.0f), top, first.emission});
}

void DrawBatcher::OrderOpaque(const RendererTuning& tuning) {
    // Light geometry first (the ground, walls, buildings: few triangles, many pixels), biggest
    // surfaces first: handed to the rasteriser threads at once (see BatchDrawer::Draw), they are
    // shaded while this thread still transforms the crowd's many small instances. Queues keep
    // their order.
    auto heavy = [&](const DrawBatch& b) { return b.triangles > tuning.heavyBatchTriangles; };
    std::stable_sort(m_Opaque.begin(), m_Opaque.end(), [&](const DrawBatch& a, const DrawBatch& b) {
        const int qa = a.material->GetRenderQueue();
        const int qb = b.material->GetRenderQueue();
        if (qa != qb) return qa < qb;
        if (heavy(a) != heavy(b)) return heavy(b);
        return a.coverage > b.coverage;
    });
    const auto firstHeavy = std::find_if(m_Opaque.begin(), m_Opaque.end(), heavy);
    const auto lightBatches = static_cast<std::size_t>(firstHeavy - m_Opaque.begin());
    // The biggest light surfaces, then the other light batches, each handed on once submitted.
    m_FlushCount = 0;
    if (tuning.flushLightBatchesEarly && lightBatches < m_Opaque.size()) {
        if (lightBatches > 2 * tuning.earlyFlushBatches) m_Flushes[m_FlushCount++] = tuning.earlyFlushBatches;
        m_Flushes[m_FlushCount++] = lightBatches;
    }
}

void DrawBatcher::BuildPass(const CameraDrawList& list, std::span<const std::uint32_t> order, const Material* override, bool afterCamera,
                            std::uint32_t allLights) {
    const std::vector<DrawItem>& items = list.Items();
    m_PassOrder.assign(order.begin(), order.end());
    if (override) {
        std::stable_sort(m_PassOrder.begin(), m_PassOrder.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return items[a].mesh->Id() < items[b].mesh->Id(); });
    } else {
        // The camera's order puts small meshes of one state together, whatever their meshes; a
        // pass draws them instanced, so by mesh again (transparent items keep their order).
        const auto opaqueEnd = std::find_if(m_PassOrder.begin(), m_PassOrder.end(),
                                            [&](std::uint32_t i) { return items[i].material->IsTransparent(); });
        std::stable_sort(m_PassOrder.begin(), opaqueEnd, [&](std::uint32_t a, std::uint32_t b) {
            const Material& x = *items[a].material;
            const Material& y = *items[b].material;
            if (x.GetRenderQueue() != y.GetRenderQueue()) return x.GetRenderQueue() < y.GetRenderQueue();
            if (x.BatchKey() != y.BatchKey()) return x.BatchKey() < y.BatchKey();
            return items[a].mesh->Id() < items[b].mesh->Id();
        });
    }
    m_PassBatches.clear();
    m_PassInstances.clear();
    if (afterCamera) m_PassInstances = m_Instances;
    AddInstanced(list, m_PassOrder, override, false, allLights, m_PassBatches, m_PassInstances);
}

void DrawBatcher::AddWarmup(const Camera& camera, const ProgramWarmup& warmup, DrawPrograms& programs, const RendererTuning& tuning,
                            std::uint32_t allLights) {
    // The view's batches: a light count of their own for the heavy ones (see WarmupSettings),
    // the generic variant for the others, which is all that is built for them from now on.
    struct Weight {
        float coverage = 0.0f;
        std::uint64_t vertices = 0;
    };
    std::unordered_map<ProgramKey, Weight, ProgramKeyHash> weights;
    auto ownCount = [&](const DrawBatch& b) {
        return programs.Cache().LightUseOf(*b.material->GetShader()) == ProgramCache::LightUse::LightingFunction;
    };
    for (const std::vector<DrawBatch>* batches : {&m_Opaque, &m_Transparent})
        for (const DrawBatch& b : *batches) {
            if (!ownCount(b)) continue;
            Weight& w = weights[programs.KeyFor(*b.material, b.lights, b.perVertex)];
            w.coverage += b.coverage;
            w.vertices += b.vertices;
        }
    const WarmupSettings& settings = tuning.warmup;
    for (std::vector<DrawBatch>* batches : {&m_Opaque, &m_Transparent}) {
        const std::size_t viewed = batches->size();
        for (std::size_t i = 0; i < viewed; ++i) {
            DrawBatch& b = (*batches)[i];
            if (!ownCount(b)) continue;
            const Weight& w = weights[programs.KeyFor(*b.material, b.lights, b.perVertex)];
            b.generic = w.coverage < settings.ownVariantCoverage && w.vertices < settings.ownVariantVertices;
            if (b.generic) continue;
            // A heavy batch keeps its own light count when the game switches a keyword of its
            // material (the crowd's glow): those forms are drawn here too.
            for (const std::size_t entry : warmup.SwitchedForms(*b.material)) {
                DrawBatch form = (*batches)[i];
                form.material = warmup.Entries()[entry].material;
                batches->push_back(form);
            }
        }
    }

    // One box just in front of the camera, nearer than anything of the scene: every warm-up
    // material is drawn on it, covering the corner.
    const Transform& t = camera.GetTransform();
    const float distance = std::max(camera.NearClipPlane(), 1e-3f) * 4.0f;
    glm::mat4 model = glm::mat4_cast(t.Rotation()) * glm::mat4(distance);
    model[3] = glm::vec4(t.Position() + glm::normalize(t.Forward()) * distance, 1.0f);
    const auto first = static_cast<std::uint32_t>(m_Instances.size());
    m_Instances.push_back({model, glm::vec4(1.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)});
    const Mesh* box = Primitives::Shared(PrimitiveType::Box).get();
    for (const ProgramWarmup::Entry& e : warmup.Entries()) {
        const Shader& shader = *e.material->GetShader();
        if (shader.GetGeometry() != Shader::Geometry::Object) continue;
        std::vector<DrawBatch>& batches = e.material->IsTransparent() ? m_Transparent : m_Opaque;
        // Shaders that read no lights, or read the arrays themselves, have no generic variant: the
        // one for the lights here is what can be warmed.
        const bool generic = programs.Cache().LightUseOf(shader) == ProgramCache::LightUse::LightingFunction;
        const DrawBatch onBox{.mesh = box,
                              .material = e.material,
                              .first = first,
                              .count = 1,
                              .lights = allLights,
                              .generic = generic,
                              .instances = 1,
                              .vertices = box->Vertices().size(),
                              .triangles = box->TriangleCount()};
        batches.push_back(onBox);
        if (generic && e.perVertex && tuning.lightStandInsPerVertex) {
            DrawBatch perVertex = onBox;
            perVertex.perVertex = true;
            batches.push_back(perVertex);
        }
    }
}

}  // namespace engine
