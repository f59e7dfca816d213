#pragma once

#include <glm/glm.hpp>

/// How the lookout's night vision device renders: the tube's gain, its phosphor and its optics.
/// The gain multiplies the image's luminance (0..1 per channel) before the phosphor's response.
struct NightVisionSettings {
    /// Mean green level (0..1) the auto-gain holds the middle of the view at: a dark yard is
    /// lifted, a view with a searchlight in it is held back so the people stay readable.
    float targetLevel = 0.23f;
    /// Gain limits: no more than 4x in the darkest view (beyond it the cold things would shine
    /// like the warm ones and the grain drown the picture), and down to 0.5x when a lamp fills it.
    float minGain = 0.5f;
    float maxGain = 4.0f;
    /// The gain on the first frame the device is ever switched on (after that it starts where it
    /// was left).
    float firstGain = 2.0f;
    /// Seconds for log2 of the gain to go 63% of the way down when the view brightens, and back
    /// up when it darkens again: the tube's visible lag after a searchlight sweeps by.
    float dropSeconds = 0.07f;
    float recoverSeconds = 0.13f;
    /// Share of the shorter side of the view the gain is measured over (a centred square, inside
    /// the eyepiece and the scope's ring).
    float measuredShare = 0.55f;

    /// Grain at full response (shot noise: relatively strongest in the dark).
    float grain = 0.12f;
    /// The round eyepiece: full brightness inside `vignetteInner`, black from `vignetteOuter`,
    /// both in halves of the shorter side of the view. The scope's ring starts at 0.86, so what
    /// the lookout searches through it is dimmed by a fifth at most.
    float vignetteInner = 0.80f;
    float vignetteOuter = 1.10f;

    /// The phosphor's ramp from black through its green to the pale, nearly white, highlights.
    glm::vec3 phosphorGreen{0.26f, 0.86f, 0.32f};
    glm::vec3 phosphorWhite{0.80f, 1.00f, 0.76f};
};
