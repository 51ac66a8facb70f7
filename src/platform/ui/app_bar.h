#pragma once

#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace platform {

// A page's top bar: an optional back button and the title.
class AppBar : public QFrame {
    Q_OBJECT
public:
    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    // Shows a back arrow that runs `onBack`.
    QToolButton *addBackButton(std::function<void()> onBack, const QString &tooltip);

private:
    QLabel *m_title;
    QToolButton *m_back = nullptr;
};

}  // namespace platform
