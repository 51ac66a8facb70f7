/*
 * Shows one client to the salon owner and carries out the changes made there. The live documents,
 * the session and the employees store only report that something changed; each report goes to
 * requestRebuild, which schedules one rebuild that draws the whole content anew from the current
 * data. The controls start detached coroutines that ask if needed, write, and tell the outcome in
 * a snackbar. Such a coroutine can outlast the page, so it holds a guarded pointer and checks it
 * after a wait before touching the page again. Of a running change the page keeps just the ids of
 * employees whose access is being saved.
 */
#include "features/clients/client_details_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/utils/client_booking_access.h"
#include "features/calendar/common/employees_store.h"
#include "features/clients/client_booking_access.h"
#include "features/clients/client_details_layout.h"
#include "features/clients/client_details_views.h"
#include "features/clients/client_history_views.h"
#include "features/clients/client_owner_actions.h"
#include "features/clients/owner_client_mutations.h"
#include "features/settings/employees/employees_repo.h"
#include "l10n/app_localizations.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "shared/base/business_docs.h"
#include "shared/base/business_path.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <memory>

namespace clients {

using namespace clients::detail;

namespace {

// What inputDialog needs to build its dialog. An empty intro, fieldLabel, suffix, note or icon
// leaves that part out altogether, so a caller sets just the parts it wants.
struct InputSpec {
    QString objectName;
    QString title;
    QString intro;       // a line above the field, or ""
    QString fieldLabel;  // the field's label, or ""
    QString initial;
    QString hint;
    QString suffix;
    QString note;  // a line under the field, or ""
    QString icon;
    // With 0 the field keeps QLineEdit's own limit of 32767 characters.
    int maxLength = 0;
    QString cancelLabel;
    QString confirmLabel;
};

// A dialog with one text field; the text when confirmed (Enter or the confirm button), none when
// cancelled or dismissed.
QCoro::Task<std::optional<QString>> inputDialog(QPointer<QWidget> context, InputSpec spec) {
    // Checked before any widget is made: the widgets below have no parent until the frame takes
    // them, so leaving here leaves none behind.
    if (!context) co_return std::nullopt;
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    if (!spec.intro.isEmpty()) v->addWidget(new QLabel(spec.intro));
    if (!spec.fieldLabel.isEmpty()) v->addWidget(new QLabel(spec.fieldLabel));
    auto *row = new QHBoxLayout;
    auto *field = new QLineEdit(spec.initial);
    field->setObjectName(QStringLiteral("dialogField"));
    field->setPlaceholderText(spec.hint);
    if (spec.maxLength > 0) field->setMaxLength(spec.maxLength);
    if (!spec.icon.isEmpty()) field->addAction(platform::materialIcon(spec.icon), QLineEdit::LeadingPosition);
    row->addWidget(field, 1);
    if (!spec.suffix.isEmpty()) row->addWidget(new QLabel(spec.suffix));
    v->addLayout(row);
    if (!spec.note.isEmpty()) {
        auto *note = new QLabel(spec.note);
        note->setWordWrap(true);
        v->addWidget(note);
    }
    auto *frame = new platform::DialogFrame(spec.title, content);
    frame->setObjectName(spec.objectName);
    // Cancel carries an invalid QVariant, which toBool reads as false, while confirm carries true.
    // The test after the wait tells the two buttons apart by this.
    frame->addAction(QStringLiteral("cancel"), spec.cancelLabel, QVariant());
    // The text lives in a shared string that follows each edit, because the field may already be
    // destroyed with its dialog when the wait ends. It starts as the initial text, so confirming
    // without an edit returns that text.
    auto text = std::make_shared<QString>(spec.initial);
    QObject::connect(field, &QLineEdit::textChanged, field, [text](const QString &t) { *text = t; });
    QPushButton *confirm =
        frame->addAction(QStringLiteral("confirm"), spec.confirmLabel, true, platform::DialogFrame::Look::Filled);
    // Enter clicks the confirm button instead of closing the dialog itself, so both ways end with
    // the same result.
    QObject::connect(field, &QLineEdit::returnPressed, confirm, &QPushButton::click);
    field->setFocus();
    const QVariant result = co_await platform::showDialogFrame(context, frame);
    if (result.toBool()) co_return std::optional<QString>(*text);
    co_return std::nullopt;
}

// Rounds to the nearest whole number, halves away from zero: 2.4 gives "2" and 12.5 gives "13".
// Printing an integer also keeps a decimal point or an exponent out of the text.
QString noDecimals(double v) { return QString::number(std::llround(v)); }

}  // namespace

// Builds the frame that stays for the page's whole life, follows the documents and draws the first
// content. m_usableId is worked out from the member m_clientId, as the parameter has been moved
// from by then; this needs m_clientId to be declared before m_usableId in the class.
ClientDetailsPage::ClientDetailsPage(core::AppContext &context, base::BusinessPath business, QString clientId,
                                     bool embedded, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_business(std::move(business)),
      m_clientId(std::move(clientId)),
      m_embedded(embedded),
      m_usableId(ClientOwnerActions::isUsableClientId(m_clientId)) {
    setObjectName(embedded ? QStringLiteral("clientDetailsPageEmbedded") : QStringLiteral("clientDetailsPage"));
    // Without this attribute a plain QWidget subclass does not paint the background that a style
    // sheet gives it.
    setAttribute(Qt::WA_StyledBackground, true);
    platform::setRole(this, QStringLiteral("clientsGradientPage"));
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    // An embedded page gets no bar and so no back button; whatever holds it decides when it goes
    // away.
    if (!embedded) {
        auto *bar = new platform::AppBar(
            context.localizations()->text(QStringLiteral("Detalji klijenta"), QStringLiteral("Client details")));
        bar->addBackButton([this] { platform::Navigator::popPageOf(this); },
                           context.localizations()->text(QStringLiteral("Nazad"), QStringLiteral("Back")));
        m_frame->addWidget(bar);
    }
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("clientDetailsScroll"));
    // Makes the content take the viewport's width; otherwise it would stay at its own size hint
    // and not follow the page when it is resized.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    platform::setRole(m_scroll, QStringLiteral("clear"));
    m_frame->addWidget(m_scroll, 1);

    // Document references are made only from a usable id within a valid business. For an unusable
    // id nothing is followed, and rebuild shows the "does not exist" text without asking m_record.
    if (m_usableId && m_business.isValid()) {
        const ClientOwnerActions documents(context.firestore(), m_business, m_clientId);
        m_record.follow(documents.recordRef());
        m_businessDoc.follow(documents.businessRef());
        m_whitelist.follow(documents.whitelistRef());
        m_healthCard.follow(documents.healthCardRef());
    }
    // A change reported by follow before these connections exist is not lost, because the rebuild
    // at the end of the constructor reads the documents' current state.
    for (LiveDocument *doc : {&m_record, &m_businessDoc, &m_whitelist, &m_healthCard})
        connect(doc, &LiveDocument::changed, this, &ClientDetailsPage::requestRebuild);
    // The session decides which sections appear: the selected store switches the consultation and
    // health card sections, and loyaltyEnabled the loyalty buttons.
    connect(&context.session(), &core::OwnerSession::changed, this, &ClientDetailsPage::requestRebuild);
    // The employees store is optional. Without it the page still works, and bookingAccessSection
    // leaves its section out.
    if (auto *employees = context.find<calendar::EmployeesStore>())
        connect(employees, &calendar::EmployeesStore::changed, this, &ClientDetailsPage::requestRebuild);
    // Called directly and not through requestRebuild, so that the page has content as soon as it
    // is constructed. No old controls exist yet that could be in the middle of a signal.
    rebuild();
}

// Opens the page as a full one, with its own bar, on the navigator around `from`. The page is
// created only once a navigator is found, so without one nothing happens and no page is left
// without an owner.
void ClientDetailsPage::open(core::AppContext &context, QWidget *from, const base::BusinessPath &business,
                             const QString &clientId) {
    platform::Navigator *navigator = platform::Navigator::of(from);
    if (!navigator) return;
    navigator->push(new ClientDetailsPage(context, business, clientId, false));
}

void ClientDetailsPage::showSnack(const QString &text) { platform::Snackbar::show(this, text); }

// The window's width counts, not the page's: an embedded page in a narrow column of a 1400 wide
// window is dense. A page without a parent is its own window, so a body drawn before it is placed
// may use another width than the final one; resizeEvent then asks for a new drawing.
bool ClientDetailsPage::denseNow() const { return isDenseWindow(window() ? window()->width() : width()); }

// m_builtDense is empty until a client body has first been drawn, so resizing before that asks for
// nothing. Afterwards going from 1000 to 1200 redraws the page, while going from 1200 to 1300 does
// not, as both are dense.
void ClientDetailsPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The page follows its window's width: crossing the dense bound draws the content anew.
    if (m_builtDense && *m_builtDense != denseNow()) requestRebuild();
}

void ClientDetailsPage::requestRebuild() {
    // Never while a control of the old content is still handling its own signal: the content is
    // made anew after this round of events, once for any number of changes.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QPointer<ClientDetailsPage> self(this);
    // The page is also the timer's context object, so the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the rebuild, so that a change reported while it runs schedules another
        // one. Cleared afterwards, that request would be swallowed and the page would keep showing
        // old data.
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

void ClientDetailsPage::rebuild() {
    const auto l10n = m_context.localizations();
    // Read before the content is replaced and put back at the end, so that a change in a document
    // does not throw the user back to the top. setValue limits itself to the bar's range, so
    // shorter content ends up at its bottom.
    const int scrollPosition = m_scroll->verticalScrollBar()->value();
    QWidget *content = nullptr;
    // Must come before the look at m_record: for such an id the record was not followed, so its
    // state says nothing about the client.
    if (!m_usableId) {
        // An id that is not one plain path segment names no client record.
        content = stateInfo(QStringLiteral("person_off"),
                            l10n->text(QStringLiteral("Klijent ne postoji"), QStringLiteral("Client does not exist")),
                            l10n->text(QString::fromUtf8("Dokument za ovog klijenta nije pronađen."),
                                       QStringLiteral("The document for this client was not found.")));
    } else {
        // The record alone chooses between loading, error, missing and the full body. The other
        // three documents are read only within the body, with whatever data they hold at that
        // moment, and their later changes bring another rebuild.
        switch (m_record.state()) {
        case LiveDocument::State::Loading: content = loadingView(m_embedded); break;
        case LiveDocument::State::Failed:
            content = stateInfo(QStringLiteral("error"),
                                l10n->text(QString::fromUtf8("Greška pri učitavanju"), QStringLiteral("Error loading")),
                                m_record.errorText());
            break;
        case LiveDocument::State::Missing:
            content =
                stateInfo(QStringLiteral("person_off"),
                          l10n->text(QStringLiteral("Klijent ne postoji"), QStringLiteral("Client does not exist")),
                          l10n->text(QString::fromUtf8("Dokument za ovog klijenta nije pronađen."),
                                     QStringLiteral("The document for this client was not found.")));
            break;
        case LiveDocument::State::Ready: content = buildBody(ClientRecordDoc::fromMap(m_record.data())); break;
        }
    }
    // QScrollArea takes ownership of the new content and deletes the old one with all its
    // controls. Pointers to controls of the old content are invalid from here on, which is why
    // rebuild must not run from inside one of their signals.
    m_scroll->setWidget(content);
    m_content = content;
    m_scroll->verticalScrollBar()->setValue(scrollPosition);
    // Sent last, when the new content is in place and the scroll position has been put back.
    emit rebuilt();
}

// Puts the sections together from top to bottom. The embedded form has one compact summary where
// the full page has the client card, the metrics and the loyalty section; all sections after that
// are shared by both forms and get m_embedded to choose their look.
QWidget *ClientDetailsPage::buildBody(const ClientRecordDoc &r) {
    const auto l10n = m_context.localizations();
    const bool dense = denseNow();
    // Remembered so that resizeEvent can compare the drawn form with the one the current width
    // asks for.
    m_builtDense = dense;
    const bool compact = m_embedded;
    const ClientSummaryValues s = summaryValues(r);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("clientDetailsBody"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(compact ? 10 : 18, compact ? 10 : 16, compact ? 10 : 18, 18);
    v->setSpacing(compact ? 10 : 14);
    if (m_embedded) {
        v->addWidget(compactDesktopSummary(s, *l10n));
    } else {
        v->addWidget(heroClientCard(s, *l10n));
        v->addWidget(metricsGrid(s, *l10n, dense));
        v->addWidget(loyaltySection(s, *l10n, dense));
    }
    // A null section means there is nothing to offer, either no employees store or no restricted
    // employee, and is left out without a gap.
    if (QWidget *access = bookingAccessSection(r)) v->addWidget(access);

    const std::optional<core::StoreContext> &store = m_context.session().selectedStore();
    // Read once from the whitelist document for this client and handed to both sections below, so
    // the two switches come from the same state of the document.
    const ClientExemptions exemptions = WhitelistedClientsDoc::exemptionsOf(m_whitelist.data(), m_clientId);
    // Consultations can be switched on by the selected store or by the business document, and
    // either is enough. The health card section depends on the store alone, so it is not shown
    // while no store is selected.
    if ((store && store->consultationsEnabled) || businessConsultationEnabled(m_businessDoc.data()))
        v->addWidget(consultationSection(exemptions));
    if (store && store->healthCardEnabled) v->addWidget(healthCardSection(exemptions));
    addCountSections(v, r, dense);
    // The name shown at the top is passed on, so the full history page and the delete question use
    // the same one.
    v->addWidget(reservationsSection(r.history, s.name, dense));
    v->addWidget(deleteSection(s.name));
    // Takes up spare height, so that the sections stay together at the top when the viewport is
    // higher than they are.
    v->addStretch();
    return body;
}

// Turns the record into plain values and callbacks for the summary views. The record is a
// temporary of rebuild and is gone when a button is pressed, so the callbacks hold copies of the
// values as drawn, and a guarded pointer in case they outlast the page.
ClientSummaryValues ClientDetailsPage::summaryValues(const ClientRecordDoc &r) {
    const QPointer<ClientDetailsPage> self(this);
    ClientSummaryValues s;
    s.name = r.shownName(*m_context.localizations());
    s.email = r.email;
    s.phone = r.phone;
    s.tag = r.tag;
    s.loyaltyPercent = r.loyaltyPercent();
    s.loyaltyBalanceKm = r.loyaltyBalanceKm();
    s.counts = r.counts;
    s.totalSpent = r.totalSpent;
    s.totalSpentServices = r.totalSpentServices;
    s.totalSpentSales = r.totalSpentSales;
    const QString email = r.email;
    // The dialogs are given the record's own units: a fraction for the percentage, so 0.2 means 20
    // %, and a balance in units of 100 KM, so 0.125 means 12.50 KM. They multiply by 100
    // themselves for display.
    const double fraction = r.loyaltyFraction;
    const double balance = r.loyaltyTotal;
    const QString phone = r.phone;
    // Without loyalty these three callbacks stay unset, while the phone and the tag below can be
    // changed in either case.
    if (m_context.session().loyaltyEnabled()) {
        s.editLoyalty = [self, email, fraction] {
            if (self)
                platform::startDetached(self->showLoyaltyDialog(email, fraction),
                                        QStringLiteral("Show loyalty dialog"));
        };
        s.addLoyalty = [self, email, balance] {
            if (self)
                platform::startDetached(self->showLoyaltyAdjustDialog(email, true, balance),
                                        QStringLiteral("Show loyalty adjust dialog"));
        };
        s.subtractLoyalty = [self, email, balance] {
            if (self)
                platform::startDetached(self->showLoyaltyAdjustDialog(email, false, balance),
                                        QStringLiteral("Show loyalty adjust dialog"));
        };
    }
    s.editPhone = [self, phone, email] {
        if (self) platform::startDetached(self->showPhoneDialog(phone, email), QStringLiteral("Show phone dialog"));
    };
    // The write starts in the next round of the event loop, when the tag control has finished
    // handling its own signal. `chosen` is a reference that ends with this call, so the inner
    // lambda takes a copy.
    s.changeTag = [self, email](const QString &chosen) {
        QTimer::singleShot(0, self, [self, email, chosen] {
            if (self) platform::startDetached(self->setClientTag(email, chosen), QStringLiteral("Set client tag"));
        });
    };
    return s;
}

// Draws the switch for one client's consultation duty. It changes nothing itself: a toggle starts
// setConsultationWhitelist, and the following rebuild draws this section again from the whitelist
// document.
QWidget *ClientDetailsPage::consultationSection(const ClientExemptions &exemptions) {
    const QPointer<ClientDetailsPage> self(this);
    auto *toggle = new QFrame;
    toggle->setObjectName(QStringLiteral("consultationToggleCard"));
    auto *th = new QHBoxLayout(toggle);
    th->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Obavezne konsultacije")));
    // The switch shows the duty, while the document holds the exemption, so the value is turned
    // round here and once more on a toggle. Switching on therefore calls
    // setConsultationWhitelist(false).
    const bool required = !exemptions.consultation;
    auto *line = new QLabel(
        required ? QStringLiteral("Klijent nije whitelistovan i mora prvo otvoriti konsultacije.")
                 : QStringLiteral("Klijent je whitelistovan i moze direktno zakazati usluge bez konsultacija."));
    line->setObjectName(QStringLiteral("consultationLine"));
    line->setWordWrap(true);
    texts->addWidget(line);
    th->addWidget(new platform::Icon(QStringLiteral("help"), 22));
    th->addLayout(texts, 1);
    auto *sw = new platform::Switch;
    sw->setObjectName(QStringLiteral("consultationSwitch"));
    // Has to be set before the connection below. In the other order, drawing the section for a
    // client who must consult would emit toggled and start a write that nobody asked for.
    sw->setChecked(required);
    // The zero timer lets the switch finish its own signal before the write begins; the value is
    // captured, since the switch may be replaced by a rebuild in between.
    connect(sw, &QAbstractButton::toggled, this, [self](bool on) {
        QTimer::singleShot(0, self, [self, on] {
            if (self)
                platform::startDetached(self->setConsultationWhitelist(!on),
                                        QStringLiteral("Set consultation whitelist"));
        });
    });
    th->addWidget(sw);
    return new PremiumSectionCard(
        QStringLiteral("Konsultacije"),
        QStringLiteral("Ako je upaljeno, klijent mora prvo proci konsultacije za usluge koje ih zahtijevaju."), toggle,
        nullptr, m_embedded, QStringLiteral("consultationSection"));
}

// Combines the switch for the health card duty with access to the card itself. The two are
// independent: the switch comes from the whitelist document, the button or the empty text from the
// health card document.
QWidget *ClientDetailsPage::healthCardSection(const ClientExemptions &exemptions) {
    const QPointer<ClientDetailsPage> self(this);
    auto *hc = new QWidget;
    auto *hv = new QVBoxLayout(hc);
    hv->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Karton je obavezan")));
    auto *sub =
        new QLabel(exemptions.healthCard ? QString::fromUtf8("Klijent je whitelistovan i može bez kartona.")
                                         : QString::fromUtf8("Klijent mora popuniti karton za označene usluge."));
    sub->setObjectName(QStringLiteral("healthCardLine"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto *sw = new platform::Switch;
    sw->setObjectName(QStringLiteral("healthCardSwitch"));
    // Shown the other way round than stored, as with consultations, and likewise set before
    // toggled is connected, so that drawing starts no write.
    sw->setChecked(!exemptions.healthCard);
    connect(sw, &QAbstractButton::toggled, this, [self](bool on) {
        QTimer::singleShot(0, self, [self, on] {
            if (self)
                platform::startDetached(self->setHealthCardWhitelist(!on), QStringLiteral("Set health card whitelist"));
        });
    });
    row->addWidget(sw);
    hv->addLayout(row);
    const ClientHealthCardDoc card = ClientHealthCardDoc::fromMap(m_healthCard.data());
    // A document can exist and still hold no answers. Then the dialog would open without a single
    // tile, so the line for an empty card is shown instead of the button.
    if (m_healthCard.exists() && !card.answers.isEmpty()) {
        auto *openCard = new QPushButton(QStringLiteral("Otvori karton"));
        openCard->setObjectName(QStringLiteral("openHealthCardButton"));
        // No card is captured: showHealthCardDialog reads the document when the button is pressed,
        // so the dialog shows the answers of that moment.
        connect(openCard, &QPushButton::clicked, this, [self] {
            if (self) platform::startDetached(self->showHealthCardDialog(), QStringLiteral("Show health card dialog"));
        });
        hv->addWidget(openCard, 0, Qt::AlignLeft);
    } else {
        hv->addWidget(sectionEmptyText(QString::fromUtf8("Klijent još nema popunjen karton.")));
    }
    return new PremiumSectionCard(QStringLiteral("Zdravstveni karton"),
                                  QStringLiteral("Privatni karton klijenta za usluge koje ga zahtijevaju."), hc,
                                  nullptr, m_embedded, QStringLiteral("healthCardSection"));
}

// Draws the two count lists from one table, so both share the same card, the same empty text and
// the same list widget and differ only in their data and texts.
void ClientDetailsPage::addCountSections(QVBoxLayout *v, const ClientRecordDoc &r, bool dense) {
    const auto l10n = m_context.localizations();
    using T = l10n::AppLocalizations::Texts;
    // Copies for the label functions, which may be called after the record is gone. QMap shares
    // its data implicitly, so copying is cheap.
    const QMap<QString, QString> employeeNames = r.employeeNames;
    const QMap<QString, QString> serviceNames = r.serviceNames;
    struct CountSection {
        // A reference into the record, not a copy. It is valid for this call only, which is enough
        // because the table is a local that ends with it.
        const QVariantMap &counts;
        std::function<QString(const QString &)> label;
        QString title;
        QString subtitle;
        QString objectName;
    };
    // An employee id without a stored name is shown as the bare id, so its count still appears in
    // the list.
    const CountSection sections[] = {
        {r.employeesCount, [employeeNames](const QString &id) { return employeeNames.value(id, id); },
         l10n->text(
             T{QStringLiteral("Po radniku"), QStringLiteral("By employee"), QStringLiteral("Po zaposlenom"), {}}),
         l10n->text(QStringLiteral("Broj rezervacija po zaposlenom."),
                    QStringLiteral("Number of reservations by employee.")),
         QStringLiteral("byEmployeeSection")},
        {r.servicesCount,
         [serviceNames](const QString &id) {
             // Unlike in the employee list, a service id without a stored name goes through
             // prettySlug before it is shown.
             return serviceNames.contains(id) ? serviceNames.value(id) : ClientRecordDoc::prettySlug(id);
         },
         l10n->text(QStringLiteral("Po usluzi"), QStringLiteral("By service")),
         l10n->text(QString::fromUtf8("Najčešće birane usluge klijenta."),
                    QStringLiteral("Most frequently selected client services.")),
         QStringLiteral("byServiceSection")},
    };
    const QString noData = l10n->text(QStringLiteral("Nema podataka."), QStringLiteral("No data."));
    for (const CountSection &section : sections) {
        // A client without counts gets a line of text, so the section keeps its title and place on
        // the page.
        QWidget *list = section.counts.isEmpty() ? sectionEmptyText(noData)
                                                 : new CountListPremium(section.counts, section.label, dense);
        v->addWidget(
            new PremiumSectionCard(section.title, section.subtitle, list, nullptr, m_embedded, section.objectName));
    }
}

// Shows a short excerpt of the history with a button to the whole of it. Without any entries it
// returns early with an explaining text and no button, so the code below can rely on at least one
// entry.
QWidget *ClientDetailsPage::reservationsSection(const QList<QVariantMap> &history, const QString &shownName,
                                                bool dense) {
    const auto l10n = m_context.localizations();
    using T = l10n::AppLocalizations::Texts;
    const QString title = l10n->text(QStringLiteral("Rezervacije"), QStringLiteral("Reservations"));
    const QString name = QStringLiteral("reservationsSection");
    if (history.isEmpty())
        return new PremiumSectionCard(
            title,
            l10n->text(QString::fromUtf8("Klijent još nema istoriju rezervacija."),
                       QStringLiteral("This client does not have reservation history yet.")),
            sectionEmptyState(QStringLiteral("event_busy"),
                              l10n->text(QStringLiteral("Nema istorije"), QStringLiteral("No history")),
                              l10n->text(T{QString::fromUtf8("Rezervacije će se prikazati ovdje kada budu dostupne."),
                                           QStringLiteral("Reservations will appear here when they become available."),
                                           QString::fromUtf8("Rezervacije će se prikazati ovde kada budu dostupne."),
                                           {}})),
            nullptr, m_embedded, name);

    const QPointer<ClientDetailsPage> self(this);
    const int m = int(history.size());
    // At most six tiles: of 10 entries the line reads "Last 6 of 10", of 4 it reads "Last 4 of 4".
    // The tiles are taken from the front of the list, so calling them the last ones holds as long
    // as the list comes newest first.
    const int n = std::min(m, 6);
    auto *list = new QWidget;
    auto *lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(8);
    auto *count = new QLabel(l10n->text(T{QStringLiteral("Zadnjih %1 od ukupno %2"),
                                          QStringLiteral("Last %1 of %2"),
                                          QStringLiteral("Posljednjih %1 od ukupno %2"),
                                          {}})
                                 .arg(n)
                                 .arg(m));
    count->setObjectName(QStringLiteral("historyCountLine"));
    lv->addWidget(count);
    for (int i = 0; i < n; ++i) lv->addWidget(new HistoryTile(history.at(i), m_context, dense));
    // The address lets the lambda reach the context without capturing `this`. The history is
    // captured by value, so the full page shows the entries as they were when this section was
    // drawn.
    core::AppContext *ctx = &m_context;
    QPushButton *all =
        ghostActionButton(l10n->text(QStringLiteral("Sve"), QStringLiteral("All")), [self, ctx, shownName, history] {
            if (!self) return;
            if (platform::Navigator *nav = platform::Navigator::of(self))
                nav->push(new ClientHistoryPage(*ctx, shownName, history));
        });
    all->setObjectName(QStringLiteral("allHistoryButton"));
    return new PremiumSectionCard(
        title,
        l10n->text(T{QStringLiteral("Pregled posljednjih rezervacija i brzi ulaz u kompletnu istoriju."),
                     QStringLiteral("Overview of recent reservations and quick access to complete history."),
                     QStringLiteral("Pregled poslednjih rezervacija i brzi ulaz u kompletnu istoriju."),
                     {}}),
        list, all, m_embedded, name);
}

// The button deletes nothing by itself. deleteClient first asks the user, with the name captured
// here, and goes on only after a yes.
QWidget *ClientDetailsPage::deleteSection(const QString &shownName) {
    const auto l10n = m_context.localizations();
    const QPointer<ClientDetailsPage> self(this);
    auto *del = new QPushButton(platform::materialIcon(QStringLiteral("delete")),
                                l10n->text(QString::fromUtf8("Obriši klijenta"), QStringLiteral("Delete client")));
    del->setObjectName(QStringLiteral("deleteClientButton"));
    platform::setButtonVariant(del, QStringLiteral("dangerText"));
    connect(del, &QPushButton::clicked, this, [self, shownName] {
        if (self) platform::startDetached(self->deleteClient(shownName), QStringLiteral("Delete client"));
    });
    return new PremiumSectionCard(
        l10n->text(QStringLiteral("Brisanje klijenta"), QStringLiteral("Delete client")),
        l10n->text(
            QString::fromUtf8("Ukloni ovog klijenta iz liste klijenata salona. Postojeće rezervacije ostaju sačuvane."),
            QStringLiteral("Remove this client from the salon client list. Existing reservations are kept.")),
        del, nullptr, m_embedded, QStringLiteral("deleteSection"));
}

// Lists the restricted employees with a switch each for whether this client may book with them. It
// returns null when there is nothing to choose, and buildBody then leaves the section out.
QWidget *ClientDetailsPage::bookingAccessSection(const ClientRecordDoc &r) {
    auto *store = m_context.find<calendar::EmployeesStore>();
    if (!store) return nullptr;
    const QList<calendar::EmployeeMini> restricted = restrictedEmployees(store->data());
    if (restricted.isEmpty()) return nullptr;
    const auto l10n = m_context.localizations();
    using T = l10n::AppLocalizations::Texts;
    // An employee's permissions are a collection of client hashes, so this one string serves both
    // to look up the current state and to change it. An empty hash means there is no account to
    // grant access to, and a text takes the place of the rows.
    const QString hash = core::clientUidHash(r.accountId(m_clientId));
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    if (hash.isEmpty()) {
        v->addWidget(sectionEmptyText(l10n->text(
            QString::fromUtf8("Ovaj klijent nema povezan korisnički nalog pa mu se pristup još ne može omogućiti."),
            QStringLiteral("This client has no linked user account, so access cannot be granted yet."))));
    } else {
        QPointer<ClientDetailsPage> self(this);
        for (int i = 0; i < restricted.size(); ++i) {
            const calendar::EmployeeMini &e = restricted.at(i);
            // The dereference has no check of its own: it relies on each employee from
            // restrictedEmployees having this collection.
            const bool on = e.allowedClientUidHashes->contains(hash);
            // m_saving belongs to the page and not to the row, so it survives rebuilds. A row
            // drawn anew while its write is still running gets the progress circle and a disabled
            // switch again.
            const bool saving = m_saving.contains(e.id);
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("accessRow:") + e.id);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 4, 0, 4);
            if (saving) h->addWidget(new platform::CircularProgress(18));
            else h->addWidget(new platform::Icon(QStringLiteral("person_add"), 20));
            auto *texts = new QVBoxLayout;
            texts->addWidget(new QLabel(e.displayName));
            auto *state = new QLabel(on ? l10n->text(QStringLiteral("Uključeno"), QStringLiteral("Enabled"))
                                        : l10n->text(QString::fromUtf8("Isključeno"), QStringLiteral("Disabled")));
            state->setObjectName(QStringLiteral("accessState"));
            texts->addWidget(state);
            h->addLayout(texts, 1);
            auto *sw = new platform::Switch;
            sw->setObjectName(QStringLiteral("accessSwitch:") + e.id);
            // Set before the connection below, so that drawing an allowed employee does not itself
            // start setAllowed.
            sw->setChecked(on);
            sw->setEnabled(!saving);
            // A copy, as `e` refers into the local list, which is gone when the switch is toggled.
            const QString id = e.id;
            connect(sw, &QAbstractButton::toggled, this, [self, id, hash](bool value) {
                QTimer::singleShot(0, self, [self, id, hash, value] {
                    if (self) platform::startDetached(self->setAllowed(value, id, hash), QStringLiteral("Set allowed"));
                });
            });
            h->addWidget(sw);
            v->addWidget(row);
            // A divider goes between rows but not after the last one: three employees give two
            // dividers.
            if (i + 1 < restricted.size()) {
                auto *div = new QFrame;
                div->setFixedHeight(1);
                platform::setRole(div, QStringLiteral("sheetDivider"));
                v->addWidget(div);
            }
        }
    }
    // One text for the last two of the four language slots, so that they cannot drift apart.
    const QString srSubtitle =
        QString::fromUtf8("Odaberi zaposlene sa ograničenim pristupom kod kojih ovaj klijent može rezervisati.");
    return new PremiumSectionCard(
        l10n->text(QString::fromUtf8("Omogući rezervaciju kod"), QStringLiteral("Allow booking with")),
        l10n->text(T{
            QString::fromUtf8("Odaberi zaposlenike sa ograničenim pristupom kod kojih ovaj klijent može rezervisati."),
            QStringLiteral("Choose restricted employees this client is allowed to book."), srSubtitle, srSubtitle}),
        body, nullptr, m_embedded, QStringLiteral("bookingAccessSection"));
}

// Writes one employee's permission for this client. The id is in m_saving for as long as the write
// runs, which allows one write per employee at a time while other employees can still be changed.
// The parameters are values, since a coroutine can outlast its caller's arguments.
QCoro::Task<> ClientDetailsPage::setAllowed(bool allowed, QString employeeId, QString hash) {
    // Can happen when a toggle was already queued before its switch was drawn as disabled. The
    // second change is dropped and not queued up.
    if (m_saving.contains(employeeId)) {
        requestRebuild();  // the switch shows the stored value again
        co_return;
    }
    // Inserted before the rebuild is asked for and before the wait, so the redrawn row is disabled
    // while the write runs.
    m_saving.insert(employeeId);
    requestRebuild();
    QPointer<ClientDetailsPage> self(this);
    // The context and the business are taken before the wait, so the store update below names the
    // same business as the write.
    core::AppContext *ctx = &m_context;
    const base::BusinessPath business = m_business;
    const settings::employees::EmployeesRepo repo(ctx->firestore());
    // The repository takes the employee id before the hash, while updateClientBookingPermission
    // below takes the hash first. Both are QString, so the compiler would not notice a swap.
    auto write = repo.setClientBookingPermission(business, employeeId, hash, allowed);
    // The outcome comes back as an optional text: none means the write succeeded, otherwise it
    // holds the message to show.
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(write), platform::FailureText::Message);
    if (!self) co_return;
    // On success the change is passed to the employees store, from which the rows are drawn. On
    // failure the store is left alone, so the rebuild puts the switch back to its earlier state.
    if (!failure) {
        if (auto *store = ctx->find<calendar::EmployeesStore>())
            store->updateClientBookingPermission(allowed, business, hash, employeeId);
    } else {
        showSnack(ctx->localizations()->text(QStringLiteral("Pristup nije sačuvan: "),
                                             QStringLiteral("Access was not saved: ")) +
                  *failure);
    }
    // Reached after success and failure alike. If one path skipped it, the row would keep its
    // progress circle and refuse changes for as long as the page lives.
    m_saving.remove(employeeId);
    requestRebuild();
}

// Writes the chosen tag without a question first. `email` and `newTag` are taken by value because
// the coroutine still needs them after the callback that started it has returned.
QCoro::Task<> ClientDetailsPage::setClientTag(QString email, QString newTag) {
    QPointer<ClientDetailsPage> self(this);
    const auto l10n = m_context.localizations();
    // A local of the coroutine and not a temporary, so the object stays alive until the write has
    // ended.
    ClientOwnerActions actions(m_context.firestore(), m_business, m_clientId);
    auto write = actions.setTag(email, newTag);
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(write), platform::FailureText::Message);
    if (!self) co_return;
    if (failure)
        showSnack(
            l10n->text(QString::fromUtf8("Greška pri snimanju statusa: "), QStringLiteral("Error saving status: ")) +
            *failure);
    else
        showSnack(l10n->text(QString::fromUtf8("Sačuvano: "), QStringLiteral("Saved: ")) +
                  ClientTag::label(newTag, *l10n));
    requestRebuild();  // the tag control shows the stored tag again after a failure
}

// Asks for a phone number and writes it. The dialog starts from the number as it was when the page
// was last drawn.
QCoro::Task<> ClientDetailsPage::showPhoneDialog(QString currentPhone, QString email) {
    QPointer<ClientDetailsPage> self(this);
    const auto l10n = m_context.localizations();
    InputSpec spec;
    spec.objectName = QStringLiteral("phoneDialog");
    spec.title = l10n->text(QStringLiteral("Telefon"), QStringLiteral("Phone"));
    spec.fieldLabel = l10n->text(QStringLiteral("Broj telefona"), QStringLiteral("Phone number"));
    spec.initial = currentPhone;
    spec.icon = QStringLiteral("phone");
    // The field takes its limit from the same class that writes the number. Trimming afterwards
    // can only shorten the text, so it stays within the limit.
    spec.maxLength = ClientOwnerActions::kMaxPhoneLength;
    spec.cancelLabel = l10n->text(QString::fromUtf8("Otkaži"), QStringLiteral("Cancel"));
    spec.confirmLabel = l10n->text(QString::fromUtf8("Sačuvaj"), QStringLiteral("Save"));
    QPointer<QWidget> context(this);
    const std::optional<QString> typed = co_await inputDialog(context, spec);
    // None means cancelled and ends here. A confirmed empty text is a valid answer and goes on to
    // be written as an empty number.
    if (!self || !typed) co_return;
    const QString phone = typed->trimmed();
    ClientOwnerActions actions(m_context.firestore(), m_business, m_clientId);
    auto write = actions.setPhone(phone, email);
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(write), platform::FailureText::Message);
    // No rebuild is asked for, unlike after a tag or a switch change: the user moved no control on
    // the page itself that would have to be set back. A changed record redraws the page through
    // m_record.
    if (!self) co_return;
    // After an emptied number the message names the field, "Saved: Phone", as there is no number
    // to show.
    if (failure)
        showSnack(l10n->text(QString::fromUtf8("Greška pri snimanju: "), QStringLiteral("Error saving: ")) + *failure);
    else
        showSnack(l10n->text(QString::fromUtf8("Sačuvano: "), QStringLiteral("Saved: ")) +
                  (phone.isEmpty() ? l10n->text(QStringLiteral("Telefon"), QStringLiteral("Phone")) : phone));
}

// Sets the loyalty percentage in two steps: a field for the number, then a question that repeats
// it. Nothing is written unless both are confirmed, and the page is checked after each of them.
QCoro::Task<> ClientDetailsPage::showLoyaltyDialog(QString email, double currentFraction) {
    QPointer<ClientDetailsPage> self(this);
    const auto l10n = m_context.localizations();
    using T = l10n::AppLocalizations::Texts;
    InputSpec spec;
    spec.objectName = QStringLiteral("loyaltyDialog");
    spec.title = l10n->text(QStringLiteral("Lojalnost"), QStringLiteral("Loyalty"));
    spec.intro = l10n->text(T{QStringLiteral("Unesite postotak za klijenta:"),
                              QStringLiteral("Enter the percentage for the client:"),
                              QStringLiteral("Unesite procenat za klijenta:"),
                              {}});
    // Opened with a fraction but edited as a percentage: 0.2 is shown as "20". Rounding also hides
    // binary remainders, as 0.07 * 100 is slightly more than 7 in a double and still shows "7".
    spec.initial = noDecimals(currentFraction * 100);
    spec.hint = l10n->text(QStringLiteral("npr. 2 ili 20"), QStringLiteral("e.g. 2 or 20"));
    spec.suffix = QStringLiteral("%");
    spec.note = l10n->text(T{QStringLiteral("Primjer: 2 -> 0.02, 20 -> 0.2"),
                             QStringLiteral("Example: 2 -> 0.02, 20 -> 0.2"),
                             QStringLiteral("Primer: 2 -> 0.02, 20 -> 0.2"),
                             {}});
    spec.cancelLabel = l10n->text(QString::fromUtf8("Otkaži"), QStringLiteral("Cancel"));
    spec.confirmLabel = l10n->text(QString::fromUtf8("Sačuvaj"), QStringLiteral("Save"));
    QPointer<QWidget> context(this);
    const std::optional<QString> typed = co_await inputDialog(context, spec);
    if (!self || !typed) co_return;
    // A text that is no number, an empty one included, ends the dialog without a write and without
    // a message.
    const std::optional<double> number = parseTypedNumber(*typed);
    if (!number) co_return;
    // Limited before the question is put, so the user is asked about the limited value: 150 asks
    // about 100, and -5 asks about 0.
    const double p = clampLoyaltyPercent(*number);
    const QString title = l10n->text(QStringLiteral("Potvrdi"), QStringLiteral("Confirm"));
    const QString question =
        l10n->text(T{QString::fromUtf8("Da li ste sigurni da želite postaviti lojalnost na %1?"),
                     QStringLiteral("Are you sure you want to set loyalty to %1?"),
                     QString::fromUtf8("Da li ste sigurni da želite da postavite lojalnost na %1?"),
                     {}})
            .arg(noDecimals(p));
    const QString no = l10n->text(QStringLiteral("Ne"), QStringLiteral("No"));
    // The title is passed twice, as the heading and as the label of the confirming button.
    const bool confirmed = co_await platform::showConfirm(context, title, question, no, title);
    if (!self || !confirmed) co_return;
    ClientOwnerActions actions(m_context.firestore(), m_business, m_clientId);
    // Takes the percentage from 0 to 100, not a fraction like the one this dialog was opened with.
    auto write = actions.setLoyaltyPercentage(p, email);
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(write), platform::FailureText::Message);
    if (!self) co_return;
    if (failure)
        showSnack(l10n->text(QString::fromUtf8("Greška pri snimanju: "), QStringLiteral("Error saving: ")) + *failure);
    else
        showSnack(l10n->text(QString::fromUtf8("Sačuvano: "), QStringLiteral("Saved: ")) + noDecimals(p) +
                  QLatin1Char('%'));
}

// Adds to or takes from the balance in three steps: the amount, a question with the old and the
// new balance, then the write. `add` alone sets the direction. No initial text is given, so the
// field starts empty.
QCoro::Task<> ClientDetailsPage::showLoyaltyAdjustDialog(QString email, bool add, double currentBalance) {
    QPointer<ClientDetailsPage> self(this);
    const auto l10n = m_context.localizations();
    InputSpec spec;
    spec.objectName = QStringLiteral("loyaltyAdjustDialog");
    spec.title = add ? l10n->text(QStringLiteral("Dodaj lojalnost"), QStringLiteral("Add loyalty"))
                     : l10n->text(QStringLiteral("Umanji lojalnost"), QStringLiteral("Subtract loyalty"));
    spec.intro = l10n->text(QStringLiteral("Unesite iznos u KM:"), QStringLiteral("Enter amount in KM:"));
    spec.hint = l10n->text(QStringLiteral("npr. 5 ili 12.5"), QStringLiteral("e.g. 5 or 12.5"));
    spec.suffix = QStringLiteral("KM");
    spec.note = l10n->text(QString::fromUtf8("Unos je u KM, a u bazi se čuva kao decimal (KM/100)."),
                           QStringLiteral("Input is in KM, while the database stores a decimal value (KM/100)."));
    spec.cancelLabel = l10n->text(QString::fromUtf8("Otkaži"), QStringLiteral("Cancel"));
    spec.confirmLabel = add ? l10n->text(QStringLiteral("Dodaj"), QStringLiteral("Add"))
                            : l10n->text(QStringLiteral("Umanji"), QStringLiteral("Subtract"));
    QPointer<QWidget> context(this);
    const std::optional<QString> typed = co_await inputDialog(context, spec);
    if (!self || !typed) co_return;
    const std::optional<double> number = parseTypedNumber(*typed);
    if (!number) co_return;
    // The sign is dropped because the dialog already stands for a direction: "-5" typed while
    // adding still adds 5 KM. An amount of zero would change nothing and ends here quietly.
    const double a = std::abs(*number);
    if (a == 0) co_return;
    // Worked out before the question, so that the user confirms the result. With a balance of 0.20
    // (20 KM), taking away 12.5 KM gives 0.075 and is shown as 7.50 KM.
    const double next = adjustedLoyaltyBalance(currentBalance, a, add);
    const QString title = l10n->text(QStringLiteral("Potvrdi"), QStringLiteral("Confirm"));
    // Names the typed amount, not the difference between the balances. Taking 50 KM from 20 KM
    // asks about 50.00 KM and gives 0.00 KM as the new balance.
    const QString first = (add ? l10n->text(QStringLiteral("Dodati "), QStringLiteral("Add "))
                               : l10n->text(QStringLiteral("Umanjiti "), QStringLiteral("Subtract "))) +
                          twoDecimals(a) + QStringLiteral(" KM?");
    const QString text =
        first + QLatin1Char('\n') + l10n->text(QStringLiteral("Trenutno: "), QStringLiteral("Current: ")) +
        twoDecimals(currentBalance * 100) + QStringLiteral(" KM\n") +
        l10n->text(QStringLiteral("Novo: "), QStringLiteral("New: ")) + twoDecimals(next * 100) + QStringLiteral(" KM");
    const QString no = l10n->text(QStringLiteral("Ne"), QStringLiteral("No"));
    const bool confirmed = co_await platform::showConfirm(context, title, text, no, title);
    if (!self || !confirmed) co_return;
    ClientOwnerActions actions(m_context.firestore(), m_business, m_clientId);
    // Passes on both the balance the question was based on and the new one. The write can fail
    // with staleBalanceMessage, handled just below.
    auto write = actions.adjustLoyaltyBalance(currentBalance, next, email);
    std::optional<QString> failure = co_await platform::failureOf(std::move(write), platform::FailureText::Message);
    // A failure arrives as plain text, so this case is recognised by comparing it with the
    // non-English message and is then put into the user's language. The comparison works only
    // while the failed write carries exactly this text. It uses locals alone and can therefore
    // come before the check of the page.
    if (failure == ClientOwnerActions::staleBalanceMessage(false))
        failure = ClientOwnerActions::staleBalanceMessage(l10n->isEnglish());
    if (!self) co_return;
    if (failure)
        showSnack(l10n->text(QString::fromUtf8("Greška pri snimanju: "), QStringLiteral("Error saving: ")) + *failure);
    else
        showSnack(l10n->text(QString::fromUtf8("Sačuvano: "), QStringLiteral("Saved: ")) + twoDecimals(next * 100) +
                  QStringLiteral(" KM"));
}

// Stores whether this client is free from consultations. `exempt` is the opposite of what the
// switch shows; the caller has already turned it round.
QCoro::Task<> ClientDetailsPage::setConsultationWhitelist(bool exempt) {
    QPointer<ClientDetailsPage> self(this);
    ClientOwnerActions actions(m_context.firestore(), m_business, m_clientId);
    auto write = actions.setConsultationExemption(exempt);
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(write), platform::FailureText::Message);
    if (!self) co_return;
    if (failure) showSnack(QStringLiteral("Ne mogu sacuvati konsultacije: ") + *failure);
    else
        showSnack(exempt ? QStringLiteral("Klijent moze zakazivati usluge bez konsultacija.")
                         : QStringLiteral("Klijent ponovo mora proci konsultacije za oznacene usluge."));
    // The user has already moved the switch, so the section is drawn again after either outcome.
    // After a failure this puts the switch back to what m_whitelist holds.
    requestRebuild();
}

// Works like setConsultationWhitelist but for the health card exemption: `exempt` is the reverse
// of the switch, and both outcomes end in a rebuild.
QCoro::Task<> ClientDetailsPage::setHealthCardWhitelist(bool exempt) {
    QPointer<ClientDetailsPage> self(this);
    ClientOwnerActions actions(m_context.firestore(), m_business, m_clientId);
    auto write = actions.setHealthCardExemption(exempt);
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(write), platform::FailureText::Message);
    if (!self) co_return;
    if (failure) showSnack(QString::fromUtf8("Ne mogu sačuvati zdravstveni karton: ") + *failure);
    else
        showSnack(exempt ? QString::fromUtf8("Klijent može zakazivati označene usluge bez kartona.")
                         : QString::fromUtf8("Klijent ponovo mora popuniti karton za označene usluge."));
    // Needed after a failure too, since the switch would otherwise keep a position that was not
    // stored.
    requestRebuild();
}

// Shows the answers of the health card for reading. The card is parsed from the document once, at
// opening, so later changes do not reach an open dialog.
QCoro::Task<> ClientDetailsPage::showHealthCardDialog() {
    const ClientHealthCardDoc card = ClientHealthCardDoc::fromMap(m_healthCard.data());
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    for (const HealthAnswer &a : card.answers) v->addWidget(new HealthAnswerTile(a.question, a.answerText));
    // Keeps a few answers together at the top instead of spreading them over the minimum height of
    // 240.
    v->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    scroll->setFixedWidth(520);
    scroll->setMinimumHeight(240);
    auto *frame = new platform::DialogFrame(card.title, scroll);
    frame->setObjectName(QStringLiteral("healthCardDialog"));
    frame->addAction(QStringLiteral("close"), QStringLiteral("Zatvori"), QVariant());
    platform::ModalOptions options = platform::ModalOptions::dialog();
    // Leaves 80 beyond the scroll area's fixed width of 520 for the frame around it.
    options.maxWidth = 600;
    QPointer<QWidget> context(this);
    // The result is of no use, as closing is the one action offered. Nothing touches the page
    // after the wait, so no guarded pointer is needed for that here.
    co_await platform::showDialogFrame(context, frame, options);
}

// Deletes the client after a question, with a progress dialog over the page while the call runs.
// The order at the end matters: close the progress dialog, check the page, tell the outcome, and
// only then leave the page.
QCoro::Task<> ClientDetailsPage::deleteClient(QString shownName) {
    QPointer<ClientDetailsPage> self(this);
    const auto l10n = m_context.localizations();
    const QString title =
        l10n->text(QStringLiteral("Obrisati klijenta %1?"), QStringLiteral("Delete %1?")).arg(shownName);
    const QString text = l10n->text(
        QString::fromUtf8(
            "Zapis klijenta i njegov unos iz indeksa klijenata biće trajno obrisani. Postojeće rezervacije neće biti obrisane."),
        QStringLiteral(
            "The client record and its client-list index entry will be permanently deleted. Existing reservations will not be deleted."));
    const QString cancel = l10n->text(QString::fromUtf8("Otkaži"), QStringLiteral("Cancel"));
    const QString confirm = l10n->text(QString::fromUtf8("Obriši klijenta"), QStringLiteral("Delete client"));
    QPointer<QWidget> context(this);
    const bool confirmed = co_await platform::showConfirm(context, title, text, cancel, confirm, true);
    if (!self || !confirmed) co_return;

    auto *progress = new QWidget;
    progress->setObjectName(QStringLiteral("deletingClientProgress"));
    auto *ph = new QHBoxLayout(progress);
    ph->addWidget(new platform::CircularProgress(22));
    ph->addWidget(
        new QLabel(l10n->text(QString::fromUtf8("Brisanje klijenta…"), QString::fromUtf8("Deleting client…"))));
    auto *frame = new platform::DialogFrame(QString(), progress);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    // The user cannot close the progress dialog, and it has no buttons; it stays until the code
    // below closes it.
    options.dismissible = false;
    // Guards the progress widget separately from the page, because its overlay may be gone before
    // the call returns.
    QPointer<QWidget> progressGuard(progress);
    // Deliberately not awaited: the dialog is closed further down, so waiting for it here would
    // keep the delete call from being reached.
    platform::showDialogFrame(context, frame, options);

    const OwnerClientMutations mutations;
    // Goes through OwnerClientMutations, where the page's other changes to the client use
    // ClientOwnerActions.
    auto call = mutations.deleteClient(m_business, m_clientId);
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(call), platform::FailureText::Message);
    // Closed before the check of the page, so that the dialog, which cannot be dismissed, also
    // goes away when the page was destroyed during the call.
    if (progressGuard) platform::ModalOverlay::closeOverlayOf(progressGuard);
    if (!self) co_return;
    if (failure) {
        showSnack(l10n->text(QStringLiteral("Klijent nije mogao biti obrisan: "),
                             QStringLiteral("Client could not be deleted: ")) +
                  *failure);
        // The page stays open after a failure, so the user can read the message and try again.
        co_return;
    }
    // Shown before the page is left, while it is still in place as the snackbar's context.
    showSnack(l10n->text(QStringLiteral("Klijent je obrisan."), QStringLiteral("Client deleted.")));
    // An embedded page does not take itself away; once m_record reports the record as missing,
    // rebuild shows the "does not exist" text in it. A full page is popped only if the navigator
    // has something to go back to.
    if (!m_embedded) {
        platform::Navigator *nav = platform::Navigator::of(this);
        if (nav && nav->canPop()) platform::Navigator::popPageOf(this);
    }
}

}  // namespace clients
