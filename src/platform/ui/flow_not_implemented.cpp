/*
 * Fills an empty page with an app bar and, centred in the room below it, an icon above two texts.
 * The theme's sizes and the icon's colour are read once, while the page is built.
 */
#include "platform/ui/flow_not_implemented.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace platform {

void layOutFlowNotImplemented(QWidget *page, const QString &title, const QString &message, const QString &details,
                              int messagePixelSize) {
    const ThemeTokens &t = ThemeTokens::current();
    // Constructing the layout with the page installs it there, hence the need for a page without
    // one; widgets added to it become the page's children.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(title));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the one after the details share the spare height equally, which keeps the
    // block in the vertical middle.
    column->addStretch();
    auto *icon = new Icon(QStringLiteral("info"), 40);
    icon->setColor(t.primary);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("flowMessage"));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setTextFormat(Qt::PlainText);
    // Zero or a negative size leaves the font alone, as QFont doesn't accept pixel sizes below 1.
    if (messagePixelSize > 0) {
        QFont font = messageLabel->font();
        font.setPixelSize(messagePixelSize);
        messageLabel->setFont(font);
    }
    column->addWidget(messageLabel);
    auto *detailsLabel = new QLabel(details);
    detailsLabel->setObjectName(QStringLiteral("flowDetails"));
    detailsLabel->setAlignment(Qt::AlignCenter);
    detailsLabel->setTextFormat(Qt::PlainText);
    QFont small = detailsLabel->font();
    small.setPixelSize(t.smallPixelSize);
    detailsLabel->setFont(small);
    setRole(detailsLabel, QStringLiteral("soft"));
    column->addWidget(detailsLabel);
    column->addStretch();
    // The stretch gives the body all the height the app bar leaves.
    layout->addWidget(body, 1);
}

}  // namespace platform
