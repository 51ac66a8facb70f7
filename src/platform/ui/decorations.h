#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

namespace platform {

// A rounded card in the theme's card colour (optionally with an outline), for grouping content.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr, bool outlined = false);
};

// A small rounded label, fully rounded ends: statuses, tags, counters.
class Pill : public QWidget {
    Q_OBJECT
public:
    explicit Pill(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // Colours; invalid ones follow the theme (primary container and its text colour).
    void setColors(const QColor &background, const QColor &foreground);
    void setBold(bool bold);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

    QString m_text;
    QColor m_background;
    QColor m_foreground;
    bool m_bold = false;
    int m_padH = 10;
    int m_padV = 3;
};

// A count badge: a small pill in white on the primary colour. Hidden while the count is 0 or
// less; "99+" above 99.
class Badge : public Pill {
    Q_OBJECT
public:
    explicit Badge(QWidget *parent = nullptr);
    int count() const { return m_count; }
    void setCount(int count);
    static QString label(int count);

private:
    int m_count = 0;
};

// A one-pixel line in the theme's divider colour.
QFrame *makeDivider(QWidget *parent = nullptr);

// The short rounded bar at the top of a bottom sheet ("sheetDragHandle").
QFrame *makeSheetHandle(QWidget *parent = nullptr);

// Sets a push button's look ("text", "outlined", "tonal", "danger", "dangerText"; "" = filled).
void setButtonVariant(QWidget *button, const QString &variant);

// Shows an outlined chip as the chosen one of its row, or as one of the others.
void setButtonSelected(QWidget *button, bool selected);

// Gives `widget` one of the application style sheet's shared looks (the "zdRole" roles listed at
// ThemeTokens::styleSheet), restyled at once; the look follows every later theme.
void setRole(QWidget *widget, const QString &role);

// The same for a frame around whole pages: restyles the widget alone (not what it holds), and
// only when the role changes.
void setFrameRole(QWidget *widget, const QString &role);

}  // namespace platform
