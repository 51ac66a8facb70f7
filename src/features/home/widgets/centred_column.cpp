/*
 * Builds a scroll area around a canvas whose only child is the width-limited content, and returns
 * the area with the content's column for the caller to fill.
 */
#include "features/home/widgets/centred_column.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace home {

CentredColumn CentredColumn::make(int maxWidth, int spacing) {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(16, 16, 16, 16);
    auto *content = new QWidget;
    content->setMaximumWidth(maxWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // Without an alignment, the content grows to its maximum and Qt centres it in the surplus: 600
    // in a 1000-wide canvas leaves 968 - 600 = 368, so 184 each side.
    centre->addWidget(content);
    scroll->setWidget(canvas);
    return {scroll, column};
}

}  // namespace home
