/*
 * Puts the given navigator alone into a layout without margins or spacing; with a null navigator
 * the frame stays empty and navigator() returns null.
 */
#include "features/calendar/calendar_flow_scope.h"

#include <QtWidgets/QVBoxLayout>

namespace calendar {

CalendarFlowScope::CalendarFlowScope(QWidget *navigator, QWidget *parent) : QWidget(parent), m_navigator(navigator) {
    setObjectName(QStringLiteral("calendarFlowScope"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (navigator) layout->addWidget(navigator);
}

}  // namespace calendar
