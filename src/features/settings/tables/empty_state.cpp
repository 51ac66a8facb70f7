/*
 * Lays out a vertically centred placeholder whose button runs a callback supplied by the caller.
 * The class keeps no members, as the child widgets and the click connection hold everything needed
 * after construction.
 */
#include "features/settings/tables/empty_state.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables::detail {

EmptyState::EmptyState(const QString &icon, const QString &title, const QString &message, const QString &actionLabel,
                       std::function<void()> onAction, const QString &name, QWidget *parent)
    : QWidget(parent) {
    setObjectName(name);
    const auto &t = platform::ThemeTokens::current();
    auto *v = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height equally, which keeps the content
    // in the middle.
    v->addStretch();
    auto *glyph = new platform::Icon(icon, 64);
    glyph->setColor(platform::ThemeTokens::withAlpha(t.onSurface, 0.4));
    v->addWidget(glyph, 0, Qt::AlignCenter);
    auto *heading = new QLabel(title);
    platform::setRole(heading, QStringLiteral("sheetHeading"));
    v->addWidget(heading, 0, Qt::AlignCenter);
    auto *text = new QLabel(message);
    // Added without an alignment flag, the label can take the full width and wrap there, while its
    // own alignment centres the lines.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    platform::setRole(text, QStringLiteral("subtitle"));
    v->addWidget(text);
    auto *button = new QPushButton(platform::materialIcon(QStringLiteral("add")), actionLabel);
    button->setObjectName(name + QStringLiteral("Action"));
    // The callback is captured by value, so it outlives the constructor argument. Calling an empty
    // std::function would throw, hence the test.
    connect(button, &QPushButton::clicked, this, [onAction] {
        if (onAction) onAction();
    });
    v->addWidget(button, 0, Qt::AlignCenter);
    v->addStretch();
}

}  // namespace settings::tables::detail
