#pragma once

#include <QtGui/QColor>

namespace platform {

// A family of colours that share one hue and one colourfulness and differ only in tone
// (perceived lightness, 0 = black, 100 = white), the way Material 3 builds its colour roles.
// Tones are CIE L* values; hue and chroma are CIE LCh(ab). A chroma the sRGB gamut cannot
// show at a tone is reduced until the colour fits, so every tone is a real colour.
class TonalPalette {
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma);
    // Hue and chroma of `color`.
    static TonalPalette of(const QColor &color);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    QColor tone(double tone) const;

    // CIE L* of a colour (its tone).
    static double toneOf(const QColor &color);
    // LCh(ab) hue of a colour in degrees, 0 <= hue < 360.
    static double hueOf(const QColor &color);
    static double chromaOf(const QColor &color);
    // WCAG contrast ratio of two colours (1 to 21).
    static double contrast(const QColor &a, const QColor &b);

private:
    double m_hue = 0;
    double m_chroma = 0;
};

}  // namespace platform
