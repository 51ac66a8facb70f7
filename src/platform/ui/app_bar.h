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
    // Puts `widget` at the bar's right end, after the actions added before it.
    void addAction(QWidget *widget);
    // An icon button at the right end that runs `onPressed`.
    QToolButton *addIconAction(const QString &objectName, const QString &icon, const QString &tooltip,
                               std::function<void()> onPressed);

private:
    QLabel *m_title;
    QToolButton *m_back = nullptr;
};

}  // namespace platform
