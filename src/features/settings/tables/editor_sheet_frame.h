#pragma once

// The frame the floor plan editor's sheets share: a surface with rounded top corners, a grab
// bar, a title row with a close button, and the content below it.

#include <QtWidgets/QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace settings::tables {

class EditorSheetFrame : public QFrame {
    Q_OBJECT
public:
    enum class TitleSize { Large, Medium };
    EditorSheetFrame(const QString &title, const QString &objectName, TitleSize size = TitleSize::Medium,
                     QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }
    QLabel *titleLabel() const { return m_title; }
    QToolButton *closeButton() const { return m_close; }

    // Closes the sheet that shows `content` without a value.
    static void dismissSheetOf(QWidget *content);

private:
    QLabel *m_title;
    QToolButton *m_close;
    QVBoxLayout *m_body;
};

// A bold one-line label, a muted smaller one (texts always plain).
QLabel *sheetHeading(const QString &text, const QString &objectName = {});
QLabel *mutedLabel(const QString &text, const QString &objectName = {});

}  // namespace settings::tables
