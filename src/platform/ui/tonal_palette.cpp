/*
 * Converts between sRGB and CIE Lab, and makes the tones of a palette from its hue and chroma.
 * Reading a colour goes from sRGB to linear light, to XYZ, to Lab, whose polar form gives hue and
 * chroma. tone() runs the same steps backwards and lowers the chroma when the result does not fit
 * sRGB. contrast() needs only the linear channels and skips Lab.
 */
#include "platform/ui/tonal_palette.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
// D65 reference white.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;

double linearize(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double delinearize(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// A cube root with a straight line near zero, where the root would be too steep. The two parts
// meet at t = (6/29)^3, where both give 6/29; labFInv therefore switches at 6/29.
double labF(double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}
double labFInv(double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

struct Lab {
    double l, a, b;
};

// Each matrix row sums to the matching white value, so white gives fx = fy = fz = 1, that is L 100
// with a and b at 0.
Lab toLab(const QColor &c) {
    const double r = linearize(c.redF()), g = linearize(c.greenF()), b = linearize(c.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kXn), fy = labF(y / kYn), fz = labF(z / kZn);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Linear sRGB of a Lab colour; may lie outside 0..1 when the colour is out of gamut.
void labToLinear(const Lab &lab, double &r, double &g, double &b) {
    const double fy = (lab.l + 16) / 116, fx = fy + lab.a / 500, fz = fy - lab.b / 200;
    const double x = kXn * labFInv(fx), y = kYn * labFInv(fy), z = kZn * labFInv(fz);
    r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
}

bool inGamut(double r, double g, double b) {
    // The tolerance keeps rounding errors from rejecting colours on the gamut's edge; fromLinear
    // clamps the tiny excess.
    constexpr double e = 1e-7;
    return r >= -e && r <= 1 + e && g >= -e && g <= 1 + e && b >= -e && b <= 1 + e;
}

Lab fromLch(double l, double c, double hueDeg) {
    const double h = hueDeg * kPi / 180.0;
    return {l, c * std::cos(h), c * std::sin(h)};
}

QColor fromLinear(double r, double g, double b) {
    auto ch = [](double v) { return std::clamp(delinearize(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(ch(r)), float(ch(g)), float(ch(b)));
}

double relativeLuminance(const QColor &c) {
    return 0.2126 * linearize(c.redF()) + 0.7152 * linearize(c.greenF()) + 0.0722 * linearize(c.blueF());
}

}  // namespace

TonalPalette::TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(std::max(0.0, chroma)) {}

TonalPalette TonalPalette::of(const QColor &color) { return TonalPalette(hueOf(color), chromaOf(color)); }

QColor TonalPalette::tone(double tone) const {
    const double l = std::clamp(tone, 0.0, 100.0);
    // The two ends are fixed as pure black and white, whatever the chroma.
    if (l <= 0) return QColor(0, 0, 0);
    if (l >= 100) return QColor(255, 255, 255);
    double r, g, b;
    labToLinear(fromLch(l, m_chroma, m_hue), r, g, b);
    if (inGamut(r, g, b)) return fromLinear(r, g, b);
    // The most colourful in-gamut colour of this hue and tone; grey (chroma 0) always fits.
    double lo = 0, hi = m_chroma;
    // Bisection: lo fits the gamut throughout and hi does not. With a chroma of 80 and a limit
    // near 50, 40 fits and becomes lo, then 60 fails and becomes hi. Forty halvings shrink the
    // interval to a negligible width.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        labToLinear(fromLch(l, mid, m_hue), r, g, b);
        (inGamut(r, g, b) ? lo : hi) = mid;
    }
    // The last chroma tried may have been outside the gamut, so the colour is computed again from
    // lo.
    labToLinear(fromLch(l, lo, m_hue), r, g, b);
    return fromLinear(r, g, b);
}

double TonalPalette::toneOf(const QColor &color) { return toLab(color).l; }

double TonalPalette::hueOf(const QColor &color) {
    const Lab lab = toLab(color);
    double h = std::atan2(lab.b, lab.a) * 180.0 / kPi;
    // atan2 gives -180 to 180 degrees; -90 becomes 270.
    if (h < 0) h += 360;
    return h;
}

double TonalPalette::chromaOf(const QColor &color) {
    const Lab lab = toLab(color);
    return std::hypot(lab.a, lab.b);
}

double TonalPalette::contrast(const QColor &a, const QColor &b) {
    double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The lighter colour goes on top, so the argument order does not matter. White and black give
    // 1.05 / 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

}  // namespace platform
