#pragma once

// Labels for text that comes from documents or users: always plain text (a name holding markup
// shows as typed), wrapped to the room it gets.

#include <QtCore/QString>

class QColor;
class QLabel;

namespace platform {

// `role` and `tone` give it a look of the application style sheet: a type by role ("zdRole", as
// platform::setRole) and a colour by tone ("zdTone": a token's name), so that the look follows
// every later theme.
QLabel *plainLabel(const QString &text, const QString &objectName = {}, const QString &role = {},
                   const QString &tone = {});
QLabel *boldLabel(const QString &text, const QString &objectName = {});

// Gives `label` a text colour of its own through its palette, and a pixel size and weight through
// its font (0 and -1 keep the label's): for a text whose look belongs to its screen alone, not to a
// shared role. Returns `label`.
QLabel *tintLabel(QLabel *label, const QColor &color, int pixelSize = 0, int weight = -1);

}  // namespace platform
