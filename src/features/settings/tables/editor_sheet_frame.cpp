/*
 * Builds the sheets' common layout once, in the constructor, as a column that ends in an empty
 * body layout for callers to fill through body(). The close button goes through dismissSheetOf,
 * which looks up the modal overlay from a widget and dismisses it. Two free functions make
 * matching labels for the content.
 */
#include "features/settings/tables/editor_sheet_frame.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

EditorSheetFrame::EditorSheetFrame(const QString &title, const QString &objectName, TitleSize size, QWidget *parent)
    : QFrame(parent) {
    setObjectName(objectName);
    const auto &t = platform::ThemeTokens::current();
    platform::setRole(this, QStringLiteral("editorSheetFrame"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 10, 20, 20);
    outer->setSpacing(10);

    auto *grab = new QFrame;
    grab->setObjectName(QStringLiteral("sheetGrabBar"));
    grab->setFixedSize(40, 4);
    platform::setRole(grab, QStringLiteral("sheetHandle"));
    outer->addWidget(grab, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout;
    // Child names are derived from the frame's own: "x" gives "xTitle" and "xClose".
    m_title = platform::plainLabel(title, objectName + QStringLiteral("Title"));
    QFont f = m_title->font();
    f.setPixelSize(size == TitleSize::Large ? t.titlePixelSize : t.fontPixelSize + 4);
    f.setWeight(QFont::Black);
    m_title->setFont(f);
    m_title->setWordWrap(false);
    row->addWidget(m_title, 1);
    m_close = new QToolButton;
    m_close->setObjectName(objectName + QStringLiteral("Close"));
    m_close->setIcon(platform::materialIcon(QStringLiteral("close")));
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(22, 22));
    // The QPointer becomes null once the frame is destroyed, so the handler cannot pass on a
    // dangling pointer.
    const QPointer<EditorSheetFrame> self(this);
    connect(m_close, &QToolButton::clicked, this, [self] {
        if (self) dismissSheetOf(self);
    });
    row->addWidget(m_close);
    // The title and the close button were created without a parent; they become children of the
    // frame here, when their row joins its layout.
    outer->addLayout(row);

    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    outer->addLayout(m_body);
}

// Without an overlay around the content, nothing happens.
void EditorSheetFrame::dismissSheetOf(QWidget *content) {
    if (auto *overlay = platform::ModalOverlay::of(content)) overlay->dismiss();
}

QLabel *sheetHeading(const QString &text, const QString &objectName) {
    QLabel *l = platform::boldLabel(text, objectName);
    return l;
}

QLabel *mutedLabel(const QString &text, const QString &objectName) {
    const auto &t = platform::ThemeTokens::current();
    QLabel *l = platform::plainLabel(text, objectName);
    QFont f = l->font();
    // Two pixels below the theme's size, but at least 10: 14 gives 12, and 11 gives 10.
    f.setPixelSize(std::max(10, t.fontPixelSize - 2));
    l->setFont(f);
    platform::setRole(l, QStringLiteral("subtitle"));
    return l;
}

}  // namespace settings::tables
