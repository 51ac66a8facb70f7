#include "features/reports/reports_kit_widgets.h"

#include "features/reports/reports_simple_ui.h"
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
    if (child) m_layout->addWidget(child);
    applyLook();
    connect(&ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, &ReportsSurface::applyLook);
}

void ReportsSurface::applyLook() {
    const ReportsSimpleUi ui = ReportsSimpleUi::of();
    // The selector keeps the frame's look off the widgets inside it.
    setStyleSheet(QStringLiteral("reports--ReportsSurface { background-color: %1; border: 1px solid %2;"
                                 " border-radius: %3px; }")
                      .arg(ThemeTokens::css(ui.surface), ThemeTokens::css(ui.border))
                      .arg(ThemeTokens::current().cardRadius));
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
    m_subtitle->setVisible(!subtitle.isEmpty());
    applyLook();
    connect(&ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, &ReportsSectionHeader::applyLook);
}

QString ReportsSectionHeader::title() const { return m_title->text(); }
QString ReportsSectionHeader::subtitle() const { return m_subtitle->text(); }

void ReportsSectionHeader::applyLook() {
    const ReportsSimpleUi ui = ReportsSimpleUi::of();
    m_title->setStyleSheet(platform::ThemeTokens::current()
                               .fill(QStringLiteral("color: %1; font-size: {subtitlePixelSize}px; font-weight: 900;"))
                               .arg(ThemeTokens::css(ui.text)));
    m_subtitle->setStyleSheet(platform::ThemeTokens::current()
                                  .fill(QStringLiteral("color: %1; font-size: {smallPixelSize}px;"))
                                  .arg(ThemeTokens::css(ui.mutedText)));
}

void fillPageBackground(QWidget *page, const QColor &color) {
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, color);
    page->setPalette(pal);
}

}  // namespace reports
