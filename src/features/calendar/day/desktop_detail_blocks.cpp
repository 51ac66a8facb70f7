/*
 * Builds the blocks of the side panel that describe one reservation: its services with prices, its
 * sale, its segments and plain rows of label and value. Each block is filled once, in its
 * constructor, from the data handed in and has no way to refresh, so changed data calls for a new
 * block. SidePanelLook carries the theme's colours and the density into the helpers, which make
 * labels and buttons styled through properties and roles. User actions leave through the callbacks
 * given to the constructors, and some buttons exist only when their callback does.
 */
#include "features/calendar/day/desktop_detail_blocks.h"

#include "features/calendar/common/reservation_display_helpers.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_sheet_calendar.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/value_readers.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace calendar::detail {

namespace {

// Fixed notation with two decimals, so 7.5 reads 7.50 KM.
QString km(double v) { return QString::number(v, 'f', 2) + QStringLiteral(" KM"); }
QString bam(double v) { return QString::number(v, 'f', 2) + QStringLiteral(" BAM"); }

// A rule across the panel: the hairline between lines ("panelRule") or the bar above a total
// ("panelRuleStrong").
QFrame *line(const QString &role, int height) {
    auto *d = new QFrame;
    d->setFixedHeight(height);
    platform::setRole(d, role);
    return d;
}

}  // namespace

// Resolves theme and density at the moment of the call, so a look has to be taken afresh when
// either changes.
SidePanelLook SidePanelLook::current(bool dense) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    SidePanelLook l;
    l.dark = t.isDark();
    l.dense = dense;
    l.scale = platform::sidePanelScale(dense);
    l.primary = t.primary;
    l.text = t.onSurface;
    l.muted = t.mutedText;
    l.outline = t.panelOutline;
    l.surface = t.cardColor;
    return l;
}

int SidePanelLook::px(int size) const { return platform::sidePanelPixelSize(size, dense); }

QString cssColor(const QColor &c) { return platform::ThemeTokens::css(c); }

QLabel *panelLabel(const SidePanelLook &look, const QString &text, int size, int weight, const char *tone,
                   const QString &name) {
    auto *l = new QLabel(text);
    // The texts include names and answers from the data; as plain text, angle brackets in them are
    // shown rather than read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    // The size follows the panel's density, so it is the label's own font; the colour is the theme's.
    QFont f = l->font();
    f.setPixelSize(look.px(size));
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    l->setProperty("zdTone", QString::fromLatin1(tone));
    // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the label is
    // unpolished and polished for zdTone to take effect.
    l->style()->unpolish(l);
    l->style()->polish(l);
    return l;
}

void setPanelRole(QWidget *widget, const SidePanelLook &look, const QString &role) {
    const QString density = look.dense ? QStringLiteral("dense") : QStringLiteral("roomy");
    // Skips the restyling when neither role nor density changed. Otherwise the density is written
    // before setRole, so that it is in place when the role is applied.
    if (widget->property("zdRole").toString() == role && widget->property("zdDensity").toString() == density) return;
    widget->setProperty("zdDensity", density);
    platform::setRole(widget, role);
}

QPushButton *panelButton(const SidePanelLook &look, const QString &name, const QString &icon, const QString &text,
                         bool filled) {
    // The icon is made in a fixed colour, so it is chosen here to match the background: onPrimary
    // on a filled button, the text colour otherwise.
    const QColor fg = filled ? platform::ThemeTokens::current().onPrimary : look.text;
    auto *b = icon.isEmpty() ? new QPushButton(text) : new QPushButton(platform::materialIcon(icon, fg), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    setPanelRole(b, look, filled ? QStringLiteral("panelButtonFilled") : QStringLiteral("panelButton"));
    return b;
}

WrapRow::WrapRow(QList<QWidget *> items, QWidget *parent) : QWidget(parent), m_items(std::move(items)) {
    // The row becomes the items' parent and deletes them with itself; m_items holds plain pointers
    // to them in layout order.
    for (QWidget *w : m_items) w->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize WrapRow::sizeHint() const {
    int width = 0;
    // The width of all items on one line, with a gap of 6 after each: items 80 and 50 wide give 86
    // + 56 = 142.
    for (QWidget *w : m_items) width += w->sizeHint().width() + 6;
    return {width, place(width, false)};
}

QSize WrapRow::minimumSizeHint() const {
    int width = 0;
    // As narrow as the widest item's minimum; the height is then what the wrapping needs at that
    // width.
    for (QWidget *w : m_items) width = std::max(width, w->minimumSizeHint().width());
    return {width, place(width, false)};
}

void WrapRow::resizeEvent(QResizeEvent *) {
    place(width(), true);
    // The height depends on the width, which the size hints cannot tell a layout in advance, so
    // the row demands the height as its minimum. The comparison keeps an unchanged height from
    // being set again.
    const int h = place(width(), false);
    if (minimumHeight() != h) setMinimumHeight(h);
}

// Walks the items once and returns the height they take; with apply false it only measures, which
// lets the size hints share the same wrapping. At width 200, items 90, 70 and 60 wide and 20 high
// go to x 0 and 96, and the third, as 172 + 60 passes 200, to the next line at y 26; the result is
// 46.
int WrapRow::place(int width, bool apply) const {
    int x = 0, y = 0, line = 0;
    for (QWidget *w : m_items) {
        const QSize s = w->sizeHint();
        // The first item of a line never wraps, so an item wider than the row does not leave an
        // empty line above it.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += line + 6;
            line = 0;
        }
        // An item wider than the row is cut to the row's width; that limit never falls below 1,
        // even when the row has no width yet.
        if (apply) w->setGeometry(x, y, std::min(s.width(), std::max(1, width)), s.height());
        x += s.width() + 6;
        line = std::max(line, s.height());
    }
    return y + line;
}

TabButton::TabButton(const QString &label, QWidget *parent) : QPushButton(label, parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TabButton::setSelectedLook(const SidePanelLook &look, bool selected) {
    // A missing zdSelected means the button was never styled, so a first call with false still
    // counts as a change.
    const bool changed = selected != m_selected || property("zdSelected").isNull();
    m_selected = selected;
    if (changed) {
        setProperty("zdSelected", selected);
        setProperty("zdRole", QVariant());  // so that the role below restyles it in its new state
    }
    // Also picks up a change of density alone, which leaves the selection untouched.
    setPanelRole(this, look, QStringLiteral("sideTab"));
}

DesktopServiceDetailsBlock::DesktopServiceDetailsBlock(const SidePanelLook &look,
                                                       const QList<ReservationServiceDetail> &services, bool english,
                                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sideServicesBlock"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 10);
    v->setSpacing(6);
    v->addWidget(panelLabel(look, english ? QStringLiteral("Services") : QStringLiteral("Usluge"),
                            platform::ThemeTokens::current().smallPixelSize, 700, "mutedText"));
    bool priced = false;
    double total = 0;
    for (const ReservationServiceDetail &s : services) {
        // A price that is not a number is left out of the sum. One numeric price is enough to
        // bring in the column heads and the total: 20, none and 15.5 give 35.50 KM.
        if (!base::isNumber(s.price)) continue;
        priced = true;
        // An answer's extra price is shown on its own row further down and is not part of this
        // sum.
        total += s.price.toDouble();
    }
    if (priced) {
        auto *head = new QHBoxLayout;
        head->addWidget(panelLabel(look, QStringLiteral("Usluga"), platform::ThemeTokens::current().smallPixelSize, 700,
                                   "mutedText"),
                        1);
        head->addWidget(panelLabel(look, QStringLiteral("Cijena"), platform::ThemeTokens::current().smallPixelSize, 700,
                                   "mutedText"));
        v->addLayout(head);
        v->addWidget(line(QStringLiteral("panelRule"), 1));
    }
    for (int i = 0; i < services.size(); ++i) {
        const ReservationServiceDetail &s = services[i];
        // Rules stand between cards; the one above the first card, if there is one, belongs to the
        // column heads.
        if (i > 0) v->addWidget(line(QStringLiteral("panelRule"), 1));
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("sideServiceCard"));
        auto *cv = new QVBoxLayout(card);
        cv->setContentsMargins(0, 2, 0, 2);
        cv->setSpacing(2);
        auto *top = new QHBoxLayout;
        top->addWidget(panelLabel(look, s.name, platform::ThemeTokens::current().fontPixelSize, 800, "onSurface",
                                  QStringLiteral("sideServiceName")),
                       1);
        if (base::isNumber(s.price))
            top->addWidget(panelLabel(look, km(s.price.toDouble()), platform::ThemeTokens::current().fontPixelSize, 700,
                                      "onSurface", QStringLiteral("sideServicePrice")));
        cv->addLayout(top);
        // A missing duration or one below a minute gets no row.
        if (s.durationMin && *s.durationMin >= 1)
            cv->addWidget(panelLabel(look, QString::number(*s.durationMin) + QStringLiteral(" min"),
                                     platform::ThemeTokens::current().smallPixelSize, 500, "mutedText",
                                     QStringLiteral("sideServiceDuration")));
        for (const ReservationServiceAnswerDetail &a : s.questionnaireAnswers) {
            auto *answer = panelLabel(look, s.name + QString::fromUtf8(" – ") + a.answer,
                                      platform::ThemeTokens::current().smallPixelSize, 500, "mutedText",
                                      QStringLiteral("sideServiceAnswer"));
            answer->setContentsMargins(12, 0, 0, 0);
            cv->addWidget(answer);
            if (base::isNumber(a.extraPrice)) {
                auto *extra = panelLabel(look, km(a.extraPrice.toDouble()),
                                         platform::ThemeTokens::current().smallPixelSize, 600, "mutedText");
                extra->setAlignment(Qt::AlignRight);
                cv->addWidget(extra);
            }
        }
        // Fields without a value keep their row with a placeholder text, unlike a missing price or
        // duration, which drops its label.
        for (const ReservationServiceResourceFieldDetail &f : s.resourceFields)
            cv->addWidget(panelLabel(
                look,
                f.label + QStringLiteral(": ") + (f.hasValue() ? f.displayValue() : QStringLiteral("Nije uneseno")),
                platform::ThemeTokens::current().smallPixelSize, 500, "onSurface", QStringLiteral("sideServiceField")));
        v->addWidget(card);
    }
    if (priced) {
        v->addWidget(line(QStringLiteral("panelRuleStrong"), 2));
        auto *row = new QHBoxLayout;
        row->addWidget(panelLabel(look, QStringLiteral("UKUPNA CIJENA"), platform::ThemeTokens::current().fontPixelSize,
                                  900, "onSurface"),
                       1);
        row->addWidget(panelLabel(look, km(total), platform::ThemeTokens::current().subtitlePixelSize, 900, "onSurface",
                                  QStringLiteral("sideServicesTotal")));
        v->addLayout(row);
    }
}

DesktopSaleBlock::DesktopSaleBlock(const SidePanelLook &look, const ReservationSaleSummary &summary, bool saleEnabled,
                                   std::function<void()> onAddMore, std::function<void()> onDelete, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("sideSaleBlock"));
    platform::setRole(this, QStringLiteral("panelCard"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(8);
    // The title and its buttons in one row that wraps in a narrow panel.
    QList<QWidget *> title{
        panelLabel(look, QStringLiteral("Prodaja"), platform::ThemeTokens::current().fontPixelSize, 800, "onSurface")};
    // WrapRow places items by their size hint; without word wrap the hint covers the title on one
    // line.
    title.first()->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    static_cast<QLabel *>(title.first())->setWordWrap(false);
    // Adding needs both saleEnabled and a callback; the delete button below is there regardless,
    // and does nothing when its callback is empty.
    if (saleEnabled && onAddMore) {
        auto *more = panelButton(look, QStringLiteral("sideSaleAddMore"), QStringLiteral("add_shopping_cart"),
                                 QString::fromUtf8("Dodaj još"));
        connect(more, &QPushButton::clicked, this, [onAddMore] { onAddMore(); });
        title << more;
    }
    auto *del =
        panelButton(look, QStringLiteral("sideSaleDelete"), QStringLiteral("delete"), QString::fromUtf8("Obriši"));
    connect(del, &QPushButton::clicked, this, [onDelete] {
        if (onDelete) onDelete();
    });
    title << del;
    // WrapRow takes its items in the constructor and has no way to add one, so the list must be
    // complete here.
    v->addWidget(new WrapRow(title));
    v->addWidget(panelLabel(
        look,
        QString::fromUtf8("Prodaja je već dodana na ovu rezervaciju. Novi unos će se sabrati na postojeću listu."),
        platform::ThemeTokens::current().smallPixelSize, 500, "mutedText"));
    // Makes one figure box; name identifies the box and, with Value added, the number in it. The
    // lambda captures by reference and so must not outlive this constructor.
    auto kpi = [&](const QString &label, const QString &value, const QString &name) {
        auto *box = new QFrame;
        box->setObjectName(name);
        platform::setRole(box, QStringLiteral("panelCardSmall"));
        auto *kv = new QVBoxLayout(box);
        kv->setContentsMargins(6, 4, 6, 4);
        kv->addWidget(panelLabel(look, label, platform::ThemeTokens::current().smallPixelSize, 700, "mutedText"));
        kv->addWidget(panelLabel(look, value, platform::ThemeTokens::current().cardTitlePixelSize, 800, "onSurface",
                                 name + QStringLiteral("Value")));
        return box;
    };
    auto *kpis = new QHBoxLayout;
    kpis->setSpacing(6);
    kpis->addWidget(
        kpi(QStringLiteral("Artikli"), QString::number(summary.totalQuantity), QStringLiteral("sideSaleItems")), 1);
    kpis->addWidget(kpi(QStringLiteral("Ukupno"), bam(summary.totalPrice), QStringLiteral("sideSaleTotal")), 1);
    v->addLayout(kpis);
    // Line prices and the totals above come ready from the summary; nothing is multiplied by the
    // quantity or added up here.
    for (const ReservationSaleLine &l : summary.lines) {
        auto *row = new QHBoxLayout;
        row->addWidget(panelLabel(look, l.name, platform::ThemeTokens::current().notePixelSize, 700, "onSurface",
                                  QStringLiteral("sideSaleLineName")),
                       1);
        row->addWidget(panelLabel(look, QString::number(l.quantity) + QStringLiteral(" kom"),
                                  platform::ThemeTokens::current().smallPixelSize, 500, "mutedText"));
        row->addWidget(panelLabel(look, bam(l.price), platform::ThemeTokens::current().notePixelSize, 800, "onSurface",
                                  QStringLiteral("sideSaleLinePrice")));
        v->addLayout(row);
    }
}

DesktopSegmentDetailsBlock::DesktopSegmentDetailsBlock(
    const SidePanelLook &look, const QList<ReservationSegmentViewItem> &segments, std::function<void()> onEditPlan,
    std::function<void(const ReservationSegmentViewItem &)> onMoveSegment, std::function<void()> onMoveWhole,
    QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sideSegmentBlock"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    // The callback decides the mode: without onEditPlan there is no edit button, and the hint
    // below says that the plan can only be viewed.
    if (onEditPlan) {
        auto *edit = panelButton(look, QStringLiteral("sideSegmentEditPlan"), QStringLiteral("tune"),
                                 QStringLiteral("Uredi plan segmenata"), true);
        connect(edit, &QPushButton::clicked, this, [onEditPlan] { onEditPlan(); });
        v->addWidget(edit);
    }
    if (onMoveWhole) {
        auto *whole = panelButton(look, QStringLiteral("sideSegmentMoveWhole"), QStringLiteral("swap_horiz"),
                                  QStringLiteral("Premjesti kompletnu uslugu"));
        connect(whole, &QPushButton::clicked, this, [onMoveWhole] { onMoveWhole(); });
        v->addWidget(whole);
    }
    v->addWidget(panelLabel(look, QStringLiteral("Plan segmenata"), platform::ThemeTokens::current().smallPixelSize,
                            700, "mutedText"));
    v->addWidget(panelLabel(look,
                            onEditPlan ? QStringLiteral("Promjena trajanja automatski pomjera sve naredne segmente.")
                                       : QStringLiteral("Plan segmenata je dostupan samo za pregled."),
                            platform::ThemeTokens::current().smallPixelSize, 500, "mutedText",
                            QStringLiteral("sideSegmentHint")));
    for (const ReservationSegmentViewItem &s : segments) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("sideSegmentCard"));
        platform::setRole(card, QStringLiteral("panelCard"));
        auto *cv = new QVBoxLayout(card);
        cv->setContentsMargins(10, 8, 10, 8);
        cv->setSpacing(3);
        const bool passive = s.isPassive();
        auto *top = new QHBoxLayout;
        // The title falls back to the service name. A row further down shows the service name only
        // when the segment name took the title, so the fallback does not show it twice.
        top->addWidget(panelLabel(look, s.segmentName.isEmpty() ? s.serviceName : s.segmentName,
                                  platform::ThemeTokens::current().fontPixelSize, 800, "onSurface",
                                  QStringLiteral("sideSegmentTitle")),
                       1);
        auto *mark = new QLabel(passive ? QStringLiteral("Pasivni") : QStringLiteral("Aktivni"));
        mark->setObjectName(QStringLiteral("sideSegmentKind"));
        setPanelRole(mark, look, passive ? QStringLiteral("panelKindPassive") : QStringLiteral("panelKindActive"));
        top->addWidget(mark, 0, Qt::AlignTop);
        cv->addLayout(top);
        cv->addWidget(panelLabel(look, fmtHm(s.start) + QStringLiteral(" - ") + fmtHm(s.end),
                                 platform::ThemeTokens::current().smallPixelSize, 700, "mutedText",
                                 QStringLiteral("sideSegmentTime")));
        QString employee = s.employeeName;
        // For a passive segment the note follows the employee's name, or stands alone when there
        // is none; an active segment without an employee gets no row.
        if (passive)
            employee = s.employeeName.isEmpty() ? QStringLiteral("Pasivni segment")
                                                : s.employeeName + QString::fromUtf8(" • Pasivni segment");
        if (!employee.isEmpty())
            cv->addWidget(panelLabel(look, employee, platform::ThemeTokens::current().notePixelSize, 600, "onSurface",
                                     QStringLiteral("sideSegmentEmployee")));
        if (!s.segmentName.isEmpty() && !s.serviceName.isEmpty())
            cv->addWidget(panelLabel(look, s.serviceName, platform::ThemeTokens::current().smallPixelSize, 500,
                                     "mutedText", QStringLiteral("sideSegmentService")));
        // Only active segments get a move button, and only when a callback was given; the index in
        // its name tells the buttons apart.
        if (!passive && onMoveSegment) {
            auto *row = new QHBoxLayout;
            row->addStretch(1);
            auto *move = panelButton(look, QStringLiteral("sideSegmentMove_") + QString::number(s.index),
                                     QStringLiteral("swap_horiz"), QStringLiteral("Premjesti"));
            // The click comes after the loop and the constructor have ended, so the lambda holds
            // its own copy instead of the reference s.
            const ReservationSegmentViewItem segment = s;
            connect(move, &QPushButton::clicked, this, [onMoveSegment, segment] { onMoveSegment(segment); });
            row->addWidget(move);
            cv->addLayout(row);
        }
        v->addWidget(card);
    }
}

QWidget *detailsRow(const SidePanelLook &look, const QString &name, const QString &label, const QString &value) {
    // Blank values, white space included, give no row: callers must check for null before adding
    // the result to a layout.
    if (value.trimmed().isEmpty()) return nullptr;
    auto *w = new QWidget;
    w->setObjectName(name);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 10);
    v->setSpacing(2);
    v->addWidget(panelLabel(look, label, platform::ThemeTokens::current().smallPixelSize, 700, "mutedText"));
    v->addWidget(panelLabel(look, value, platform::ThemeTokens::current().fontPixelSize, 700, "onSurface",
                            name + QStringLiteral("Value")));
    // The row has no parent yet; the layout or widget it is added to takes it over.
    return w;
}

}  // namespace calendar::detail
