/*
 * Builds labels that never interpret markup and adjusts their look. plainLabel() is the base and
 * boldLabel() builds on it, while tintLabel() changes a label that exists already. New labels have
 * no parent, so the caller must place or delete them.
 */
#include "platform/ui/text_labels.h"

#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtWidgets/QLabel>

namespace platform {

QLabel *plainLabel(const QString &text, const QString &objectName, const QString &role, const QString &tone) {
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    // Set before the label is first polished, so no restyle is needed.
    if (!role.isEmpty()) l->setProperty("zdRole", role);
    if (!tone.isEmpty()) l->setProperty("zdTone", tone);
    return l;
}

QLabel *boldLabel(const QString &text, const QString &objectName) {
    QLabel *l = plainLabel(text, objectName);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel *tintLabel(QLabel *label, const QColor &color, int pixelSize, int weight) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // The font is set only when a size or weight is asked for; otherwise the label would stop
    // following later changes of the inherited font.
    if (pixelSize > 0 || weight >= 0) {
        QFont font = label->font();
        if (pixelSize > 0) font.setPixelSize(pixelSize);
        if (weight >= 0) font.setWeight(QFont::Weight(weight));
        label->setFont(font);
    }
    return label;
}

}  // namespace platform
