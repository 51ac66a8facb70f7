/*
 * Measures the window around a widget; without a widget it assumes 1400, which counts as wide.
 */
#include "app/desktop_layout.h"

#include <QtWidgets/QWidget>

namespace app {

DesktopLayout DesktopLayout::of(const QWidget *context) {
    if (!context) return DesktopLayout(1400);
    const QWidget *window = context->window();
    return DesktopLayout(window ? window->width() : context->width());
}

}  // namespace app
