#pragma once

// The one-field text prompt of the tables settings screens: a title, a focused field with a hint
// and an initial text, "Cancel" and "Save". Each caller gives its own title and hint.

#include "l10n/app_localizations.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace settings::tables {

// The text as typed (not trimmed, possibly empty) for "Save" or Enter; none for "Cancel" or a
// tap outside.
QCoro::Task<std::optional<QString>> askText(QWidget *context, QString title, QString hint, QString initial,
                                            bool english);

}  // namespace settings::tables
