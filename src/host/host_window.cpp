/*
 * Builds the main window and swaps its central widget as the start proceeds: a starting page or a
 * failure page first, then the application's root view or a failure page. Each swap goes through
 * setCentralWidget, which takes ownership of the new widget and deletes the one before it, so no
 * pointer to an earlier page may be kept.
 */
#include "host/host_window.h"

#include "host/host_rules.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace host {

HostWindow::HostWindow(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("hostWindow"));
    setWindowTitle(QString::fromWCharArray(kMainWindowTitle));
    // The place and size the window returns to when the user leaves the maximised state.
    setGeometry(10, 10, 1280, 720);
    setMinimumSize(900, 600);
}

void HostWindow::openMaximised(const QString &startProblem, bool english) {
    // The page goes in before the window is shown, so the window never appears empty.
    if (startProblem.isEmpty()) showStarting(english);
    else showStartFailure(startProblem);
    showMaximized();
}

void HostWindow::setRoot(QWidget *root) { setCentralWidget(root); }

void HostWindow::showStarting(bool english) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("startingPage"));
    auto *layout = new QVBoxLayout(page);
    // Equal stretches above and below keep the text in the vertical middle at any window height.
    layout->addStretch();
    auto *text = new QLabel(english ? QStringLiteral("Starting…") : QStringLiteral("Pokretanje…"));
    text->setObjectName(QStringLiteral("startingText"));
    text->setProperty("zdRole", QStringLiteral("title"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    setCentralWidget(page);
}

void HostWindow::showStartFailure(const QString &message) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("startFailurePage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(14);
    layout->addStretch();
    auto *title = new QLabel(QStringLiteral("Zentavo Desk se ne može pokrenuti"));
    title->setProperty("zdRole", QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("startFailureText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // The message may hold paths or error text; as plain text, a "<" or "&" in it is shown
    // literally instead of being read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Zatvori"));
    close->setObjectName(QStringLiteral("startFailureClose"));
    // Closing the last visible window also ends the event loop by Qt's default.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    layout->addStretch();
    setCentralWidget(page);
}

}  // namespace host
