/*
 * Builds a fixed, vertically centred column of icon, page name, note and optional details in the
 * constructor. The texts are set once here, so another language or other details need a new page.
 */
#include "platform/ui/placeholder_page.h"

#include "platform/ui/icon.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace platform {

PlaceholderPage::PlaceholderPage(const QString &pageName, const QStringList &details, NoteLanguage language,
                                 QWidget *parent)
    : QWidget(parent), m_pageName(pageName), m_details(details) {
    // The page name is part of the object name, so two placeholder pages can be told apart:
    // "Orders" gives "placeholderPage:Orders".
    setObjectName(QStringLiteral("placeholderPage:") + pageName);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(10);
    // This stretch and the one at the end share the spare height equally, which keeps the column
    // in the middle.
    layout->addStretch();

    // Created without a parent, like the labels below; adding it to the layout makes the page its
    // owner.
    auto *icon = new platform::Icon(QStringLiteral("construction"), 40);
    icon->setObjectName(QStringLiteral("placeholderIcon"));
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto *title = new QLabel(pageName);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setProperty("zdRole", QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *note = new QLabel(language == NoteLanguage::English ? QStringLiteral("This screen is not available yet.")
                                                              : QStringLiteral("Ovaj ekran još nije dostupan."));
    note->setObjectName(QStringLiteral("placeholderNote"));
    note->setProperty("zdRole", QStringLiteral("subtitle"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);

    // Without details no label is added, so no empty line or extra spacing appears.
    if (!details.isEmpty()) {
        auto *detail = new QLabel(details.join(u'\n'));
        detail->setObjectName(QStringLiteral("placeholderDetails"));
        detail->setProperty("zdRole", QStringLiteral("subtitle"));
        detail->setAlignment(Qt::AlignCenter);
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detail->setWordWrap(true);
        layout->addWidget(detail);
    }
    layout->addStretch();
}

}  // namespace platform
