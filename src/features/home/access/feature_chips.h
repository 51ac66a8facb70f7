#pragma once

#include "features/home/access/granted_feature_key.h"

#include <QtWidgets/QWidget>

namespace l10n {
class AppLocalizations;
}

namespace home {

// The granted features of one person: a small framed label per feature that is on, in key
// order, wrapping; "Nema posebnih dozvola" when none is.
class FeatureChips : public QWidget {
    Q_OBJECT
public:
    FeatureChips(const FeatureMap &granted, const l10n::AppLocalizations &l10n, QWidget *parent = nullptr);
    // The labels shown, in order.
    QStringList labels() const { return m_labels; }

private:
    QStringList m_labels;
};

}  // namespace home
