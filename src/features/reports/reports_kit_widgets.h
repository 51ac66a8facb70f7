#pragma once

// The two plain building blocks of the report pages: a bordered card and a section heading. Both
// take the report pages' looks from the application style sheet, so they follow a theme switch.

#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace reports {

// A box in the surface colour with a thin border and 14 around its content.
class ReportsSurface : public QFrame {
    Q_OBJECT
public:
    // Takes `child` (may be null: add to contentLayout() instead).
    explicit ReportsSurface(QWidget *child = nullptr, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }

private:
    QVBoxLayout *m_layout;
};

// A title (medium title type, weight 900) and, 2 below it, a muted subtitle; left-aligned,
// taking the width it gets. Texts are shown as plain text.
class ReportsSectionHeader : public QWidget {
    Q_OBJECT
public:
    ReportsSectionHeader(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

// Fills a report page's own background with `color` (a palette's page background).
void fillPageBackground(QWidget *page, const QColor &color);

}  // namespace reports
