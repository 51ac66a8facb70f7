/*
 * Nests a width-capped card between stretches so that it stays centred, and sets the theme's icon
 * and background colours in code, at construction and again whenever the theme changes.
 */
#include "platform/ui/blocking_card.h"

#include "platform/ui/change_notifier.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace platform {

BlockingCard::BlockingCard(int maxWidth, Background background, QWidget *parent)
    : QWidget(parent), m_background(background) {
    setAutoFillBackground(background == Background::Surface);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto *card = new Card;
    card->setMaximumWidth(maxWidth);
    m_column = new QVBoxLayout(card);
    m_column->setContentsMargins(32, 32, 32, 28);
    m_column->setSpacing(14);
    m_icon = new Icon(QStringLiteral("system_update"), 56);
    m_column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = new QLabel;
    m_title->setProperty("zdRole", QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_column->addWidget(m_title);
    m_message = new QLabel;
    m_message->setProperty("zdRole", QStringLiteral("subtitle"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_column->addWidget(m_message);

    // As wide as the window allows, up to the card's maximum, centred.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // With factors 1, 1000 and 1 the card gets nearly the whole row until it reaches its maximum;
    // then the stretches share the rest, so a 400-pixel card in a 1000-pixel row has about 300 on
    // each side.
    row->addWidget(card, 1000);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    // Runs after m_icon exists, because paintColours() uses it; the connection covers only later
    // changes.
    paintColours();
    connect(&ThemeTokens::changes(), &ChangeNotifier::changed, this, &BlockingCard::paintColours);
}

void BlockingCard::paintColours() {
    const ThemeTokens &tokens = ThemeTokens::current();
    // A transparent card keeps its inherited palette, as it does not fill its background.
    if (m_background == Background::Surface) {
        QPalette p = palette();
        p.setColor(QPalette::Window, tokens.surface);
        setPalette(p);
    }
    m_icon->setColor(tokens.primary);
}

}  // namespace platform
