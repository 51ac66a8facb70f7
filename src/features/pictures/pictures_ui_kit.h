#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace platform {
class Icon;
}

namespace pictures::detail {

// The pictures screens' look, from the theme: the accent is the theme's primary colour.
struct UiTokens {
    QColor accent, onAccent, card, border, text, muted, error, background, scrim, imageGround;
    QColor onImage;  // signs and captions on the dark veil over a picture

    static UiTokens current();
    static QString css(const QColor &c, double alpha = -1);
};

// A round icon button (back, delete).
QToolButton *circleIconButton(const QString &icon, const QString &objectName, const QString &tooltip = {});

// Back button and title; the back button closes the top page of the page's navigator when there
// is one below it. `trailing` (may be null) sits at the right end.
class TopBar : public QWidget {
    Q_OBJECT
public:
    TopBar(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);
};

// A small rounded label; a highlighted chip has the accent for its text and a tint of it.
class InfoChip : public QLabel {
    Q_OBJECT
public:
    InfoChip(const QString &text, bool highlighted, const QString &objectName, QWidget *parent = nullptr);
    bool isHighlighted() const { return m_highlighted; }

private:
    bool m_highlighted;
};

// A card with an icon, a title, a subtitle and its content below.
class SectionCard : public QFrame {
    Q_OBJECT
public:
    SectionCard(const QString &icon, const QString &title, const QString &subtitle, QWidget *content,
                const QString &objectName, QWidget *parent = nullptr);
};

// An icon in a circle, a title, a sentence and an optional button, centred in a card.
class EmptyStateCard : public QFrame {
    Q_OBJECT
public:
    EmptyStateCard(const QString &icon, const QString &title, const QString &text, QWidget *button,
                   const QString &objectName, QWidget *parent = nullptr);
};

// A picture loaded from a stored address, scaled to cover its rectangle; the broken-picture sign
// when it cannot be loaded, a plain picture sign when there is no address. It is fetched when it
// is first painted (at once when the loader holds it).
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Loaded, Broken };

    NetworkImage(const QString &url, int radius, QWidget *parent = nullptr);
    State state() const { return m_state; }
    const QString &url() const { return m_url; }
    void finish(std::optional<QImage> image);

signals:
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The size the picture is decoded at for this widget.
    QSize shownSize() const;

    QString m_url;
    int m_radius;
    State m_state;
    bool m_started = false;
    QImage m_image;
    platform::Icon *m_sign;
};

// The page's snack bar.
void showSnack(QWidget *page, const QString &text);

// A dimming layer over its parent that takes every click, with a progress sign in its middle.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget *parent);
    void setBusy(bool busy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace pictures::detail
