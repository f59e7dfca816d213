/*
 * Runs the base marking first, then hides the body and centres an optional effect on this object's
 * origin.
 */
#include "actors/StretcherBody.h"

#include "engine/core/Object.h"

void StretcherBody::Marked() {
    CanMark::Marked();
    if (engine::Object* b = body.Get()) b->SetActive(false);
    if (explosionPre) {
        engine::Object* effect = engine::Instantiate(explosionPre, &GetObject());
        if (effect) effect->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    }
}
