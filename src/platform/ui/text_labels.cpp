#include "platform/ui/text_labels.h"

#include <QtWidgets/QLabel>

namespace platform {

QLabel *plainLabel(const QString &text, const QString &objectName, const QString &styleSheet) {
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    if (!styleSheet.isEmpty()) l->setStyleSheet(styleSheet);
    return l;
}

QLabel *boldLabel(const QString &text, const QString &objectName) {
    QLabel *l = plainLabel(text, objectName);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace platform
