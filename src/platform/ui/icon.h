#pragma once

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

namespace platform {

// An icon of the Material icon font, drawn by its ligature name ("home", "bar_chart").
// Without a colour of its own it takes the foreground colour of its palette, so it follows the
// text colour of whatever holds it.
class Icon : public QWidget {
    Q_OBJECT
public:
    explicit Icon(const QString &name = {}, int size = 24, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    int iconSize() const { return m_size; }
    void setIconSize(int size);
    QColor color() const { return m_color; }
    // An invalid colour follows the palette again.
    void setColor(const QColor &color);
    // False for a name the font does not have (nothing is drawn then).
    bool isKnown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
    QColor m_color;
};

// A QIcon that draws the named icon at any size: for buttons, menus and tool buttons. Without a
// colour the icon uses the application palette's text colour; disabled states are drawn faded.
QIcon materialIcon(const QString &name, const QColor &color = {});

}  // namespace platform
