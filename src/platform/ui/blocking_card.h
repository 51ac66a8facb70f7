#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace platform {

class Icon;

// The card that stands for the whole application while it may not go on (a newer version is
// required, the server is under maintenance): centred, as wide as the window allows up to
// `maxWidth`, with the update icon in the primary colour, a title, a message, and below them what
// the caller adds to column() (buttons, progress). The caller names the parts (objectName).
class BlockingCard : public QWidget {
    Q_OBJECT
public:
    enum class Background {
        Transparent,  // inside a page that paints its own
        Surface,      // covers the window in the surface colour
    };

    explicit BlockingCard(int maxWidth, Background background = Background::Transparent, QWidget *parent = nullptr);

    Icon *icon() const { return m_icon; }
    QLabel *title() const { return m_title; }
    QLabel *message() const { return m_message; }
    // The card's column, below the message.
    QVBoxLayout *column() const { return m_column; }

private:
    void paintColours();

    Background m_background;
    Icon *m_icon;
    QLabel *m_title;
    QLabel *m_message;
    QVBoxLayout *m_column;
};

}  // namespace platform
