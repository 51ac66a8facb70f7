#pragma once

// The rows of the appointments settings hub: which settings screens the signed-in person may
// use for the selected store, in order, with their texts. Built afresh from the session and the
// language whenever either changes; the hub's view adds the screen each row opens.

#include <QtCore/QList>
#include <QtCore/QString>

namespace core {
class OwnerSession;
}
namespace l10n {
class AppLocalizations;
}

namespace settings {

struct SettingsEntry {
    QString id;
    QString icon;  // a Material icon name
    QString title;
    QString subtitle;
};

class SettingsEntries {
public:
    // Staff see only "calendar_view". Otherwise the store's switches and the owner's own
    // features decide the health card, inventory and equipment rows, and a store with segmented
    // services has no "availability" row. A missing store counts as every switch off.
    static QList<SettingsEntry> build(const core::OwnerSession &session, const l10n::AppLocalizations &l10n,
                                      bool staff);

    // The row selected when the hub opens.
    static QString initialId(bool staff);

    // The row whose screen the pane shows for `selectedId`: its index, or the first row when
    // none has that id (-1 for an empty list).
    static int detailIndex(const QList<SettingsEntry> &entries, const QString &selectedId);
};

}  // namespace settings
