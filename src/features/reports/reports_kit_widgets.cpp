/*
 * Builds the card and heading used on report pages and paints a page's background. Spacing is
 * fixed here, while the looks are attached through role names; the background instead goes through
 * the widget's palette.
 */
#include "features/reports/reports_kit_widgets.h"

#include "features/reports/reports_simple_ui.h"
#include "platform/ui/decorations.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using platform::ThemeTokens;

ReportsSurface::ReportsSurface(QWidget *child, QWidget *parent) : QFrame(parent), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("reportsSurface"));
    m_layout->setContentsMargins(14, 14, 14, 14);
    m_layout->setSpacing(0);
    // Adding the child to the layout makes the surface its parent and owner.
    if (child) m_layout->addWidget(child);
    platform::setRole(this, QStringLiteral("reportsSurface"));
}

ReportsSectionHeader::ReportsSectionHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent),
      m_title(platform::plainLabel(title, QStringLiteral("reportsSectionTitle"))),
      m_subtitle(platform::plainLabel(subtitle, QStringLiteral("reportsSectionSubtitle"))) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    // A hidden label takes no room, so an empty subtitle leaves neither a blank line nor the gap
    // of 2 under the title.
    m_subtitle->setVisible(!subtitle.isEmpty());
    platform::setRole(m_title, QStringLiteral("reportsSectionTitle"));
    platform::setRole(m_subtitle, QStringLiteral("reportsMutedSmall"));
}

QString ReportsSectionHeader::title() const { return m_title->text(); }
QString ReportsSectionHeader::subtitle() const { return m_subtitle->text(); }

void fillPageBackground(QWidget *page, const QColor &color) {
    // Qt does not paint a child widget's Window colour by itself unless auto-fill is on. Starting
    // from the page's current palette leaves its other colours as they were.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, color);
    page->setPalette(pal);
}

}  // namespace reports
