#pragma once

// The shared look of the availability and closed-days screens: cards, headers, time fields,
// switch tiles, the status pill, error boxes and the slot-start preview, from the theme's
// brightness and one orange accent. Only the accent tint of an enabled day and the error tint
// of error boxes and the clear action carry meaning.

#include "l10n/app_localizations.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtGui/QColor>

#include <utility>

class QComboBox;
class QFrame;
class QPushButton;
class QToolButton;
class QWidget;

namespace platform {
class Pill;
class Switch;
}  // namespace platform

namespace settings {

struct TerminUi {
    static QColor accent();
    static bool dark();

    static QFrame *card();
    static QFrame *errorBox();
    static QWidget *sectionHeader(const QString &icon, const QString &title, const QString &subtitle, bool compact);
    static QWidget *iconTile(const QString &icon, bool accentTint);
    static QToolButton *glassIconButton(const QString &icon);
    static QToolButton *tinyDeleteAction();

    enum class Status { Saving, Dirty, Saved };
    static platform::Pill *statusPill(Status status, const QString &text);
    static void styleAccentButton(QPushButton *button);

    // A read-only field: the label over the value with a clock icon; its value label is named
    // "timeFieldValue".
    static QPushButton *timeField(const QString &label, const QString &value);
    static void setTimeFieldValue(QPushButton *field, const QString &value);
    static QComboBox *periodPicker(const QList<int> &choices, int current);
    static QWidget *labelled(const QString &label, QWidget *field);
    // The tile and its switch (named `switchName`).
    static std::pair<QWidget *, platform::Switch *> switchTile(const QString &title, const QString &subtitle,
                                                               bool value, const QString &switchName);
    static QWidget *subBlock(const QString &title, const QString &trailing, QWidget *content,
                             const QString &objectName);
    // The starts of the first 240 slots, or the text for none.
    static QWidget *slotsWrapStartOnly(const QVariantList &slotList, const l10n::AppLocalizations &l10n);

    // The looks of the working-hours screens by role (platform::setRole): a page's big title, a
    // quiet box around a line of text, a chip around a time (a label or a tool button).
    static inline const QString kPageTitleRole = QStringLiteral("terminPageTitle");
    static inline const QString kMutedBoxRole = QStringLiteral("terminMutedBox");
    static inline const QString kChipRole = QStringLiteral("terminChip");
};

}  // namespace settings
