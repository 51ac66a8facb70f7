/*
 * Builds and paints the shared pieces of the home page's look. Colours come from
 * HomeSimplePalette::of(), a snapshot of the current theme, so painting code asks for a new one at
 * each paint and stores none. The panel only needs a repaint after a theme change, while the sheet
 * frame keeps its fill in m_fill and animates it from the old colour to the new. Panel and sheet
 * frame hold one child in a layout without spacing and swap it through the same helper. Labels and
 * text fields get role names instead, which leaves their colours to the application style sheet.
 */
#include "features/home/home_simple_ui.h"

#include "core/theme/app_theme.h"
#include "platform/ui/decorations.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace home {

namespace {

QVBoxLayout *paddedColumn(QWidget *owner, const QMargins &padding) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    return layout;
}

// Puts `child` in `layout` in place of `old` (deleted); returns the new child.
QWidget *replaceChild(QVBoxLayout *layout, QWidget *old, QWidget *child) {
    // Without this check, setting the child that is already in place would delete it and then put
    // the dead pointer back into the layout.
    if (old == child) return child;
    // Deleting null does nothing, so the first call from a constructor takes this path too. A
    // deleted widget leaves its layout by itself, and a null `child` then simply leaves the panel
    // empty.
    delete old;
    if (child) layout->addWidget(child);
    return child;
}

// A template because the three field classes each declare setPlaceholderText themselves; QWidget,
// their common base, has none.
template <class Field>
void decorate(Field *field, const HomeInputDecoration &decoration) {
    platform::setRole(field, QStringLiteral("homeInput"));
    // With the label "Ime" and no hint the placeholder reads "Ime"; with a hint as well, the hint
    // wins and the label remains the accessible name.
    field->setPlaceholderText(decoration.hintText.isEmpty() ? decoration.labelText : decoration.hintText);
    if (!decoration.labelText.isEmpty()) field->setAccessibleName(decoration.labelText);
}

}  // namespace

// Two sources are mixed here: the panel colours depend on nothing but the theme's brightness,
// while primary, text and error are taken from the tokens passed in.
HomeSimplePalette HomeSimplePalette::of(const platform::ThemeTokens &tokens) {
    HomeSimplePalette p;
    p.isDark = tokens.isDark();
    const core::PanelColors panels = core::AppTheme::panels(tokens.isDark());
    p.background = panels.background;
    p.surface = panels.surface;
    p.mutedSurface = panels.mutedSurface;
    p.border = panels.border;
    p.primary = tokens.primary;
    p.text = tokens.onSurface;
    // The sheets' secondary text, which the application style sheet's "sheetMuted" roles show.
    p.mutedText = tokens.sheetMuted;
    p.error = tokens.error;
    return p;
}

HomeSurface::HomeSurface(QWidget *child, const QMargins &padding, bool muted, QWidget *parent)
    : QWidget(parent), m_layout(paddedColumn(this, padding)), m_muted(muted) {
    setAttribute(Qt::WA_StyledBackground, false);
    setChild(child);
    // A repaint is enough, since paintEvent reads palette and radius afresh. With `this` as the
    // receiver, the connection ends when the panel is destroyed.
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void HomeSurface::setChild(QWidget *child) { m_child = replaceChild(m_layout, m_child, child); }

void HomeSurface::setMuted(bool muted) {
    if (muted == m_muted) return;
    m_muted = muted;
    update();
}

QColor HomeSurface::fillColor() const {
    const HomeSimplePalette p = HomeSimplePalette::of();
    return m_muted ? p.mutedSurface : p.surface;
}

void HomeSurface::paintEvent(QPaintEvent *) {
    const HomeSimplePalette p = HomeSimplePalette::of();
    const int radius = platform::ThemeTokens::current().cardRadius;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(p.border, 1));
    painter.setBrush(fillColor());
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the frame sharp and
    // inside the widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0
    // to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

HomeSectionHeader::HomeSectionHeader(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title)), m_subtitle(new QLabel) {
    m_title->setObjectName(QStringLiteral("homeSectionTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("homeSectionSubtitle"));
    m_subtitle->setWordWrap(true);
    // Rich text only for the line height; the text is the fixed one above.
    m_subtitle->setTextFormat(Qt::RichText);
    m_subtitle->setText(QStringLiteral("<div style=\"line-height:125%\">") + subtitleText.toHtmlEscaped() +
                        QStringLiteral("</div>"));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The labels were created without a parent. Adding the column to a row that is already
    // installed on this widget makes them its children, so they are destroyed with it.
    row->addLayout(column, 1);
    // Roles of the application style sheet: both follow every later theme by themselves.
    platform::setRole(m_title, QStringLiteral("sectionHeading"));
    platform::setRole(m_subtitle, QStringLiteral("sheetMutedSmall"));
}

HomeSheetFrame::HomeSheetFrame(QWidget *child, const QMargins &padding, QWidget *parent)
    : QWidget(parent),
      m_layout(paddedColumn(this, padding)),
      m_fill(HomeSimplePalette::of().surface),
      m_animation(new QVariantAnimation(this)) {
    m_animation->setDuration(200);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fill = value.value<QColor>();
        update();
    });
    setChild(child);
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, &HomeSheetFrame::followTheme);
}

void HomeSheetFrame::setChild(QWidget *child) { m_child = replaceChild(m_layout, m_child, child); }

void HomeSheetFrame::followTheme() {
    const QColor target = HomeSimplePalette::of().surface;
    // Stopped before anything else, so that a fade still running cannot carry on towards the
    // previous theme's colour.
    m_animation->stop();
    if (target == m_fill) return;
    // Starts from the colour on screen, not from the old theme's full colour, so a second theme
    // change in the middle of a fade continues without a jump.
    m_animation->setStartValue(m_fill);
    m_animation->setEndValue(target);
    m_animation->start();
}

void HomeSheetFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_fill);
    painter.setPen(QPen(HomeSimplePalette::of().border, 1));
    // The line sits at y 0.5, the middle of the first pixel row, so the one-pixel pen fills
    // exactly that row.
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

void HomeInputDecoration::applyTo(QLineEdit *field) const { decorate(field, *this); }

void HomeInputDecoration::applyTo(QPlainTextEdit *field) const { decorate(field, *this); }

void HomeInputDecoration::applyTo(QTextEdit *field) const { decorate(field, *this); }

// The result has no parent when a box is made, so the caller has to place it. The field becomes a
// child of the box and is deleted along with it.
QWidget *HomeInputDecoration::withLabel(QWidget *field) const {
    if (labelText.isEmpty()) return field;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(labelText);
    label->setObjectName(QStringLiteral("homeInputLabel"));
    label->setTextFormat(Qt::PlainText);
    platform::setRole(label, QStringLiteral("sheetMutedSmall"));
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

HomeInputDecoration homeInputDecoration(const QString &labelText, const QString &hintText) {
    HomeInputDecoration decoration;
    decoration.labelText = labelText;
    decoration.hintText = hintText;
    return decoration;
}

}  // namespace home
