/*
 * Builds the widgets of the reservation details page from values that are already read: top bar,
 * hero card, action buttons, the service, equipment, sale and segment sections, and the loading
 * and error states. Data flows one way: a constructor lays out its input once, and user actions
 * leave through std::function callbacks, so a changed reservation needs newly built widgets. Text
 * gets its colour by token name through the "zdTone" property and its look by role, while icons
 * take colour values from a DetailsTheme snapshot. Status buttons carry the target status as a
 * string, which ActionsSection::build turns into a callback.
 */
#include "features/calendar/details/reservation_details_sections.h"

#include "features/calendar/common/reservation_display_helpers.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/value_readers.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace calendar::detail {

namespace {

// A plain-text label in a colour of the page ("zdTone": a token's name) and a type role.
QLabel *label(const QString &text, const char *tone, const char *type, const QString &name = {}) {
    // Created without a parent: the layout that receives the label hands it to the widget owning
    // that layout. A label that is never added to a layout would leak.
    auto *l = new QLabel(text);
    // Client names, answers and other stored text pass through here. Without the plain format
    // QLabel would guess, and text that looks like markup would be rendered instead of shown as
    // typed.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    l->setProperty("zdTone", QString::fromLatin1(tone));
    platform::setRole(l, QString::fromLatin1(type));
    return l;
}

// Sets the role, and the object name only when there is none yet. Callers that need their own name
// must set it before this call, or the frame is named "detailsCard" until they rename it.
void styleCard(QFrame *frame, const char *role = "detailsCard") {
    if (frame->objectName().isEmpty()) frame->setObjectName(QStringLiteral("detailsCard"));
    platform::setRole(frame, QString::fromLatin1(role));
}

// Formats an amount already in currency units: 12.5 becomes "12.50 KM". QString::number ignores
// the user's locale, so the decimal sign is always a dot.
QString km(double v) { return QString::number(v, 'f', 2) + QStringLiteral(" KM"); }

// The shared button of the sale and segment sections. An empty `onTap` still gives a clickable
// button that does nothing, so a caller that wants no button must leave out the call. `filled`
// changes both the role and the icon colour, which is then black in either theme.
QPushButton *outlinedButton(const DetailsTheme &theme, const QString &name, const QString &icon, const QString &text,
                            std::function<void()> onTap, bool filled = false) {
    auto *b = new QPushButton(platform::materialIcon(icon, filled ? QColor(Qt::black) : theme.textPrimary), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    platform::setRole(b, filled ? QStringLiteral("detailsFilledButton") : QStringLiteral("detailsOutlinedButton"));
    // The handler is captured by copy, because the parameter is gone by the time of a click. With
    // the button as context, the connection ends when the button is destroyed.
    QObject::connect(b, &QPushButton::clicked, b, [onTap] {
        if (onTap) onTap();
    });
    return b;
}

}  // namespace

// Copies the current tokens into a plain value. The result does not change when the theme does, so
// widgets that were given its colours keep them until they are rebuilt with a new call.
DetailsTheme DetailsTheme::current() {
    const platform::ThemeTokens &k = platform::ThemeTokens::current();
    const bool dark = k.isDark();
    DetailsTheme t;
    t.dark = dark;
    t.accent = k.primary;
    t.danger = k.danger;
    t.backgroundTop = k.sheetTop;
    t.background = k.sheetBottom;
    t.card = k.sheetCard;
    t.cardAlt = k.sheetCardAlt;
    t.textPrimary = k.sheetText;
    t.textSecondary = k.sheetMuted;
    t.border = k.sheetBorder;
    // Only the shadow is computed here: its opacity is 0.16 in the dark theme and 0.05 in the
    // light one. The other colours are taken over as they are.
    t.shadow = platform::ThemeTokens::withAlpha(k.shadow, dark ? 0.16 : 0.05);
    return t;
}

// A fixed back button followed by the title, whose stretch of 1 gives it the remaining width. A
// long title wraps, since label() turns word wrap on.
TopBar::TopBar(const DetailsTheme &theme, const QString &title, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("detailsTopBar"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(16, 12, 16, 6);
    auto *back = new QPushButton(platform::materialIcon(QStringLiteral("arrow_back"), theme.textPrimary), QString());
    back->setObjectName(QStringLiteral("detailsBack"));
    back->setFixedSize(44, 44);
    back->setIconSize(QSize(22, 22));
    platform::setRole(back, QStringLiteral("detailsBack"));
    connect(back, &QPushButton::clicked, this, [onBack] {
        if (onBack) onBack();
    });
    h->addWidget(back);
    h->addSpacing(10);
    h->addWidget(label(title, "sheetText", "figureTitle", QStringLiteral("detailsTitle")), 1);
}

// Compares after trimming and lower-casing, so " Done " still gives the label for "done". A status
// outside the list is shown as its own text in upper case, for example "blocked" as "BLOCKED", so
// a new status stays visible before it has a label. The labels exist in one language only.
QString HeroCard::statusLabel(const QString &status) {
    const QString s = status.trimmed().toLower();
    if (s == QLatin1String("pending")) return QString::fromUtf8("NA ČEKANJU");
    if (s == QLatin1String("approval_pending")) return QString::fromUtf8("ČEKA ODOBRENJE");
    if (s == QLatin1String("confirmed")) return QString::fromUtf8("POTVRĐENA");
    if (s == QLatin1String("cancelled")) return QStringLiteral("OTKAZANA");
    if (s == QLatin1String("done")) return QString::fromUtf8("ZAVRŠENA");
    if (s == QLatin1String("no_show")) return QString::fromUtf8("NIJE DOŠAO");
    if (s == QLatin1String("denied")) return QStringLiteral("ODBIJENA");
    return status.toUpper();
}

// Three columns: the employee's colour bar, the text column, which takes the spare width, and the
// status pill held at the top. Absent values are replaced here by "-" or a placeholder, so the
// caller can pass empty strings.
HeroCard::HeroCard(const DetailsTheme &theme, const Values &v, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("detailsHeroCard"));
    styleCard(this, "detailsHeroCard");
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(14, 14, 14, 14);
    h->setSpacing(12);
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("detailsEmployeeBar"));
    bar->setFixedWidth(6);
    // The radius is half the bar's width, 6 / 2 = 3, which rounds its ends fully. The fixed width
    // must be set first, because width() would otherwise still return the size of a widget that
    // was never laid out.
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;")
                           .arg(platform::ThemeTokens::css(v.employeeColor))
                           .arg(bar->width() / 2));
    h->addWidget(bar);
    auto *col = new QVBoxLayout;
    col->setSpacing(6);
    // The client's name is a link only when there is a handler for it. Both variants share the
    // object name "detailsClientName", so a lookup by name finds either one, but its type can be a
    // button or a label.
    if (v.onClientTap) {
        auto *name = new QPushButton(v.clientName);
        name->setObjectName(QStringLiteral("detailsClientName"));
        name->setCursor(Qt::PointingHandCursor);
        name->setAccessibleName(v.clientName);
        platform::setRole(name, QStringLiteral("detailsClientLink"));
        auto tap = v.onClientTap;
        // Called without a check for an empty function, unlike the other handlers here: this
        // branch is entered only when the handler is set.
        connect(name, &QPushButton::clicked, name, [tap] { tap(); });
        col->addWidget(name);
    } else {
        auto *name = label(v.clientName, "sheetText", "headline", QStringLiteral("detailsClientName"));
        name->setWordWrap(false);
        col->addWidget(name);
    }
    col->addWidget(label(v.timeLine, "sheetMuted", "bodyMedium", QStringLiteral("detailsTimeLine")));
    // Adds one icon and text line to the column. An invalid colour, passed as {}, selects the
    // theme's secondary text colour, and empty text becomes "-" so the row keeps its place. It
    // captures by reference and must not be kept beyond this constructor.
    auto infoRow = [&](const QString &icon, const QString &text, const QColor &iconColor, const QString &name) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *i = new platform::Icon(icon, 18);
        i->setColor(iconColor.isValid() ? iconColor : theme.textSecondary);
        row->addWidget(i);
        row->addWidget(label(text.isEmpty() ? QStringLiteral("-") : text, "sheetText", "bodyBold", name), 1);
        col->addLayout(row);
    };
    // The placeholder is chosen before infoRow is called, so a missing employee reads as a
    // sentence and never reaches the "-" fallback.
    const QString employee = v.employeeName.isEmpty() ? (v.english ? QStringLiteral("Employee not set")
                                                                   : QStringLiteral("Radnik nije upisan"))
                                                      : v.employeeName;
    infoRow(QStringLiteral("person"), employee, v.employeeColor, QStringLiteral("detailsEmployee"));
    infoRow(QStringLiteral("content_cut"), v.servicesText, {}, QStringLiteral("detailsServicesText"));
    // A blank phone number drops the whole row, where missing services keep theirs and show "-".
    if (!v.clientPhone.trimmed().isEmpty())
        infoRow(QStringLiteral("phone"), v.clientPhone, {}, QStringLiteral("detailsPhone"));
    h->addLayout(col, 1);
    // An approval label replaces only the words of the pill. Its colour still comes from the
    // status, a few lines below.
    const QString pillText = v.approvalLabel ? *v.approvalLabel : statusLabel(v.status);
    // In the colour of the reservation's status, which follows a theme switch.
    auto *pill = new QLabel(pillText);
    // Built by hand instead of through label(), which would turn on word wrap; QLabel leaves it
    // off, so the pill stays on one line.
    pill->setTextFormat(Qt::PlainText);
    pill->setObjectName(QStringLiteral("detailsStatusPill"));
    pill->setProperty("zdTone", statusToken(v.status));
    platform::setRole(pill, QStringLiteral("detailsStatusPill"));
    h->addWidget(pill, 0, Qt::AlignTop);
}

// A clickable card: icon tile, title with an optional counter, subtitle and a chevron. It is a
// QFrame and not a button, so the click is recognised in mouseReleaseEvent, and `onTap` is moved
// into a member that lives as long as the card.
SecondaryActionCard::SecondaryActionCard(const DetailsTheme &theme, const QString &icon, const QString &title,
                                         const QString &subtitle, int badgeCount, std::function<void()> onTap,
                                         QWidget *parent)
    : QFrame(parent), m_onTap(std::move(onTap)) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("detailsSecondaryCard"));
    setCursor(Qt::PointingHandCursor);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(14, 12, 14, 12);
    h->setSpacing(12);
    auto *square = new QFrame;
    square->setObjectName(QStringLiteral("detailsCardIcon"));
    square->setFixedSize(42, 42);
    platform::setRole(square, QStringLiteral("detailsIconTile"));
    auto *sq = new QHBoxLayout(square);
    sq->setContentsMargins(0, 0, 0, 0);
    auto *i = new platform::Icon(icon, 22);
    i->setColor(theme.textPrimary);
    sq->addWidget(i, 0, Qt::AlignCenter);
    h->addWidget(square);
    auto *col = new QVBoxLayout;
    col->setSpacing(3);
    auto *top = new QHBoxLayout;
    top->addWidget(label(title, "sheetText", "cardTitle", QStringLiteral("detailsCardTitle")));
    // Zero or less shows no badge, 1 to 99 show the number, and from 100 on the text is "99+",
    // which limits the badge's width.
    if (badgeCount > 0) {
        auto *badge = label(badgeCount > 99 ? QStringLiteral("99+") : QString::number(badgeCount), "onBadge",
                            "detailsBadge", QStringLiteral("detailsCardBadge"));
        badge->setWordWrap(false);
        top->addWidget(badge);
    }
    top->addStretch(1);
    col->addLayout(top);
    // Any pending count also turns the subtitle bold and gives it the "negative" tone, so the same
    // number drives both the badge and this line.
    col->addWidget(label(subtitle, badgeCount >= 1 ? "negative" : "sheetMuted", badgeCount >= 1 ? "noteBold" : "note",
                         QStringLiteral("detailsCardSubtitle")));
    h->addLayout(col, 1);
    auto *chev = new platform::Icon(QStringLiteral("chevron_right"), 22);
    chev->setColor(theme.textSecondary);
    h->addWidget(chev);
}

// Counts as a tap only when the left button is released inside the card, so pressing and then
// dragging off cancels it. The callback comes last on purpose of order: it may close the page and
// destroy the card, so nothing here should use members after it.
void SecondaryActionCard::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
}

// Adding `child` to the layout makes it a child of this card, which then deletes it. Pass a widget
// that no other layout holds.
SectionCard::SectionCard(const DetailsTheme &, const QString &title, QWidget *child, QWidget *parent) : QFrame(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("detailsSectionCard"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 16);
    v->setSpacing(10);
    v->addWidget(label(title, "sheetText", "sheetTitle", QStringLiteral("detailsSectionTitle")));
    v->addWidget(child);
}

// Everything about the button is fixed at construction: `enabled` also selects the icon colour and
// the role. Calling setEnabled later changes whether it can be clicked but not these, so build a
// new button when the state changes.
ActionButton::ActionButton(const DetailsTheme &theme, const ActionBtn &btn, bool enabled, std::function<void()> onTap,
                           QWidget *parent)
    : QPushButton(parent) {
    // The name carries the action's value, for example "detailsAction_confirmed". Changing a value
    // in statusButtons therefore changes the name that style rules or lookups may use.
    setObjectName(QStringLiteral("detailsAction_") + btn.value);
    setText(btn.label);
    setMinimumHeight(50);
    setEnabled(enabled);
    // A disabled button keeps this muted colour for its icon whatever its kind; the switch below
    // runs only for an enabled one.
    QColor fg = theme.textSecondary;
    // Matters only for the disabled look, where secondary and danger buttons share one role and
    // primary has its own.
    const bool hasBorder = btn.kind != ActionKind::primary;
    if (enabled) {
        switch (btn.kind) {
        case ActionKind::primary: fg = platform::ThemeTokens::current().onAccent; break;
        case ActionKind::secondary: fg = theme.textPrimary; break;
        case ActionKind::danger: fg = platform::ThemeTokens::current().onDangerFill; break;
        }
    }
    setIcon(platform::materialIcon(btn.icon, fg));
    setIconSize(QSize(20, 20));
    // The look is chosen once, by the kind and by whether the action was open when it was built.
    const char *role = !enabled                          ? (hasBorder ? "detailsActionOff" : "detailsActionPrimaryOff")
                       : btn.kind == ActionKind::primary ? "detailsActionPrimary"
                       : btn.kind == ActionKind::danger  ? "detailsActionDanger"
                                                         : "detailsActionSecondary";
    platform::setRole(this, QString::fromLatin1(role));
    connect(this, &QPushButton::clicked, this, [onTap] {
        if (onTap) onTap();
    });
}

// Maps the current status to the moves offered from it, in display order. The comparison is exact,
// unlike in statusLabel, so `status` must arrive trimmed and in lower case. A status with no
// match, such as "cancelled", gives an empty list, which build() can turn into no section at all.
QList<ActionBtn> ActionsSection::statusButtons(const Values &v) {
    const bool en = v.english;
    QList<ActionBtn> out;
    if (v.status == QLatin1String("pending")) {
        out.append({en ? QStringLiteral("Accept") : QStringLiteral("Prihvati"), QStringLiteral("confirmed"),
                    QStringLiteral("check"), ActionKind::primary});
        out.append({en ? QStringLiteral("Deny") : QStringLiteral("Odbij"), QStringLiteral("denied"),
                    QStringLiteral("cancel"), ActionKind::danger});
    } else if (v.status == QLatin1String("confirmed")) {
        out.append({en ? QStringLiteral("Finish") : QString::fromUtf8("Završi"), QStringLiteral("done"),
                    QStringLiteral("verified"), ActionKind::primary});
        out.append({QStringLiteral("No-show"), QStringLiteral("no_show"), QStringLiteral("person_off"),
                    ActionKind::secondary});
        out.append({en ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"), QStringLiteral("cancelled"),
                    QStringLiteral("cancel"), ActionKind::danger});
    } else if (v.status == QLatin1String("done") && v.canReopen) {
        // Reopening sends "confirmed", the same value as accepting a pending reservation, so the
        // onStatus handler cannot tell the two apart by the value alone.
        out.append({QStringLiteral("Ponovo otvori"), QStringLiteral("confirmed"), QStringLiteral("replay"),
                    ActionKind::secondary});
    } else if ((v.status == QLatin1String("blocked") || v.status == QLatin1String("block")) && v.onDeleteBlock) {
        // This value is a marker and not a status: build() recognises it and calls onDeleteBlock
        // instead of onStatus. The button is offered only when that handler is set.
        out.append({en ? QStringLiteral("Remove block") : QStringLiteral("Ukloni blok"),
                    QStringLiteral("__delete_block__"), QStringLiteral("delete"), ActionKind::danger});
    }
    return out;
}

// Returns nullptr when there is neither a status button nor a sale handler, so the caller must
// check before adding the result to a layout. Otherwise the card comes without a parent and
// belongs to the caller.
QWidget *ActionsSection::build(const DetailsTheme &theme, const Values &v) {
    const QList<ActionBtn> buttons = statusButtons(v);
    if (buttons.isEmpty() && !v.onSell) return nullptr;
    // True from the exact start on: for a 10:00 start, 09:59 gives false and 10:00 gives true.
    // Without a start time it is false. It is worked out once from `v.now`, so a page left open
    // needs a rebuild to unlock the buttons.
    const bool started = v.startAt && !(v.now < *v.startAt);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    for (const ActionBtn &b : buttons) {
        // Finishing and marking a no-show wait for the start, while accepting, denying,
        // cancelling, reopening and removing a block are open at any time.
        const bool enabled = (b.value == QLatin1String("done") || b.value == QLatin1String("no_show")) ? started : true;
        std::function<void()> tap;
        if (b.value == QLatin1String("__delete_block__")) tap = v.onDeleteBlock;
        else {
            // Handler and value are copied into locals because `v` and the loop's list are
            // references or locals that no longer exist when the button is clicked.
            auto onStatus = v.onStatus;
            const QString value = b.value;
            tap = [onStatus, value] {
                if (onStatus) onStatus(value);
            };
        }
        col->addWidget(new ActionButton(theme, b, enabled, tap));
    }
    if (v.onSell) {
        if (!buttons.isEmpty()) col->addSpacing(8);
        // The marker value only forms the button's object name here. The click goes straight to
        // onSell, so "__sale__" never reaches onStatus.
        const ActionBtn sale{v.hasSale ? QStringLiteral("Dodaj prodaju") : QStringLiteral("Prodaja"),
                             QStringLiteral("__sale__"), QStringLiteral("point_of_sale"), ActionKind::secondary};
        col->addWidget(new ActionButton(theme, sale, true, v.onSell));
    }
    auto *card = new SectionCard(theme, QStringLiteral("Akcije"), body);
    // Replaces the name that SectionCard gave itself. styleCard then leaves it alone, as it fills
    // in only an empty name.
    card->setObjectName(QStringLiteral("detailsActionsSection"));
    styleCard(card);
    return card;
}

// Returns an empty string for an absent duration or one below 1, which the section takes as "no
// line": 45 gives "45 min", 0 gives nothing.
QString ReservationServicesSection::durationLine(const ReservationServiceDetail &service) {
    if (service.durationMin && *service.durationMin >= 1)
        return QString::number(*service.durationMin) + QStringLiteral(" min");
    return {};
}

// Lists the services with their answers and resource fields. Prices are optional for each service,
// so a first pass decides whether the price heading and the total appear before any row is built.
ReservationServicesSection::ReservationServicesSection(const DetailsTheme &,
                                                       const QList<ReservationServiceDetail> &services, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("detailsServicesSection"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    bool hasPrices = false;
    double total = 0;
    for (const ReservationServiceDetail &s : services) {
        // Only values stored as numbers count; a missing price is skipped and not treated as a
        // priced zero. Prices of 20, none and 15.5 give a total of 35.50 KM, while a single stored
        // 0 is enough to show the heading and the total.
        if (base::isNumber(s.price)) {
            hasPrices = true;
            total += s.price.toDouble();
        }
    }
    auto divider = [&](const char *role, int h) {
        auto *d = new QFrame;
        d->setFixedHeight(h);
        platform::setRole(d, QString::fromLatin1(role));
        v->addWidget(d);
    };
    if (hasPrices) {
        auto *head = new QHBoxLayout;
        head->addWidget(label(QStringLiteral("Usluga"), "sheetMuted", "smallBold"));
        head->addStretch(1);
        head->addWidget(label(QStringLiteral("Cijena"), "sheetMuted", "smallBold"));
        v->addLayout(head);
        divider("detailsRule", 1);
    }
    for (int i = 0; i < services.size(); ++i) {
        const ReservationServiceDetail &s = services[i];
        // The rule goes before each service but the first, so the list neither starts nor ends
        // with one; the rules around it belong to the heading and the total.
        if (i > 0) divider("detailsRule", 1);
        auto *row = new QHBoxLayout;
        row->addWidget(label(s.name, "sheetText", "cardTitle", QStringLiteral("detailsServiceName")), 1);
        if (base::isNumber(s.price))
            row->addWidget(
                label(km(s.price.toDouble()), "sheetText", "sectionCardTitle", QStringLiteral("detailsServicePrice")));
        v->addLayout(row);
        const QString duration = durationLine(s);
        if (!duration.isEmpty())
            v->addWidget(label(duration, "sheetMuted", "noteMedium", QStringLiteral("detailsServiceDuration")));
        for (const ReservationServiceAnswerDetail &a : s.questionnaireAnswers) {
            auto *answer = label(s.name + QString::fromUtf8(" – ") + a.answer, "sheetMuted", "noteMedium",
                                 QStringLiteral("detailsServiceAnswer"));
            answer->setContentsMargins(14, 0, 0, 0);
            v->addWidget(answer);
            // The extra price gets its own right-aligned line below the answer. The total at the
            // bottom adds up the services' own prices and does not take this amount in.
            if (base::isNumber(a.extraPrice)) {
                auto *p = label(km(a.extraPrice.toDouble()), "sheetMuted", "noteSemibold");
                p->setAlignment(Qt::AlignRight);
                v->addWidget(p);
            }
        }
        for (const ReservationServiceResourceFieldDetail &f : s.resourceFields) {
            v->addWidget(label(f.label, "sheetMuted", "smallBold", QStringLiteral("detailsResourceLabel")));
            // The label is shown even when the field has no value, with a "not entered" text in
            // its place, so staff can see which details are still open.
            v->addWidget(f.hasValue() ? label(f.displayValue(), "sheetText", "bodyMedium",
                                              QStringLiteral("detailsResourceValue"))
                                      : label(QStringLiteral("Nije uneseno"), "sheetMuted", "bodyMedium",
                                              QStringLiteral("detailsResourceValue")));
        }
    }
    if (hasPrices) {
        divider("detailsRuleStrong", 2);
        auto *row = new QHBoxLayout;
        row->addWidget(label(QStringLiteral("UKUPNA CIJENA"), "sheetText", "cardHeading"));
        row->addStretch(1);
        row->addWidget(label(km(total), "sheetText", "cardHeading", QStringLiteral("detailsServicesTotal")));
        v->addLayout(row);
    }
}

// One row for each planned item, in the order given: the time range on the left, service,
// equipment and durations on the right. An empty list leaves an empty widget, so hiding the
// section is up to the caller.
ReservationEquipmentPlanSection::ReservationEquipmentPlanSection(const DetailsTheme &,
                                                                 const QList<EquipmentPlanViewItem> &items,
                                                                 QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("detailsEquipmentPlanSection"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    for (const EquipmentPlanViewItem &item : items) {
        auto *row = new QHBoxLayout;
        auto *time = label(fmtHm(item.start) + QString::fromUtf8("–") + fmtHm(item.end), "primary", "bodyHeavy",
                           QStringLiteral("detailsEquipmentTime"));
        // A fixed width makes the right-hand columns of all rows start at the same place, although
        // each row is a separate layout.
        time->setFixedWidth(110);
        row->addWidget(time, 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        col->setSpacing(2);
        col->addWidget(
            label(item.serviceNameSnapshot, "sheetText", "bodyBold", QStringLiteral("detailsEquipmentService")));
        if (!item.equipmentId.isEmpty()) {
            QString t = QStringLiteral("Pribor: ") + item.equipmentId;
            // The stored unit index starts at 0 and is shown from 1, so index 0 reads "jedinica
            // 1". Without an index only the equipment's id is shown.
            if (item.equipmentUnitIndex)
                t += QString::fromUtf8(" • jedinica ") + QString::number(*item.equipmentUnitIndex + 1);
            col->addWidget(label(t, "sheetMuted", "smallMedium", QStringLiteral("detailsEquipmentUnit")));
        }
        // Shown only when the two differ: 45 actual against 30 planned gives "Stvarno 45 min •
        // planirano 30 min", and equal values add no line.
        if (item.actualDurationMin != item.plannedDurationMin)
            col->addWidget(label(QStringLiteral("Stvarno ") + QString::number(item.actualDurationMin) +
                                     QString::fromUtf8(" min • planirano ") + QString::number(item.plannedDurationMin) +
                                     QStringLiteral(" min"),
                                 "sheetMuted", "smallMedium", QStringLiteral("detailsEquipmentDurations")));
        row->addLayout(col, 1);
        v->addLayout(row);
    }
}

// Shows an existing sale: a note with its buttons, two figures, then the sold lines. An empty
// `onEdit` removes the add button, but the delete button is always there, and with an empty
// `onDelete` it does nothing.
ReservationSaleSection::ReservationSaleSection(const DetailsTheme &theme, const ReservationSaleSummary &summary,
                                               std::function<void()> onEdit, std::function<void()> onDelete,
                                               QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("detailsSaleSection"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto *note = new QFrame;
    note->setObjectName(QStringLiteral("detailsSaleNote"));
    styleCard(note, "detailsCardAlt");
    auto *nv = new QVBoxLayout(note);
    nv->addWidget(label(
        QString::fromUtf8("Prodaja je već dodana na ovu rezervaciju. Novi unos će se sabrati na postojeću listu."),
        "sheetMuted", "noteMedium"));
    auto *buttons = new QHBoxLayout;
    if (onEdit)
        buttons->addWidget(outlinedButton(theme, QStringLiteral("detailsSaleAddMore"),
                                          QStringLiteral("add_shopping_cart"), QString::fromUtf8("Dodaj još"), onEdit));
    buttons->addWidget(outlinedButton(theme, QStringLiteral("detailsSaleDelete"), QStringLiteral("delete"),
                                      QString::fromUtf8("Obriši"), onDelete));
    buttons->addStretch(1);
    nv->addLayout(buttons);
    v->addWidget(note);
    // Builds one figure box and returns it for the caller to place. The number's label is named
    // after the box with "Value" added, for example "detailsSaleTotalValue".
    auto kpi = [&](const QString &title, const QString &value, const QString &name) {
        auto *f = new QFrame;
        f->setObjectName(name);
        styleCard(f, "detailsPanel");
        auto *kv = new QVBoxLayout(f);
        kv->addWidget(label(title, "sheetMuted", "smallBold"));
        kv->addWidget(label(value, "sheetText", "sheetTitle", name + QStringLiteral("Value")));
        return f;
    };
    auto *kpis = new QHBoxLayout;
    kpis->addWidget(
        kpi(QStringLiteral("Artikli"), QString::number(summary.totalQuantity), QStringLiteral("detailsSaleItems")));
    kpis->addWidget(
        kpi(QStringLiteral("Ukupno"), moneyFromCents(summary.totalPrice), QStringLiteral("detailsSaleTotal")));
    v->addLayout(kpis);
    auto *list = new QFrame;
    list->setObjectName(QStringLiteral("detailsSaleLines"));
    styleCard(list, "detailsPanel");
    auto *lv = new QVBoxLayout(list);
    for (int i = 0; i < summary.lines.size(); ++i) {
        const ReservationSaleLine &line = summary.lines[i];
        if (i > 0) {
            auto *d = new QFrame;
            d->setFixedHeight(1);
            platform::setRole(d, QStringLiteral("detailsRule"));
            lv->addWidget(d);
        }
        auto *row = new QHBoxLayout;
        row->addWidget(label(line.name, "sheetText", "bodyBold", QStringLiteral("detailsSaleLineName")), 1);
        row->addWidget(label(QString::number(line.quantity) + QStringLiteral(" kom"), "sheetMuted", "noteMedium"));
        // The price already covers the line's quantity, so it must not be multiplied: 3 pieces
        // with a price of 15 show "3 kom" and the amount for 15.
        row->addWidget(label(moneyFromCents(line.price), "sheetText", "bodyBlack"));
        lv->addLayout(row);
    }
    v->addWidget(list);
}

// Each empty handler takes its buttons away, so the same section serves for editing and for
// viewing. Segments appear in the order given, and the section neither sorts nor checks them.
ReservationSegmentPlanSection::ReservationSegmentPlanSection(
    const DetailsTheme &theme, const QList<ReservationSegmentViewItem> &segments, std::function<void()> onEditPlan,
    std::function<void(const ReservationSegmentViewItem &)> onMoveSegment, std::function<void()> onMoveWhole,
    QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("detailsSegmentPlanSection"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    if (onEditPlan)
        v->addWidget(outlinedButton(theme, QStringLiteral("detailsSegmentEditPlan"), QStringLiteral("tune"),
                                    QStringLiteral("Uredi plan segmenata"), onEditPlan, true));
    if (onMoveWhole)
        v->addWidget(outlinedButton(theme, QStringLiteral("detailsSegmentMoveWhole"), QStringLiteral("swap_horiz"),
                                    QStringLiteral("Premjesti kompletnu uslugu"), onMoveWhole));
    v->addWidget(label(onEditPlan ? QStringLiteral("Promjena trajanja automatski pomjera sve naredne segmente.")
                                  : QStringLiteral("Plan segmenata je dostupan samo za pregled."),
                       "sheetMuted", "smallMedium", QStringLiteral("detailsSegmentHint")));
    for (const ReservationSegmentViewItem &s : segments) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("detailsSegmentCard"));
        styleCard(card, "detailsSegmentCard");
        auto *cv = new QVBoxLayout(card);
        cv->setSpacing(4);
        const bool passive = s.isPassive();
        auto *top = new QHBoxLayout;
        // A segment without a name of its own is titled with the service's name. The service line
        // further down is then left out, so the name does not appear twice.
        top->addWidget(label(s.segmentName.isEmpty() ? s.serviceName : s.segmentName, "sheetText", "cardTitle",
                             QStringLiteral("detailsSegmentTitle")),
                       1);
        auto *pill = label(passive ? QStringLiteral("Pasivni") : QStringLiteral("Aktivni"), "",
                           passive ? "detailsKindPassive" : "detailsKindActive", QStringLiteral("detailsSegmentKind"));
        pill->setWordWrap(false);
        top->addWidget(pill);
        cv->addLayout(top);
        cv->addWidget(label(fmtHm(s.start) + QStringLiteral(" - ") + fmtHm(s.end), "sheetMuted", "noteMedium",
                            QStringLiteral("detailsSegmentTime")));
        QString employee = s.employeeName;
        // Passive segments are always marked in this line: "Ana" becomes "Ana • Pasivni segment",
        // and without an employee only the marker remains. An active segment without an employee
        // gets no line.
        if (passive)
            employee = s.employeeName.isEmpty() ? QStringLiteral("Pasivni segment")
                                                : s.employeeName + QString::fromUtf8(" • Pasivni segment");
        if (!employee.isEmpty())
            cv->addWidget(label(employee, "sheetText", "noteSemibold", QStringLiteral("detailsSegmentEmployee")));
        if (!s.segmentName.isEmpty() && !s.serviceName.isEmpty())
            cv->addWidget(label(s.serviceName, "sheetMuted", "noteMedium", QStringLiteral("detailsSegmentService")));
        // Only active segments can be moved one by one; a passive one has no move button even when
        // the handler is set.
        if (!passive && onMoveSegment) {
            auto *row = new QHBoxLayout;
            row->addStretch(1);
            // A copy, because `s` refers into the caller's list, which may be gone when the button
            // is clicked. The handler so receives the segment as it was when the section was
            // built.
            const ReservationSegmentViewItem segment = s;
            // The name uses the place in the stored plan and not the position on screen, so the
            // numbers can have gaps when some stored entries are not shown.
            row->addWidget(outlinedButton(theme, QStringLiteral("detailsSegmentMove_") + QString::number(s.index),
                                          QStringLiteral("swap_horiz"), QStringLiteral("Premjesti"),
                                          [onMoveSegment, segment] { onMoveSegment(segment); }));
            cv->addLayout(row);
        }
        v->addWidget(card);
    }
}

// Placeholder cards for the time before the data arrives: a tall one of 180 and three of 120. The
// stretch at the end keeps them at the top instead of spreading them over the page.
DetailsLoading::DetailsLoading(const DetailsTheme &, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("detailsLoading"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(16);
    for (int h : {180, 120, 120, 120}) {
        auto *f = new QFrame;
        f->setObjectName(QStringLiteral("detailsLoadingCard"));
        f->setFixedHeight(h);
        styleCard(f);
        v->addWidget(f);
    }
    v->addStretch(1);
}

// A centred card with an icon, a title and a message. It offers no action of its own, so a way to
// retry or leave must come from the surrounding page.
ErrorState::ErrorState(const DetailsTheme &theme, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("detailsErrorState"));
    auto *outer = new QVBoxLayout(this);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("detailsErrorCard"));
    styleCard(card);
    // Limits the line length on wide windows; on narrower ones the card can shrink and the wrapped
    // labels grow in height.
    card->setMaximumWidth(520);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(10);
    // Holds the theme's accent colour, whatever that is, despite the variable's name.
    const QColor orange = theme.accent;
    auto *square = new QFrame;
    square->setObjectName(QStringLiteral("detailsErrorIcon"));
    square->setFixedSize(52, 52);
    platform::setRole(square, QStringLiteral("detailsErrorIcon"));
    auto *sq = new QHBoxLayout(square);
    sq->setContentsMargins(0, 0, 0, 0);
    auto *icon = new platform::Icon(QStringLiteral("info"), 26);
    icon->setColor(orange);
    sq->addWidget(icon, 0, Qt::AlignCenter);
    v->addWidget(square, 0, Qt::AlignHCenter);
    auto *t = label(title, "sheetText", "headline", QStringLiteral("detailsErrorTitle"));
    t->setAlignment(Qt::AlignCenter);
    v->addWidget(t);
    auto *m = label(message, "sheetMuted", "bodyMedium", QStringLiteral("detailsErrorMessage"));
    m->setAlignment(Qt::AlignCenter);
    v->addWidget(m);
    // Equal stretches above and below the card keep it in the vertical middle; removing one would
    // push it to that edge.
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

}  // namespace calendar::detail
