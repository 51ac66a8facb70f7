#pragma once

// The manual reservation sheet's palette: the theme's sheet colours under the names the sheet's
// painters and icons use (its text styles and frames are roles of the application style sheet).

#include <QtGui/QColor>

namespace calendar::detail {

struct ReserveUiTokens {
    bool dark = false;
    QColor bgTop, bgBottom, surface, surface2, accent, textPrimary, textSecondary, border, inputFill;

    // The set for the theme in use. Views keep the reference: it stays valid, one set per
    // brightness, refreshed from the theme on every call.
    static const ReserveUiTokens &current();
};

}  // namespace calendar::detail
