#pragma once

#include <glm/glm.hpp>

#include <string_view>

namespace content {

/// The ways of seeing colour the game's palettes are checked for: ordinary vision and the three
/// complete dichromacies, each with one kind of cone missing (long, middle or short wavelengths).
/// The milder anomalous trichromacies confuse the same colours less, so a palette that holds for
/// the complete forms holds for them too.
enum class ColourVision { Normal, Protanopia, Deuteranopia, Tritanopia };

inline constexpr ColourVision kColourVisions[] = {ColourVision::Normal, ColourVision::Protanopia, ColourVision::Deuteranopia,
                                                  ColourVision::Tritanopia};

/// Lower-case English, for test output and picture names ("normal", "protanopia", ...).
std::string_view ColourVisionName(ColourVision vision);

/// A colour in CIELAB relative to the D65 white: L* 0 (black) to 100 (the screen's white), a* green
/// to red and b* blue to yellow, about -100 to 100 for colours a screen can show.
struct CieLab {
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

/// The sRGB transfer curve (IEC 61966-2-1), one channel: screen value 0..1 to linear light 0..1.
double SrgbToLinear(double encoded);
/// Its inverse; clamps to 0..1 first.
double LinearToSrgb(double linear);

/// How a colour of linear RGB (sRGB primaries) looks to someone with `vision`, in the same linear
/// RGB, clamped to 0..1. The model is Machado, Oliveira and Fernandes, "A Physiologically-based
/// Model for Simulation of Color Vision Deficiency" (IEEE TVCG 15(6), 2009), at severity 1.
glm::dvec3 SimulateLinear(const glm::dvec3& linear, ColourVision vision);

/// The same for a colour as the screen shows it, sRGB-encoded in and out: decoded with the sRGB
/// curve, simulated in linear light, encoded again.
glm::vec3 SimulateOnScreen(const glm::vec3& srgb, ColourVision vision);

/// CIELAB of an sRGB-encoded screen colour, through CIE XYZ with the D65 white of sRGB.
CieLab LabOfSrgb(const glm::vec3& srgb);

/// The CIEDE2000 colour difference (CIE 142-2001, with kL = kC = kH = 1), as written out by
/// Sharma, Wu and Dalal, "The CIEDE2000 Color-Difference Formula: Implementation Notes,
/// Supplementary Test Data, and Mathematical Observations" (Color Res. Appl. 30(1), 2005).
/// About 1 is a difference just seen between large patches side by side; small and far patches
/// need several times that. Symmetric in its arguments.
double DeltaE2000(const CieLab& first, const CieLab& second);

/// DeltaE2000 of two sRGB-encoded screen colours as someone with `vision` sees them.
double DeltaE2000Seen(const glm::vec3& firstSrgb, const glm::vec3& secondSrgb, ColourVision vision);

}  // namespace content
