#pragma once

#include <QtCore/QString>

namespace platform {

// A push button's selectors at every state: a look that stands in for a screen's own sheet holds
// at hover, press and while disabled, as that sheet did.
inline QString everyState(const QString &role, const QString &extra = {}) {
    const QString b = QStringLiteral("QPushButton[zdRole=\"%1\"]%2").arg(role, extra);
    return b + QStringLiteral(", ") + b + QStringLiteral(":hover, ") + b + QStringLiteral(":pressed, ") + b +
           QStringLiteral(":disabled");
}

// The same for a tool button, whose application rules tint it at hover and press.
inline QString everyToolState(const QString &role, const QString &extra = {}) {
    const QString b = QStringLiteral("QToolButton[zdRole=\"%1\"]%2").arg(role, extra);
    return b + QStringLiteral(", ") + b + QStringLiteral(":hover, ") + b + QStringLiteral(":pressed");
}

}  // namespace platform
