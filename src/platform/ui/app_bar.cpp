/*
 * Builds a bar of fixed height with a title, an optional back button on its left and actions on
 * its right. The widgets sit in one horizontal layout, which makes the bar their parent and so
 * their owner.
 */
#include "platform/ui/app_bar.h"

#include "platform/ui/icon.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace platform {

AppBar::AppBar(const QString &title, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("appBar"));
    setProperty("zdRole", QStringLiteral("appBar"));
    setFixedHeight(56);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(8);
    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setProperty("zdRole", QStringLiteral("appBarTitle"));
    // The stretch of 1 gives the title the spare width and pushes the actions to the right edge.
    layout->addWidget(m_title, 1);
}

// The button is created once; a later call changes its tooltip and handler and returns the same
// button.
QToolButton *AppBar::addBackButton(std::function<void()> onBack, const QString &tooltip) {
    if (!m_back) {
        m_back = new QToolButton;
        m_back->setObjectName(QStringLiteral("appBarBack"));
        m_back->setIcon(platform::materialIcon(QStringLiteral("arrow_back")));
        m_back->setIconSize(QSize(22, 22));
        m_back->setAutoRaise(true);
        m_back->setCursor(Qt::PointingHandCursor);
        // Position 0 puts it before the title. The cast relies on the constructor having set a
        // QHBoxLayout.
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, m_back);
    }
    m_back->setToolTip(tooltip);
    // Without this, a second call would leave the earlier handler connected and one click would
    // run both.
    disconnect(m_back, &QToolButton::clicked, nullptr, nullptr);
    connect(m_back, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack) onBack();
    });
    return m_back;
}

// Actions appear from left to right in the order they are added.
void AppBar::addAction(QWidget *widget) { layout()->addWidget(widget); }

QToolButton *AppBar::addIconAction(const QString &objectName, const QString &icon, const QString &tooltip,
                                   std::function<void()> onPressed) {
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(platform::materialIcon(icon));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    connect(button, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        // An empty function is allowed; the click then does nothing.
        if (onPressed) onPressed();
    });
    addAction(button);
    return button;
}

}  // namespace platform
