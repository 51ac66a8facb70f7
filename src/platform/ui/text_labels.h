#pragma once

// Labels for text that comes from documents or users: always plain text (a name holding markup
// shows as typed), wrapped to the room it gets.

#include <QtCore/QString>

class QLabel;

namespace platform {

QLabel *plainLabel(const QString &text, const QString &objectName = {}, const QString &styleSheet = {});
QLabel *boldLabel(const QString &text, const QString &objectName = {});

}  // namespace platform
