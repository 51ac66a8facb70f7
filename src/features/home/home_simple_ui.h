#pragma once

// The home page's visual kit, shared by the home page and every page, sheet and dialog it opens:
// a palette that follows the theme's brightness, a framed panel, a section header, the body of a
// bottom sheet and the look of text fields. Each piece repaints itself when the theme changes.

#include "platform/ui/theme_tokens.h"

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QVariantAnimation;
class QVBoxLayout;

namespace home {

// The kit's colours, from the theme in use: pages, panels, recessed panels and frames are the
// look's panel colours (core::AppTheme::panels); primary, text, secondary text (the sheets' one)
// and error the theme's.
struct HomeSimplePalette {
    bool isDark = false;
    QColor background;
    QColor surface;
    QColor mutedSurface;
    QColor border;
    QColor primary;
    QColor text;
    QColor mutedText;
    QColor error;

    static HomeSimplePalette of(const platform::ThemeTokens &tokens = platform::ThemeTokens::current());
};

// A panel in the surface colour (the muted one when `muted`), with a one-pixel frame in the
// border colour, `padding` inside and one child (set now or later with setChild).
class HomeSurface : public QWidget {
    Q_OBJECT
public:
    explicit HomeSurface(QWidget *child = nullptr, const QMargins &padding = QMargins(14, 14, 14, 14),
                         bool muted = false, QWidget *parent = nullptr);

    // Replaces the child (the old one is deleted).
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted);
    // The fill it paints now.
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QWidget *m_child = nullptr;
    bool m_muted;
};

// The title of a section with the fixed line about access below it, in the kit's text colours.
class HomeSectionHeader : public QWidget {
    Q_OBJECT
public:
    static inline const QString subtitleText = QStringLiteral("Dodjela pristupa i pregled korisnika za ovu radnju.");

    explicit HomeSectionHeader(const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

// The body of a bottom sheet: the surface colour (eased over 200 ms when the theme changes), a
// border line on the top edge only, `padding` inside and one child.
class HomeSheetFrame : public QWidget {
    Q_OBJECT
public:
    explicit HomeSheetFrame(QWidget *child = nullptr, const QMargins &padding = QMargins(16, 16, 16, 16),
                            QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    QColor fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followTheme();

    QVBoxLayout *m_layout;
    QWidget *m_child = nullptr;
    QColor m_fill;
    QVariantAnimation *m_animation;
};

// The look of the kit's text fields: dense, 10 inside on every side, filled with the surface
// colour, framed in the border colour, and in the primary colour while focused. A field shows the
// hint while empty (the label when there is no hint); withLabel() puts the label above it.
struct HomeInputDecoration {
    QString labelText;
    QString hintText;

    // Gives the field the look (the style sheet's "homeInput" role, which follows a theme change)
    // and sets its placeholder and accessible name.
    void applyTo(QLineEdit *field) const;
    void applyTo(QPlainTextEdit *field) const;
    void applyTo(QTextEdit *field) const;
    // The field with the label in the muted text colour above it (the field alone without a label).
    QWidget *withLabel(QWidget *field) const;
};

HomeInputDecoration homeInputDecoration(const QString &labelText = {}, const QString &hintText = {});

}  // namespace home
