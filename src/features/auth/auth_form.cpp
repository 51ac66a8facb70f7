/*
 * Builds the labelled fields, the password eye and the centred scrolling column that the account
 * screens are made of. Widgets are created without a parent and get one when they enter a layout
 * or the scroll area. The eye and the field's echo mode are set separately, so a page must change
 * both together.
 */
#include "features/auth/auth_form.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

namespace auth::detail {

QLineEdit *addLabelledField(QBoxLayout *column, const QString &objectName, const QString &label, QLabel **labelOut) {
    auto *caption = new QLabel(label);
    caption->setObjectName(objectName + QStringLiteral("Label"));
    QFont f = caption->font();
    f.setPixelSize(platform::ThemeTokens::current().notePixelSize);
    f.setWeight(QFont::DemiBold);
    caption->setFont(f);
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setMinimumHeight(46);
    // The buddy ties the label to its field for keyboard shortcuts and for assistive tools.
    caption->setBuddy(field);
    column->addWidget(caption);
    column->addSpacing(2);
    column->addWidget(field);
    if (labelOut) *labelOut = caption;
    return field;
}

void setHiddenText(QLineEdit *field, bool hidden) {
    field->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // A field that already has a role keeps it, so repeated toggling does not set the role again.
    if (!field->property("zdRole").isValid()) platform::setRole(field, QStringLiteral("password"));
}

QAction *addEyeButton(QLineEdit *field, const QString &objectName) {
    // The field owns the action that it creates here.
    auto *eye = field->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye->setObjectName(objectName);
    // Only the icon starts as hidden; the caller still has to hide the text and connect the
    // action.
    setEyeIcon(eye, true);
    return eye;
}

void setEyeIcon(QAction *eye, bool hidden) {
    // The icon and the tooltip describe what a click will do, not the present state.
    eye->setIcon(platform::materialIcon(hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off")));
    eye->setToolTip(hidden ? QStringLiteral("Prikaži lozinku") : QStringLiteral("Sakrij lozinku"));
}

QBoxLayout *centredColumn(QWidget *page, QBoxLayout *pageLayout) {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("authScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(24, 24, 24, 24);
    rows->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *columnWidget = new QWidget;
    columnWidget->setObjectName(QStringLiteral("authColumn"));
    columnWidget->setMaximumWidth(420);
    columnWidget->setMinimumWidth(300);
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The column takes the spare width first, up to its maximum, and the side stretches share the
    // rest: of 952 inside the margins, 420 go to the column and about 266 to each side. Below 348,
    // its minimum of 300 plus the margins, the area scrolls sideways.
    row->addWidget(columnWidget, 1);
    row->addStretch();
    rows->addLayout(row);
    rows->addStretch();
    // The scroll area takes ownership of the inner widget, whose layout must be set before this
    // call.
    scroll->setWidget(inner);
    pageLayout->addWidget(scroll, 1);
    Q_UNUSED(page);
    return column;
}

}  // namespace auth::detail
