// The owner's actions on the desktop calendar: the manual actions of a selection (a manual
// reservation or a time block, created by the server) with the generated start times of a
// segmented or two-employee service, and the quick status picker of focus mode.

#include "features/calendar/day/calendar_slots_desktop_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/calendar/common/owner_cancel_reason_picker.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/day/desktop_quick_status_action.h"
#include "features/calendar/manual/block_reason_sheet.h"
#include "features/calendar/manual/clients_repo.h"
#include "features/calendar/manual/manual_generated_times_sheet.h"
#include "features/calendar/manual/manual_reserve_sheet.h"
#include "features/calendar/manual/reservation_repo.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/canonical_business_doc.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

using platform::plainLabel;

namespace {

// True for both Serbian variants, Sr and SrLatn. The quick status texts below test SrLatn alone,
// so the two checks are not interchangeable.
bool isSerbian(const l10n::AppLocalizations &l10n) {
    return l10n.language() == l10n::AppLocalizations::Language::Sr ||
           l10n.language() == l10n::AppLocalizations::Language::SrLatn;
}

QWidget *dragHandle() { return platform::makeSheetHandle(); }

// A dot in a status colour before a status label.
class StatusDot : public QWidget {
public:
    explicit StatusDot(const QColor &color) : m_color(color) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // The ellipse fills the whole widget, so the fixed 20 by 20 size set in the constructor is
        // what makes it a circle.
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

}  // namespace

QString CalendarSlotsDesktopShell::businessDocPath() const { return m_values.business.path(); }

// The path is taken by value because a coroutine keeps its by-value parameters in its own frame,
// while a reference could dangle once the caller moves on. The repo is a local of the same frame
// and so lives until the read has finished.
QCoro::Task<QVariantMap> CalendarSlotsDesktopShell::readDoc(QString path) {
    const ReservationRepo repo(m_context.firestore());
    QCoro::Task<QVariantMap> read = repo.fetchDocumentData(std::move(path));
    QVariantMap data = co_await std::move(read);
    co_return data;
}

// Reads the business document anew on each call and parses it, with nothing cached here. A failed
// read comes out as an exception at the caller's co_await: createManualReservation catches it in
// its try block, createManualBlock through outcomeOf.
QCoro::Task<detail::DesktopBusinessBookingMeta> CalendarSlotsDesktopShell::loadBusinessBookingMeta() {
    QCoro::Task<QVariantMap> read = readDoc(businessDocPath());
    const QVariantMap doc = co_await std::move(read);
    co_return detail::DesktopBusinessBookingMeta::fromBusinessDoc(doc);
}

// Passes its arguments on unchanged. Trimming, lowercasing the email and refusing an empty name or
// email are the caller's work, done in createManualReservation before this call.
QCoro::Task<booking::ExistingClientPick> CalendarSlotsDesktopShell::upsertClientByEmail(QString email, QString name,
                                                                                        std::optional<QString> phone) {
    const ClientsRepo repo(m_context.firestore());
    QCoro::Task<booking::ExistingClientPick> upsert = repo.upsertClientByEmail(m_values.business, email, name, phone);
    booking::ExistingClientPick pick = co_await std::move(upsert);
    co_return booking::ExistingClientPick(pick);
}

// Asks which manual action to run on the current selection and then runs it. The sheet's result is
// a plain string, "reserve" or "block", set by the button that closed it; with another result,
// such as an empty one, nothing happens and the selection stays. The chosen flow reads the
// selection from the state again instead of receiving this copy.
QCoro::Task<> CalendarSlotsDesktopShell::showManualActionsSheet(QHash<QString, EmployeeMini> employeesById) {
    const detail::ManualSelection selection = m_state->selection();
    if (!selection.isComplete()) co_return;
    // The shell can be destroyed while the coroutine waits for a sheet. The QPointer then turns
    // null, so it has to be tested after a wait before this or a member is used again.
    QPointer<CalendarSlotsDesktopShell> self(this);
    const bool en = m_context.localizations()->isEnglish();
    QList<EmployeeMini> employees;
    // The list holds one employee or none. An id that is not in the hash leaves it empty, and the
    // label is then built without an employee entry.
    if (employeesById.contains(*selection.employeeId)) employees << employeesById.value(*selection.employeeId);
    const QString label = detail::selectionLabel(selection, m_state->controller().selectedDay, employees);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("manualActionsSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(12);
    column->addWidget(dragHandle(), 0, Qt::AlignHCenter);
    auto *title = plainLabel(en ? QStringLiteral("Selection") : QStringLiteral("Selekcija"),
                             QStringLiteral("manualActionsTitle"));
    platform::setRole(title, QStringLiteral("dialogTitle"));
    column->addWidget(title);
    column->addWidget(plainLabel(label, QStringLiteral("manualActionsSelection")));
    auto *reserve = new QPushButton(platform::materialIcon(QStringLiteral("add")),
                                    en ? QStringLiteral("Manual reservation") : QString::fromUtf8("Ručna rezervacija"));
    reserve->setObjectName(QStringLiteral("manualActionReserve"));
    reserve->setProperty("zdVariant", QStringLiteral("filled"));
    // The button is both the sender and the context object, so the connection ends with it. The
    // string given to closeOverlayOf is what the co_await on showSheet below receives, and it must
    // match the comparison there.
    QObject::connect(reserve, &QPushButton::clicked, reserve,
                     [reserve] { platform::ModalOverlay::closeOverlayOf(reserve, QStringLiteral("reserve")); });
    column->addWidget(reserve);
    auto *block = new QPushButton(platform::materialIcon(QStringLiteral("block")),
                                  en ? QStringLiteral("Block time") : QStringLiteral("Blokiraj vrijeme"));
    block->setObjectName(QStringLiteral("manualActionBlock"));
    block->setProperty("zdVariant", QStringLiteral("outlined"));
    QObject::connect(block, &QPushButton::clicked, block,
                     [block] { platform::ModalOverlay::closeOverlayOf(block, QStringLiteral("block")); });
    column->addWidget(block);

    QCoro::Task<QVariant> sheet = platform::showSheet(this, content);
    const QVariant result = co_await std::move(sheet);
    if (!self) co_return;
    if (result.toString() == QLatin1String("reserve")) {
        QCoro::Task<> flow = createManualReservation(employeesById);
        co_await std::move(flow);
    } else if (result.toString() == QLatin1String("block")) {
        QCoro::Task<> flow = createManualBlock(employeesById);
        co_await std::move(flow);
    }
}

// Runs in a fixed order: the sheet gives a draft, the draft and selection fill the inputs, the
// client is resolved, a generated start time is picked if the service needs one, and only then is
// the reservation created. Leaving at an earlier step creates no reservation, although a new
// client may already have been stored by then. The manual selection is cleared only after a
// successful creation.
QCoro::Task<> CalendarSlotsDesktopShell::createManualReservation(QHash<QString, EmployeeMini> employeesById) {
    const detail::ManualSelection selection = m_state->selection();
    if (!selection.isComplete()) co_return;
    QPointer<CalendarSlotsDesktopShell> self(this);
    const auto l10n = m_context.localizations();
    const bool en = l10n->isEnglish();
    const std::optional<core::StoreContext> store = m_context.session().selectedStore();
    // Without a selected store the three switches are false, so guests are accepted and the
    // options passed to the sheet are off.
    const bool segmentedSwitch = store && store->segmentedServicesEnabled;
    const bool dualSwitch = store && store->dualEmployeeEnabled;
    const bool noGuestSwitch = store && store->noGuestEnabled;

    ManualReserveSheetOptions options;
    options.dualEmployeeEnabled = dualSwitch;
    options.noGuestEnabled = noGuestSwitch;
    QCoro::Task<std::optional<ManualReserveDraft>> sheet =
        showManualReserveSheet(this, m_context, m_values.business, segmentedSwitch, options);
    const std::optional<ManualReserveDraft> draft = co_await std::move(sheet);
    if (!self || !draft) co_return;
    // The sheet already receives this switch in its options; the draft is checked once more here,
    // so that a guest pick cannot get as far as the payload while guests are switched off.
    if (noGuestSwitch && std::holds_alternative<booking::GuestPick>(draft->client)) {
        platform::Snackbar::show(
            this, QStringLiteral("Za ručnu rezervaciju izaberi postojećeg klijenta ili napravi novog."), 4000);
        co_return;
    }

    detail::ManualBookingInputs in;
    in.business = m_values.business;
    in.businessName = m_values.businessName;
    in.categorySlug = m_values.categorySlug;
    in.categoryName = m_values.categoryName;
    in.employeeId = *selection.employeeId;
    if (employeesById.contains(in.employeeId)) in.employee = employeesById.value(in.employeeId);
    in.snapMinutes = m_state->controller().snapMinutes;
    in.draft = *draft;
    in.day = m_state->controller().selectedDay;
    // Both minutes can be dereferenced because isComplete() was checked on this same copy at the
    // top. Reading the selection from the state again here would lose that guarantee, as it may
    // have changed while the sheet was open.
    in.startMinute = *selection.startMinute;
    in.endMinute = *selection.endMinute;

    // Every step before the creation reports its failure the same way as the creation.
    std::optional<QString> failure;
    // Set when the start time picker ends without a choice. It is kept apart from failure because
    // that case ends quietly, while a failure shows the "Cannot" message.
    bool stop = false;
    // The awaited tasks rethrow their exceptions at co_await. Catching them here turns a failed
    // read, client lookup or time search into the same failure text that the creation produces, so
    // a single place further down reports them all.
    try {
        QCoro::Task<detail::DesktopBusinessBookingMeta> meta = loadBusinessBookingMeta();
        in.meta = co_await std::move(meta);
        if (!self) co_return;
        // The three branches fill in.client from the kind of pick. An existing client is first
        // completed from the database, a new one is stored and then used, and the last branch
        // covers the guest, which can be reached only while the guest switch allows it.
        if (const auto *existing = std::get_if<booking::ExistingClientPick>(&draft->client)) {
            const ClientsRepo repo(m_context.firestore());
            QCoro::Task<booking::ExistingClientPick> hydrate = repo.hydrateClient(m_values.business, *existing);
            const booking::ExistingClientPick hydrated = co_await std::move(hydrate);
            if (!self) co_return;
            in.client = detail::clientValuesOf(hydrated, en);
        } else if (const auto *fresh = std::get_if<booking::NewClientPick>(&draft->client)) {
            const QString name = fresh->name.trimmed();
            const QString email = fresh->email.trimmed().toLower();
            std::optional<QString> phone;
            // A phone of spaces only counts as not given: "  " leaves the optional empty instead
            // of storing a blank number, and " 061 " is passed on as "061".
            if (fresh->phone && !fresh->phone->trimmed().isEmpty()) phone = fresh->phone->trimmed();
            // Checked after trimming, so a name of spaces is refused too. Returning here, before
            // the upsert, means that no incomplete client is written; the manual selection stays
            // as it was.
            if (name.isEmpty() || email.isEmpty()) {
                platform::Snackbar::show(this, en ? QStringLiteral("For a new client you must enter a name and email.")
                                                  : QString::fromUtf8("Za novog klijenta moraš unijeti ime i email."));
                co_return;
            }
            QCoro::Task<booking::ExistingClientPick> upsert = upsertClientByEmail(email, name, phone);
            const booking::ExistingClientPick added = co_await std::move(upsert);
            if (!self) co_return;
            in.client = detail::clientValuesOfAdded(added);
        } else {
            in.client = detail::guestClientValues(isSerbian(*l10n));
        }
        // Segmented and two-employee services do not simply take the selected start; the owner
        // chooses from computed ones. For other drafts in.option keeps its initial value and the
        // picker is not opened.
        if (detail::usesGeneratedTimes(*draft, segmentedSwitch, dualSwitch)) {
            QCoro::Task<std::optional<booking::ManualGeneratedSlotOption>> pick =
                pickGeneratedManualSlot(*draft, in.employeeId);
            const std::optional<booking::ManualGeneratedSlotOption> option = co_await std::move(pick);
            if (!self) co_return;
            // No option means that the picker was closed without a choice or found nothing to
            // offer. In the latter case it has already shown its own message, so none is added
            // here.
            if (!option) stop = true;
            in.option = option;
        }
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    // This test of self also covers the way through the catch block, where an exception skipped
    // the checks inside the try block and the shell may be gone.
    if (!self || stop) co_return;
    std::optional<booking::ReservationPayload> payload;
    // An earlier failure skips the creation and goes straight to the message below. When the
    // inputs give no payload, the flow ends without a message and keeps the selection.
    if (!failure) {
        payload = detail::manualReservationPayload(in);
        if (!payload) co_return;
        const ReservationRepo repo(m_context.firestore());
        QCoro::Task<void> create = repo.createReservation(*payload);
        // failureOf turns an exception of the creation into its text and gives an empty optional
        // on success, so no second try block is needed here.
        failure = co_await platform::failureOf(std::move(create));
    }
    if (!self) co_return;
    if (failure) {
        platform::Snackbar::show(this, (en ? QStringLiteral("Cannot: ") : QStringLiteral("Ne može: ")) + *failure);
        // Leaving before clearManualSelection keeps the selected range, so the owner can try again
        // without marking it once more.
        co_return;
    }
    m_state->clearManualSelection();
    // The payload is set whenever this line is reached: without a failure the block above either
    // assigned it or returned.
    platform::Snackbar::show(
        this, (en ? QStringLiteral("Reserved: ") : QStringLiteral("Rezervisano: ")) + payload->clientName);
}

// The counterpart of createManualReservation for a time block: the reason sheet comes first, then
// the inputs, the business read and the creation. There is no client and no generated time to
// resolve, and the block is stored through the same createReservation call as a reservation.
QCoro::Task<> CalendarSlotsDesktopShell::createManualBlock(QHash<QString, EmployeeMini> employeesById) {
    const detail::ManualSelection selection = m_state->selection();
    if (!selection.isComplete()) co_return;
    QPointer<CalendarSlotsDesktopShell> self(this);
    const auto l10n = m_context.localizations();
    const bool en = l10n->isEnglish();
    QCoro::Task<std::optional<BlockDraft>> sheet = showBlockReasonSheet(this, *l10n);
    const std::optional<BlockDraft> draft = co_await std::move(sheet);
    if (!self || !draft) co_return;

    detail::ManualBlockInputs in;
    in.business = m_values.business;
    in.businessName = m_values.businessName;
    in.categorySlug = m_values.categorySlug;
    in.categoryName = m_values.categoryName;
    in.employeeId = *selection.employeeId;
    if (employeesById.contains(in.employeeId)) in.employee = employeesById.value(in.employeeId);
    in.snapMinutes = m_state->controller().snapMinutes;
    in.reason = draft->reason;
    in.note = draft->note;
    in.displayText = draft->displayText;
    in.color = draft->color;
    in.day = m_state->controller().selectedDay;
    in.startMinute = *selection.startMinute;
    in.endMinute = *selection.endMinute;
    // Holds only when both minutes are equal, since min and max put them in order. A selection
    // from 600 to 600 ends here, while one dragged upwards from 660 to 600 goes on as a range of
    // 60 minutes.
    if (std::min(in.startMinute, in.endMinute) >= std::max(in.startMinute, in.endMinute)) co_return;

    QCoro::Task<detail::DesktopBusinessBookingMeta> meta = loadBusinessBookingMeta();
    // outcomeOf yields either a value or a failure text instead of throwing. The value may be
    // dereferenced only after the failure has been ruled out, as the branch below does.
    platform::Outcome<detail::DesktopBusinessBookingMeta> loaded = co_await platform::outcomeOf(std::move(meta));
    // The read before the creation reports its failure the same way as the creation.
    std::optional<QString> failure = loaded.failure;
    if (!failure) {
        if (!self) co_return;
        in.meta = std::move(*loaded.value);
        const std::optional<booking::ReservationPayload> payload = detail::manualBlockPayload(in);
        if (!payload) co_return;
        const ReservationRepo repo(m_context.firestore());
        QCoro::Task<void> create = repo.createReservation(*payload);
        failure = co_await platform::failureOf(std::move(create));
    }
    // Needed for both ways here: after a failed read, which skipped the check inside the branch,
    // and after the wait for the creation.
    if (!self) co_return;
    if (failure) {
        platform::Snackbar::show(this, (en ? QStringLiteral("Cannot: ") : QStringLiteral("Ne može: ")) + *failure);
        co_return;
    }
    m_state->clearManualSelection();
    platform::Snackbar::show(
        this, (en ? QStringLiteral("Blocked: ") : QStringLiteral("Blokirano: ")) + draft->reason.trimmed());
}

// Finds the possible start times for the draft on the selected day and lets the owner choose one.
// It reads the business document, the employees list and the used slots one after the other, has
// the slot engine compute the starts and opens the sheet only if there are some. An empty result
// stands for every way of ending without a choice, and the caller then stops. The parameter
// booking does not get in the way of booking::, because a name before :: is looked up only among
// namespaces and types.
QCoro::Task<std::optional<booking::ManualGeneratedSlotOption>> CalendarSlotsDesktopShell::pickGeneratedManualSlot(
    booking::ManualReserveDraft booking, QString employeeId) {
    using Result = std::optional<booking::ManualGeneratedSlotOption>;
    if (booking.services.isEmpty()) co_return Result();
    QPointer<CalendarSlotsDesktopShell> self(this);
    const base::BusinessPath business = m_values.business;
    QCoro::Task<QVariantMap> readBusiness = readDoc(business.path());
    const QVariantMap businessDoc = co_await std::move(readBusiness);
    if (!self) co_return Result();
    const QVariantMap workingHours = base::CanonicalBusinessDoc::readWorkingHours(businessDoc);
    const bool equipment = detail::businessEquipmentEnabled(businessDoc);
    const int period = detail::businessPeriodMin(businessDoc);
    QCoro::Task<QVariantMap> readList = readDoc(base::BusinessDocs::employeesList(business));
    const QVariantMap listDoc = co_await std::move(readList);
    if (!self) co_return Result();
    const QList<booking::ManualEngineEmployee> employees = detail::engineEmployeesOf(listDoc);
    const bool dual = booking.hasSingleDualEmployeeService();
    std::optional<booking::ManualEngineEmployee> laneEmployee;
    for (const auto &e : employees) {
        if (e.id == employeeId) {
            laneEmployee = e;
            break;
        }
    }
    // A segmented service is computed for the employee of the selected lane, so it cannot go on
    // without that entry. A two-employee service is computed from the whole list and does not need
    // it. This check is also what makes *laneEmployee valid in the segmented branch.
    if (!dual && !laneEmployee) co_return Result();
    const QDate day = m_state->controller().selectedDay;
    const QString dayText = detail::dateYmd(day);
    const ReservationRepo repo(m_context.firestore());
    // The used slots lie under "business_" and the slug, whether or not the collection had it.
    const base::BusinessPath usedSlotsBusiness =
        base::BusinessPath::fromParts(business.citySlug(), business.businessId());
    QCoro::Task<booking::UsedSlotMonthData> readUsed = repo.fetchUsedMonthData(usedSlotsBusiness, dayText);
    const booking::UsedSlotMonthData used = co_await std::move(readUsed);
    if (!self) co_return Result();
    const QString weekdayKey = detail::dowKey(day);
    // Passed to the sheet only. Which engine runs is decided by dual, so a two-employee service
    // that is also segmented goes to the dual one.
    const bool segmented = booking.services.size() == 1 && booking.services.first().isSegmented();
    const QDateTime dayAt(day, QTime(0, 0));
    QList<booking::ManualGeneratedSlotOption> options;
    if (dual) {
        QList<QVariantMap> serviceMaps;
        for (const auto &s : booking.services) serviceMaps << s.toReservationMap();
        options = booking::ManualGeneratedSlotEngine::buildDualEmployeeStarts(
                      workingHours, dayAt, dayText, weekdayKey, used.employeeLocks, employees,
                      booking.equipmentCapacitiesById(), used.usedKeys, serviceMaps, equipment,
                      period < 1 ? 30 : period, booking.services.first())
                      .toOptions();
    } else {
        // The segmented branch takes its step from the day and the employees as well as the
        // business period, and hands the period over as it was read, without the fallback of 30
        // used above.
        const int step = detail::segmentedPeriodMinForDay(period, dayText, weekdayKey, employees, day);
        options = booking::ManualGeneratedSlotEngine::buildSegmentedStarts(
                      workingHours, dayAt, dayText, weekdayKey, used.employeeLocks, employees,
                      booking.equipmentCapacitiesById(), used.usedKeys, step, *laneEmployee, booking.services.first())
                      .toOptions();
    }
    // Says why no sheet opens, with a text for each kind of service. The empty result makes
    // createManualReservation stop without a second message.
    if (options.isEmpty()) {
        platform::Snackbar::show(this, dual
                                           ? QStringLiteral("Nema vremena u kojem su dva radnika istovremeno slobodna.")
                                           : QStringLiteral("Nema dostupnih vremena za odabranu uslugu i radnika."));
        co_return Result();
    }
    QCoro::Task<Result> sheet =
        showManualGeneratedTimesSheet(this, dual, options, segmented, booking.totalDurationMin(), booking.totalPrice());
    const Result chosen = co_await std::move(sheet);
    if (!self) co_return Result();
    co_return Result(chosen);
}

// Offers what can be done with one block of the calendar. A time block has just one action, its
// removal after a confirmation; a reservation gets a sheet with the actions that
// quickStatusActions allows for its status. Either way the change goes through the owner repo, and
// its success or failure is shown in a snackbar.
QCoro::Task<> CalendarSlotsDesktopShell::quickStatusPicker(ReservationBlock block) {
    QPointer<CalendarSlotsDesktopShell> self(this);
    const auto l10n = m_context.localizations();
    const bool en = l10n->isEnglish();
    // Copied before the first wait, so the change goes to the business that was shown when the
    // picker was opened.
    const base::BusinessPath business = m_values.business;
    OwnerReservationsRepo &owner = m_context.get<OwnerReservationsRepo>();
    const QString errorPrefix = en ? QStringLiteral("Error: ") : QString::fromUtf8("Greška: ");

    if (detail::isBlockStatus(block.status)) {
        const QString text =
            en ? QStringLiteral("This will free the blocked time and permanently delete the block from Firebase.")
            : l10n->language() == l10n::AppLocalizations::Language::SrLatn
                ? QString::fromUtf8("Ovo će osloboditi blokirano vreme i trajno obrisati blok sa Firebasea.")
                : QString::fromUtf8("Ovo će osloboditi blokirano vrijeme i trajno obrisati blok sa Firebasea.");
        QCoro::Task<bool> confirm =
            platform::showConfirm(this, en ? QStringLiteral("Remove block?") : QStringLiteral("Ukloniti blok?"), text,
                                  en ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"),
                                  en ? QStringLiteral("Remove block") : QStringLiteral("Ukloni blok"), true);
        const bool yes = co_await std::move(confirm);
        // A refusal and a shell destroyed behind the dialog both end here, before anything is
        // deleted.
        if (!yes || !self) co_return;
        QCoro::Task<void> remove = owner.deleteBlockedReservation(business, block.docId);
        const std::optional<QString> failure = co_await platform::failureOf(std::move(remove));
        if (!self) co_return;
        if (failure) {
            platform::Snackbar::show(this, errorPrefix + *failure);
        } else {
            platform::Snackbar::show(this, en ? QStringLiteral("The block was removed and the time is available again.")
                                           : l10n->language() == l10n::AppLocalizations::Language::SrLatn
                                               ? QStringLiteral("Blok je uklonjen i vreme je ponovo dostupno.")
                                               : QStringLiteral("Blok je uklonjen i vrijeme je ponovo dostupno."));
        }
        // Ends the time block's path, so its status never reaches the list of reservation actions
        // below.
        co_return;
    }

    const QList<detail::DesktopQuickStatusAction> actions = detail::quickStatusActions(block.status, en);
    if (actions.isEmpty()) co_return;
    // Taken once, before the sheet opens; a reservation that starts while the sheet is open does
    // not change which rows are enabled. The exact start time already counts as started.
    const bool started = platform::Clock::now() >= block.start;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("quickStatusSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(8);
    column->addWidget(dragHandle(), 0, Qt::AlignHCenter);
    auto *title = plainLabel(en ? QStringLiteral("Change status") : QStringLiteral("Promijeni status"),
                             QStringLiteral("quickStatusTitle"));
    platform::setRole(title, QStringLiteral("dialogTitle"));
    column->addWidget(title);
    for (int i = 0; i < actions.size(); ++i) {
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("quickStatus_") + actions[i].status);
        row->setProperty("zdVariant", QStringLiteral("text"));
        row->setEnabled(detail::quickStatusEnabled(actions[i], started));
        // The row's content is a layout inside the button, which has no text of its own.
        // QPushButton computes its size from its own text and icon, so the minimum height below
        // makes room for the dot: 4 + 20 + 4 = 28 of the 40 pixels.
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        line->addWidget(new StatusDot(statusColor(actions[i].status)));
        auto *label = plainLabel(actions[i].label, QStringLiteral("quickStatusLabel"));
        platform::setRole(label, QStringLiteral("strong"));
        line->addWidget(label, 1);
        row->setMinimumHeight(40);
        // The sheet's result is the row's index in actions, which is why the list must stay
        // unchanged until the index is looked up after the wait.
        QObject::connect(row, &QPushButton::clicked, row, [row, i] { platform::ModalOverlay::closeOverlayOf(row, i); });
        column->addWidget(row);
    }
    QCoro::Task<QVariant> sheet = platform::showSheet(this, content);
    const QVariant chosen = co_await std::move(sheet);
    // A sheet closed without a choice gives an invalid QVariant. Testing toInt() instead would not
    // do, because 0 is the index of the first action.
    if (!self || !chosen.isValid()) co_return;
    const detail::DesktopQuickStatusAction action = actions.value(chosen.toInt());
    std::optional<QString> reason;
    if (action.status == QLatin1String("cancelled")) {
        QCoro::Task<std::optional<QString>> ask = showOwnerCancellationReasonPicker(this);
        reason = co_await std::move(ask);
        // Closing the reason picker without a reason gives up the whole change, and the
        // reservation keeps its status.
        if (!reason || !self) co_return;
    }
    // Cancelling and denying have their own repo calls; other statuses go through
    // setReservationStatus, which receives the old status along with the new one. *reason is
    // evaluated only in the cancelled case, where the check above has made sure that it is set.
    QCoro::Task<void> change = action.status == QLatin1String("cancelled")
                                   ? owner.cancelReservation(business, *reason, block.docId)
                               : action.status == QLatin1String("denied")
                                   ? owner.denyReservation(business, block.docId)
                                   : owner.setReservationStatus(business, block.docId, block.status, action.status);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(change));
    if (!self) co_return;
    if (failure) {
        platform::Snackbar::show(this, errorPrefix + *failure);
    } else {
        platform::Snackbar::show(this, QString::fromUtf8("Status → ") + action.label, 1200);
    }
}

}  // namespace calendar
