/*
 * Turns a person's feature map into a wrapping row of translated labels, built once in the
 * constructor and recorded in m_labels for reading back.
 */
#include "features/home/access/feature_chips.h"

#include "features/home/home_simple_ui.h"
#include "features/home/widgets/flow_layout.h"
#include "l10n/app_localizations.h"
#include "platform/ui/decorations.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QLabel>

namespace home {

FeatureChips::FeatureChips(const FeatureMap &granted, const l10n::AppLocalizations &l10n, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("featureChips"));
    auto *flow = new FlowLayout(this, 8);
    // Entries that are off are skipped: {calendar: true, chat: false, clients: true} gives two
    // chips, calendar and clients.
    for (auto it = granted.cbegin(); it != granted.cend(); ++it) {
        if (!it.value()) continue;
        const QString text = GrantedFeatureKey::label(it.key(), l10n);
        QLabel *chip = platform::plainLabel(text, QStringLiteral("featureChip:") + it.key());
        chip->setWordWrap(false);
        platform::setRole(chip, QStringLiteral("featureChip"));
        flow->addWidget(chip);
        m_labels << text;
    }
    // Tests the labels, not the map, since a map whose entries are all false also shows this
    // sentence; labels() then stays empty.
    if (m_labels.isEmpty()) {
        QLabel *none = platform::plainLabel(
            l10n.text(QStringLiteral("Nema posebnih dozvola"), QStringLiteral("No special permissions")),
            QStringLiteral("featureChipsNone"));
        platform::setRole(none, QStringLiteral("sheetMutedCaption"));
        flow->addWidget(none);
    }
}

}  // namespace home
