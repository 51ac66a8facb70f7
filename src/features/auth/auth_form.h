#pragma once

// Pieces shared by the sign-in and registration screens.

#include <QtCore/QString>

class QAction;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace auth::detail {

// A field with its label above it, added to `column`.
QLineEdit *addLabelledField(QBoxLayout *column, const QString &objectName, const QString &label,
                            QLabel **labelOut = nullptr);
// Makes a field hide its text with "•".
void setHiddenText(QLineEdit *field, bool hidden);
// The eye button at the end of a password field.
QAction *addEyeButton(QLineEdit *field, const QString &objectName);
void setEyeIcon(QAction *eye, bool hidden);
// The centred column, at most 420 wide, of both screens; `page` gets the scrolling frame.
QBoxLayout *centredColumn(QWidget *page, QBoxLayout *pageLayout);

}  // namespace auth::detail
