/*
 * Modal questions about a reservation, run as coroutines that end in a plain value or a snack bar.
 * The employee sheet closes with the index of the tapped row, which is then looked up in the
 * candidate list; the two confirmations rest on the bool from platform::showConfirm. Where the
 * calling widget matters after a wait, a QPointer tells whether it still exists. Deleting a sale
 * also needs a selected store and turns an exception from the repository into text for its
 * message.
 */
#include "features/calendar/details/reservation_action_dialogs.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/magacin/magacin_repository.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace {

// Draws a dot 10 pixels wide in a 12 by 12 pixmap, which leaves a pixel on each side for the
// smoothed edge. The transparent fill comes first because a new pixmap holds undefined content.
QIcon colourMark(qint64 argb) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The cast keeps the low 32 bits, read as alpha, red, green and blue. 0xFF2196F3 gives an
    // opaque colour of 33, 150, 243. fromRgba honours the alpha byte, so a colour stored with
    // alpha 0 draws nothing visible.
    p.setBrush(QColor::fromRgba(quint32(argb)));
    p.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(pixmap);
}

}  // namespace

// `candidates` is taken by value so that it lives in the coroutine while the sheet is open; the
// index that comes back refers to this copy, whatever happens to the caller's list.
QCoro::Task<std::optional<EmployeeMini>> showTargetEmployeeSheet(QWidget *context, QList<EmployeeMini> candidates,
                                                                 QString title) {
    QPointer<QWidget> self(context);
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("targetEmployeeSheet"));
    auto *v = new QVBoxLayout(sheet);
    v->setContentsMargins(20, 12, 20, 20);
    auto *handle = new QFrame;
    handle->setFixedSize(40, 4);
    platform::setRole(handle, QStringLiteral("sheetHandleSoft"));
    v->addWidget(handle, 0, Qt::AlignHCenter);
    if (!title.isEmpty()) {
        auto *t = new QLabel(title);
        t->setObjectName(QStringLiteral("targetEmployeeTitle"));
        // Keeps markup characters in the title as ordinary text instead of letting the label
        // interpret them.
        t->setTextFormat(Qt::PlainText);
        platform::setRole(t, QStringLiteral("subheading"));
        v->addWidget(t);
    }
    for (int i = 0; i < candidates.size(); ++i) {
        // A divider goes before every row but the first, so three candidates get two.
        if (i > 0) {
            auto *d = new QFrame;
            d->setFixedHeight(1);
            platform::setRole(d, QStringLiteral("actionDivider"));
            v->addWidget(d);
        }
        auto *row = new QPushButton(colourMark(candidates[i].color), QStringLiteral("  ") + candidates[i].displayName);
        row->setObjectName(QStringLiteral("targetEmployee_") + candidates[i].id);
        platform::setRole(row, QStringLiteral("actionChoiceRow"));
        const int index = i;
        // The row is also the context object of the connection, so the handler goes away with it.
        // The overlay closes with an int, the type the check after the wait looks for.
        QObject::connect(row, &QPushButton::clicked, row,
                         [row, index] { platform::ModalOverlay::closeOverlayOf(row, index); });
        v->addWidget(row);
    }
    const platform::ModalOptions options = platform::ModalOptions::sheet();
    const QVariant chosen = co_await platform::showSheet(context, sheet, options);
    // The type test separates a dismissal from a tap on the first row: toInt() on an empty answer
    // is 0, which would pick candidate 0.
    if (!self || chosen.typeId() != QMetaType::Int) co_return std::nullopt;
    // value() gives a default EmployeeMini for an index outside the list, where at() or [] would
    // not allow one.
    co_return EmployeeMini(candidates.value(chosen.toInt()));
}

// All the wording is fetched before the wait, so `l10n` is not touched while the question is open.
// The body text comes in four variants, whereas the title and buttons only tell English from the
// rest.
QCoro::Task<bool> confirmBlockRemoval(QWidget *context, const l10n::AppLocalizations &l10n) {
    const QString text =
        l10n.text({QString::fromUtf8("Ovo će osloboditi blokirano vrijeme i trajno obrisati blok sa Firebasea."),
                   QStringLiteral("This will free the blocked time and permanently delete the block from Firebase."),
                   QString::fromUtf8("Ovo će osloboditi blokirano vreme i trajno obrisati blok sa Firebasea."),
                   QString::fromUtf8("Ovo će osloboditi blokirano vreme i trajno obrisati blok sa Firebasea.")});
    const bool en = l10n.isEnglish();
    const QString title = en ? QStringLiteral("Remove block?") : QStringLiteral("Ukloniti blok?");
    const QString cancel = en ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži");
    const QString confirm = en ? QStringLiteral("Remove block") : QStringLiteral("Ukloni blok");
    const bool ok = co_await platform::showConfirm(context, title, text, cancel, confirm, true);
    co_return ok;
}

QString blockRemovedText(const l10n::AppLocalizations &l10n) {
    return l10n.text({QString::fromUtf8("Blok je uklonjen i vrijeme je ponovo dostupno."),
                      QStringLiteral("The block was removed and the time is available again."),
                      QStringLiteral("Blok je uklonjen i vreme je ponovo dostupno."),
                      QStringLiteral("Blok je uklonjen i vreme je ponovo dostupno.")});
}

// `app` is a reference that is used again after the question, so it must outlive the whole flow.
QCoro::Task<> deleteReservationSaleWithConfirm(QPointer<QWidget> context, core::AppContext &app,
                                               QString reservationPath) {
    // Copied before the question is asked, so the sale is deleted for the store selected at that
    // moment, even if the selection changes while the dialog is open.
    const std::optional<core::StoreContext> store = app.session().selectedStore();
    if (!context || !store) co_return;
    const QString title = QString::fromUtf8("Obriši prodaju");
    const QString text = QString::fromUtf8(
        "Prodaja sa ove rezervacije će biti uklonjena, stanje robe vraćeno i iznos skinut sa ukupne zarade.");
    const QString cancel = QString::fromUtf8("Otkaži");
    const QString confirm = QString::fromUtf8("Obriši");
    const bool ok = co_await platform::showConfirm(context, title, text, cancel, confirm, true);
    if (!context || !ok) co_return;
    // A local of the coroutine, so the repository stays alive until the removal it started has
    // finished.
    const magacin::MagacinRepository repo(app.firestore());
    auto removal = repo.deleteReservationSale(*store, reservationPath);
    // Turns an exception from the removal into text; an empty result means that the sale was
    // deleted.
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(removal), platform::FailureText::Message);
    // The deletion has already run by now; a closed screen loses only the message.
    if (!context) co_return;
    // Removes earlier messages first, so that the outcome does not have to wait behind them.
    platform::Snackbar::clear(context);
    platform::Snackbar::show(context,
                             failure ? QStringLiteral("Brisanje prodaje nije uspjelo: ") + *failure
                                     : QStringLiteral("Prodaja je obrisana sa rezervacije."),
                             4000);
}

}  // namespace calendar
