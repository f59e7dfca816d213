#include "content/ColourVision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace content {
namespace {

// Machado, Oliveira and Fernandes (2009), table of the simulation matrices, severity 1.0, rows of
// output linear R, G, B from input linear R, G, B. Each row sums to 1 (within the table's six
// decimals), so greys are seen as greys by every vision.
constexpr double kProtanopia[3][3] = {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
constexpr double kDeuteranopia[3][3] = {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
constexpr double kTritanopia[3][3] = {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};

// Linear sRGB to CIE XYZ (the sRGB primaries and the D65 white); the white point is the sum of each
// row, so the screen's white comes out at L* 100 with no tint.
constexpr double kRgbToXyz[3][3] = {
    {0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.0721750}, {0.0193339, 0.1191920, 0.9503041}};

glm::dvec3 Apply(const double (&m)[3][3], const glm::dvec3& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

double RowSum(const double (&m)[3][3], int row) { return m[row][0] + m[row][1] + m[row][2]; }

// CIELAB's cube root, with its straight segment near black (CIE 15:2004).
double LabCurve(double t) {
    constexpr double kDelta = 6.0 / 29.0;
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3.0 * kDelta * kDelta) + 4.0 / 29.0;
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Hue angle in degrees, 0..360; 0 for a colour without chroma.
double HueDegrees(double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
}

double Pow7(double x) {
    const double x2 = x * x;
    return x2 * x2 * x2 * x;
}

}  // namespace

std::string_view ColourVisionName(ColourVision vision) {
    switch (vision) {
    case ColourVision::Normal:
        return "normal";
    case ColourVision::Protanopia:
        return "protanopia";
    case ColourVision::Deuteranopia:
        return "deuteranopia";
    case ColourVision::Tritanopia:
        return "tritanopia";
    }
    return "unknown";
}

double SrgbToLinear(double encoded) { return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4); }

double LinearToSrgb(double linear) {
    const double c = std::clamp(linear, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

glm::dvec3 SimulateLinear(const glm::dvec3& linear, ColourVision vision) {
    glm::dvec3 seen = linear;
    switch (vision) {
    case ColourVision::Normal:
        break;
    case ColourVision::Protanopia:
        seen = Apply(kProtanopia, linear);
        break;
    case ColourVision::Deuteranopia:
        seen = Apply(kDeuteranopia, linear);
        break;
    case ColourVision::Tritanopia:
        seen = Apply(kTritanopia, linear);
        break;
    }
    // Saturated colours may land a little outside the screen's gamut: what the screen can show of them.
    return glm::clamp(seen, glm::dvec3(0.0), glm::dvec3(1.0));
}

glm::vec3 SimulateOnScreen(const glm::vec3& srgb, ColourVision vision) {
    const glm::dvec3 linear{SrgbToLinear(srgb.r), SrgbToLinear(srgb.g), SrgbToLinear(srgb.b)};
    const glm::dvec3 seen = SimulateLinear(linear, vision);
    return glm::vec3(glm::dvec3{LinearToSrgb(seen.r), LinearToSrgb(seen.g), LinearToSrgb(seen.b)});
}

CieLab LabOfSrgb(const glm::vec3& srgb) {
    const glm::dvec3 linear{SrgbToLinear(srgb.r), SrgbToLinear(srgb.g), SrgbToLinear(srgb.b)};
    const glm::dvec3 xyz = Apply(kRgbToXyz, linear);
    const double fx = LabCurve(xyz.x / RowSum(kRgbToXyz, 0));
    const double fy = LabCurve(xyz.y / RowSum(kRgbToXyz, 1));
    const double fz = LabCurve(xyz.z / RowSum(kRgbToXyz, 2));
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double DeltaE2000(const CieLab& first, const CieLab& second) {
    // Sharma, Wu and Dalal (2005), equations 2 to 22; their variable names, primes as "p".
    const double c1 = std::hypot(first.a, first.b);
    const double c2 = std::hypot(second.a, second.b);
    const double cMean7 = Pow7(0.5 * (c1 + c2));
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + Pow7(25.0))));
    const double a1p = (1.0 + g) * first.a;
    const double a2p = (1.0 + g) * second.a;
    const double c1p = std::hypot(a1p, first.b);
    const double c2p = std::hypot(a2p, second.b);
    const double h1p = HueDegrees(first.b, a1p);
    const double h2p = HueDegrees(second.b, a2p);
    const bool achromatic = c1p * c2p == 0.0;

    const double dLp = second.L - first.L;
    const double dCp = c2p - c1p;
    double dhp = 0.0;
    if (!achromatic) {
        dhp = h2p - h1p;
        if (dhp > 180.0)
            dhp -= 360.0;
        else if (dhp < -180.0)
            dhp += 360.0;
    }
    const double dHp = 2.0 * std::sqrt(c1p * c2p) * std::sin(Radians(0.5 * dhp));

    const double lMean = 0.5 * (first.L + second.L);
    const double cpMean = 0.5 * (c1p + c2p);
    // The mean hue goes the short way round the circle; without chroma it is the sum.
    double hpMean = h1p + h2p;
    if (!achromatic) {
        if (std::abs(h1p - h2p) <= 180.0)
            hpMean = 0.5 * (h1p + h2p);
        else if (h1p + h2p < 360.0)
            hpMean = 0.5 * (h1p + h2p + 360.0);
        else
            hpMean = 0.5 * (h1p + h2p - 360.0);
    }
    const double t = 1.0 - 0.17 * std::cos(Radians(hpMean - 30.0)) + 0.24 * std::cos(Radians(2.0 * hpMean)) +
                     0.32 * std::cos(Radians(3.0 * hpMean + 6.0)) - 0.20 * std::cos(Radians(4.0 * hpMean - 63.0));
    const double dTheta = 30.0 * std::exp(-((hpMean - 275.0) / 25.0) * ((hpMean - 275.0) / 25.0));
    const double cpMean7 = Pow7(cpMean);
    const double rC = 2.0 * std::sqrt(cpMean7 / (cpMean7 + Pow7(25.0)));
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double sL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sC = 1.0 + 0.045 * cpMean;
    const double sH = 1.0 + 0.015 * cpMean * t;
    const double rT = -std::sin(Radians(2.0 * dTheta)) * rC;

    const double l = dLp / sL;
    const double c = dCp / sC;
    const double h = dHp / sH;
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

double DeltaE2000Seen(const glm::vec3& firstSrgb, const glm::vec3& secondSrgb, ColourVision vision) {
    return DeltaE2000(LabOfSrgb(SimulateOnScreen(firstSrgb, vision)), LabOfSrgb(SimulateOnScreen(secondSrgb, vision)));
}

}  // namespace content
