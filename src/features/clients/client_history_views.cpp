/*
 * Builds the widgets that show a client's past visits: a full page of cards, a compact tile and a
 * dialog with the inventory answers. Most stored values become text through ClientHistoryReading,
 * and the constructors here arrange the results in labels and chips. Card and tile read their
 * entry map once while they are being built and keep no copy of it, so a changed entry needs a new
 * widget. Both open the same dialog from their details button.
 */
#include "features/clients/client_history_views.h"

#include "core/app_context.h"
#include "features/clients/client_details_views.h"
#include "features/clients/client_history_reading.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/value_readers.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace clients {

using detail::ClientDetailsUiTokens;
using detail::cssOf;

namespace {

// Names, services and statuses are stored data, so the label is fixed to plain text: with Qt's
// automatic detection a name that holds tags would be rendered as markup. The label has no parent
// until the caller puts it into a widget's layout.
QLabel *text(const QString &t, const QColor &color, int px, int weight = QFont::Normal, const QString &name = {}) {
    auto *l = new QLabel(t);
    l->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) l->setObjectName(name);
    // The colour as the label's text colour: each caller's own, so not a shared look.
    return platform::tintLabel(l, color, px, weight);
}

// Takes format, font and object name from text() and adds the frame in a style sheet. The sheet is
// a finished string made from the current theme, and nothing here rebuilds it after a theme
// change.
QLabel *chip(const QString &t, const QColor &fg, const QColor &bg, const QColor &border, const QString &name,
             int px = 12) {
    auto *l = text(t, fg, px, QFont::DemiBold, name);
    // In the caller's colours (a status's, or the page's own) with a frame: a look of its own.
    l->setStyleSheet(
        platform::ThemeTokens::current()
            .fill(QStringLiteral(
                "color: %1; background: %2; border: 1px solid %3; border-radius: {tileRadius}px; padding: 3px 9px;"))
            .arg(cssOf(fg), cssOf(bg), cssOf(border)));
    return l;
}

// Chips that wrap: rows of at most a few chips each.
QWidget *chipRows(const QList<QLabel *> &chips, int perRow = 4) {
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    QHBoxLayout *row = nullptr;
    // Seven chips with perRow 3 open rows at i = 0, 3 and 6. The first chip always opens one, so
    // `row` is set before it is used; an empty list gives a widget without rows.
    for (int i = 0; i < chips.size(); ++i) {
        if (i % perRow == 0) {
            row = new QHBoxLayout;
            row->setSpacing(6);
            v->addLayout(row);
        }
        row->addWidget(chips.at(i));
        // The stretch keeps the chips at their own width on the left. The second test covers a
        // last row that is not full: five chips with perRow 3 get it after i = 2 and i = 4. A full
        // last row still gets only one.
        if (i % perRow == perRow - 1 || i + 1 == chips.size()) row->addStretch();
    }
    return w;
}

// A frame in one of the client pages' looks ("clientsCard", "clientsSoft") with corners of
// `radius` pixels.
void styleCard(QFrame *f, const QString &look, int radius) {
    f->setAttribute(Qt::WA_StyledBackground, true);
    // The radius is set before the role, so it is already there when the role is applied.
    f->setProperty("zdCorners", radius);
    platform::setRole(f, look);
}

// Works on a copy, so the theme colour passed in keeps its alpha. `a` runs from 0 (clear) to 1
// (opaque) and replaces the old alpha instead of scaling it.
QColor faded(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

namespace detail {

// Makes one scrolling column: a heading per group, then its answers in one of three looks chosen
// by type. The groups are only read during the call. The size limits bound the scroll area, not
// the dialog frame around it.
void showInventoryDialog(QWidget *context, const QList<InventoryGroup> &groups, int maxWidth, int maxHeight) {
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    for (int g = 0; g < groups.size(); ++g) {
        v->addWidget(text(groups.at(g).serviceName, t.strongText, 14, QFont::Black));
        for (const InventoryValue &value : groups.at(g).values) {
            QLabel *line = nullptr;
            // A subcategory shows its value alone and drops the label. The comparisons rely on
            // types that are already lower-cased: "Text" would fall through to the last branch.
            if (value.type == QLatin1String("subcategory")) {
                line = text(value.value, t.strongText, 13, QFont::Bold);
                line->setAlignment(Qt::AlignRight);
            } else if (value.type == QLatin1String("text") || value.type == QLatin1String("number")) {
                // This label's string is read as rich text, so label and value are escaped first;
                // a stored tag would otherwise act as markup. The three-argument arg() replaces in
                // one pass, so a "%2" inside a stored label stays as it is, where chained calls
                // would fill it in.
                line = new QLabel(
                    QStringLiteral(
                        "<span style='color:%1;font-weight:700'>%2: </span><span style='font-weight:600'>%3</span>")
                        .arg(cssOf(faded(t.strongText, 0.72)), value.label.toHtmlEscaped(),
                             value.value.toHtmlEscaped()));
                line->setContentsMargins(24, 0, 0, 0);
            } else {
                // Every other type, a blank one included, lands here with the emphasis reversed:
                // the label is heavy and the value faded, without the indent.
                line = new QLabel(
                    QStringLiteral(
                        "<span style='font-weight:800'>%1: </span><span style='color:%2;font-weight:600'>%3</span>")
                        .arg(value.label.toHtmlEscaped(), cssOf(faded(t.strongText, 0.72)),
                             value.value.toHtmlEscaped()));
            }
            line->setObjectName(QStringLiteral("inventoryLine"));
            line->setWordWrap(true);
            v->addWidget(line);
            v->addSpacing(10);
        }
        // Dividers stand only between groups: three groups get two, after g = 0 and g = 1.
        if (g + 1 < groups.size()) {
            auto *div = new QFrame;
            div->setFixedHeight(1);
            platform::setRole(div, QStringLiteral("sheetDivider"));
            v->addWidget(div);
        }
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    scroll->setMaximumSize(maxWidth, maxHeight);
    // Keeps the minimum from passing the maximum: a maxWidth of 460 gives 360, one of 300 gives
    // 300.
    scroll->setMinimumWidth(std::min(maxWidth, 360));
    auto *frame = new platform::DialogFrame(QStringLiteral("Detalji"), scroll);
    frame->setObjectName(QStringLiteral("inventoryDialog"));
    frame->addAction(QStringLiteral("close"), QStringLiteral("Zatvori"), QVariant());
    platform::showDialogFrame(context, frame);
}

// Fills the card from top to bottom. Date and employee get a placeholder when they are blank,
// while the rows for appointment, services and sale and the details button are left out when there
// is nothing to show.
HistoryCard::HistoryCard(const QVariantMap &entry, core::AppContext &context, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("historyCard"));
    const auto l10n = context.localizations();
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    styleCard(this, QStringLiteral("clientsCard"), 18);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(8);

    QString date = ClientHistoryReading::pageDate(entry.value(QStringLiteral("dateYmd")));
    if (date.isEmpty()) date = l10n->text(QStringLiteral("Bez datuma"), QStringLiteral("No date"));
    const QVariant statusValue = entry.value(QStringLiteral("status"));
    // An absent status becomes an empty string, which pageStatusLabel() turns into its "unknown"
    // label. Label and colours are picked from this one string, so they stay in step.
    const QString status = base::isNone(statusValue) ? QString() : base::textForm(statusValue);
    const StatusColors colors = ClientHistoryReading::statusColors(status);
    auto *top = new QHBoxLayout;
    top->addWidget(text(date, t.strongText, 15, QFont::Bold, QStringLiteral("historyDate")), 1);
    top->addWidget(chip(ClientHistoryReading::pageStatusLabel(status, *l10n), colors.text, colors.background,
                        colors.border, QStringLiteral("historyStatus")));
    v->addLayout(top);

    // Adds one captioned row to the card. The fixed caption width lines the values up, and the top
    // alignment keeps the caption beside the first row of a value that has several rows of chips.
    // It captures locals by reference, so it may be used only within this constructor.
    const auto row = [&](const QString &caption, QWidget *value) {
        auto *h = new QHBoxLayout;
        auto *c = text(caption, t.mutedText, 12);
        c->setFixedWidth(90);
        h->addWidget(c, 0, Qt::AlignTop);
        h->addWidget(value, 1);
        v->addLayout(h);
    };
    QString employee = base::textForm(entry.value(QStringLiteral("employeeName"))).trimmed();
    if (employee.isEmpty()) employee = l10n->text(QStringLiteral("Nije navedeno"), QStringLiteral("Not provided"));
    row(l10n->text(QStringLiteral("Zaposleni"), QStringLiteral("Employee")),
        text(employee, t.strongText, 13, QFont::Normal, QStringLiteral("historyEmployee")));
    const QString range = ClientHistoryReading::timeRange(entry);
    if (!range.isEmpty())
        row(l10n->text(QStringLiteral("Termin"), QStringLiteral("Appointment")), text(range, t.strongText, 13));
    const QStringList services = ClientHistoryReading::services(entry);
    if (!services.isEmpty()) {
        QList<QLabel *> chips;
        for (const QString &s : services)
            chips << chip(s, t.strongText, t.softSurface, t.border, QStringLiteral("serviceChip"));
        row(l10n->text(QStringLiteral("Usluge"), QStringLiteral("Services")), chipRows(chips));
    }
    // Decides two places: the chips here and the sale and total lines further down. A summary that
    // exists has at least one line, so the row is not empty.
    const std::optional<SaleSummary> sale = ClientHistoryReading::saleSummary(entry);
    if (sale) {
        QList<QLabel *> chips;
        // A line "Gel" with quantity 2 reads "Gel x2 • " and then its amount. That amount is
        // already the whole line's, so it is not multiplied by the quantity.
        for (const SaleLine &l : sale->lines)
            chips << chip(l.name + QStringLiteral(" x") + QString::number(l.quantity) + QString::fromUtf8(" • ") +
                              ClientHistoryReading::moneyText(l.amount),
                          t.accent, t.softAccent, faded(t.accent, 0.3), QStringLiteral("saleChip"));
        row(QStringLiteral("Prodaja"), chipRows(chips, 3));
    }
    const QList<InventoryGroup> groups = ClientHistoryReading::inventory(entry);
    if (!groups.isEmpty()) {
        auto *details =
            new QPushButton(platform::materialIcon(QStringLiteral("inventory_2"), t.accent), QStringLiteral("Detalji"));
        details->setObjectName(QStringLiteral("historyDetailsButton"));
        // The groups are captured by value, since the local list is gone when the click comes.
        // With the card as the connection's context object, the link ends when the card is
        // destroyed.
        connect(details, &QPushButton::clicked, this, [this, groups] { showInventoryDialog(this, groups, 460, 520); });
        v->addWidget(details, 0, Qt::AlignLeft);
    }
    auto *totals = new QFrame;
    totals->setObjectName(QStringLiteral("historyTotals"));
    styleCard(totals, QStringLiteral("clientsSoft"), 12);
    auto *th = new QHBoxLayout(totals);
    auto *lines = new QVBoxLayout;
    const QString servicesText = ClientHistoryReading::serviceAmountText(ClientHistoryReading::servicesAmount(entry));
    lines->addWidget(text(QStringLiteral("Usluge: ") + servicesText, t.mutedText, 12, QFont::Normal,
                          QStringLiteral("totalsServices")));
    // The large figure is the services amount until a sale replaces it with the combined one.
    // Services of 40 and a combined 55 show 40 without a currency when there is no sale, else 55
    // as money. The combined amount is read from the entry, not added up here.
    QString big = servicesText;
    if (sale) {
        const QString combined = ClientHistoryReading::moneyText(ClientHistoryReading::combinedAmount(entry));
        lines->addWidget(text(QStringLiteral("Prodaja: ") + ClientHistoryReading::moneyText(sale->total), t.mutedText,
                              12, QFont::Normal, QStringLiteral("totalsSale")));
        lines->addWidget(text(QStringLiteral("Ukupno: ") + combined, t.mutedText, 12, QFont::Normal,
                              QStringLiteral("totalsCombined")));
        big = combined;
    }
    th->addLayout(lines, 1);
    th->addWidget(text(big, t.strongText, 20, QFont::Black, QStringLiteral("totalsBig")));
    v->addWidget(totals);
}

// Shows an entry in less room than the card, texts on the left and figures on the right. `dense`
// only shrinks margins, spacing and fonts; the content is the same either way.
HistoryTile::HistoryTile(const QVariantMap &entry, core::AppContext &context, bool dense, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("historyTile"));
    const auto l10n = context.localizations();
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    styleCard(this, QStringLiteral("clientsSoft"), 0);
    const int small = dense ? 11 : 12;
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(dense ? 10 : 14, dense ? 8 : 12, dense ? 10 : 14, dense ? 8 : 12);
    auto *left = new QVBoxLayout;
    left->setSpacing(dense ? 2 : 4);
    left->addWidget(text(ClientHistoryReading::tileTitle(entry), t.strongText, dense ? 13 : 14, QFont::Black,
                         QStringLiteral("tileTitle")));
    left->addWidget(text(ClientHistoryReading::tileStatusLine(entry, *l10n), t.mutedText, small, QFont::Normal,
                         QStringLiteral("tileStatus")));
    // The services come as one ready text from the entry, not through services(). An absent value
    // is caught first, so it gives an empty string and no line.
    const QString servicesText = base::isNone(entry.value(QStringLiteral("servicesText")))
                                     ? QString()
                                     : base::textForm(entry.value(QStringLiteral("servicesText")));
    if (!servicesText.isEmpty())
        left->addWidget(
            text(servicesText, faded(t.strongText, 0.8), small, QFont::Normal, QStringLiteral("tileServices")));
    const std::optional<SaleSummary> sale = ClientHistoryReading::saleSummary(entry);
    if (sale) {
        left->addWidget(text(QString::fromUtf8("Prodaja • ") + QString::number(sale->totalQuantity) +
                                 QString::fromUtf8(" kom • ") + ClientHistoryReading::moneyText(sale->total),
                             t.strongText, small, QFont::Bold, QStringLiteral("tileSaleLine")));
        QList<QLabel *> chips;
        // The transparent border still takes its one pixel from chip(), so the chip's size is that
        // of a framed one.
        for (const SaleLine &l : sale->lines)
            chips << chip(l.name + QStringLiteral(" x") + QString::number(l.quantity) + QString::fromUtf8(" • ") +
                              ClientHistoryReading::moneyText(l.amount),
                          t.accent, t.softAccent, Qt::transparent, QStringLiteral("tileSaleChip"), small);
        left->addWidget(chipRows(chips, 3));
    }
    h->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    // Stacks a figure over its small caption in the right column. Calls append, so their order is
    // the order on screen: services, then sale and total when there is a sale.
    const auto figure = [&](const QString &value, const QString &caption, const QString &name) {
        auto *val = text(value, t.strongText, dense ? 13 : 15, QFont::Black, name);
        val->setAlignment(Qt::AlignRight);
        right->addWidget(val);
        auto *cap = text(caption, t.mutedText, 10);
        cap->setAlignment(Qt::AlignRight);
        right->addWidget(cap);
    };
    figure(ClientHistoryReading::serviceAmountText(ClientHistoryReading::servicesAmount(entry)),
           QStringLiteral("Usluge"), QStringLiteral("tileServicesAmount"));
    if (sale) {
        figure(ClientHistoryReading::moneyText(sale->total), QStringLiteral("Prodaja"),
               QStringLiteral("tileSaleAmount"));
        figure(ClientHistoryReading::moneyText(ClientHistoryReading::combinedAmount(entry)), QStringLiteral("Ukupno"),
               QStringLiteral("tileCombinedAmount"));
    }
    const QList<InventoryGroup> groups = ClientHistoryReading::inventory(entry);
    if (!groups.isEmpty()) {
        auto *details = new QPushButton(QStringLiteral("Detalji"));
        details->setObjectName(QStringLiteral("tileDetailsButton"));
        platform::setButtonVariant(details, QStringLiteral("clientsTonalButton"));
        connect(details, &QPushButton::clicked, this, [this, groups] { showInventoryDialog(this, groups, 440, 500); });
        right->addWidget(details, 0, Qt::AlignRight);
    }
    right->addStretch();
    h->addLayout(right);
}

}  // namespace detail

// Builds the header and below it either the empty state or the scrolling cards. The name is moved
// into m_name before the body runs, so the body must read m_name and not clientName, whose content
// is then unspecified.
ClientHistoryPage::ClientHistoryPage(core::AppContext &context, QString clientName, QList<QVariantMap> history,
                                     QWidget *parent)
    : QWidget(parent), m_name(std::move(clientName)) {
    setObjectName(QStringLiteral("clientHistoryPage"));
    const auto l10n = context.localizations();
    const ClientDetailsUiTokens t = ClientDetailsUiTokens::of();
    // A plain QWidget subclass does not paint a style sheet background without this attribute, so
    // one set through the role would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    platform::setRole(this, QStringLiteral("clientsPage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("historyHeader"));
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(16, 12, 16, 12);
    auto *back = new QPushButton(platform::materialIcon(QStringLiteral("arrow_back"), t.strongText), QString());
    back->setObjectName(QStringLiteral("historyBackButton"));
    back->setFlat(true);
    // The button only asks the navigator to pop the page; the page does not close or delete
    // itself.
    connect(back, &QPushButton::clicked, this, [this] { platform::Navigator::popPageOf(this); });
    hh->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(l10n->text(QStringLiteral("Istorija klijenta"), QStringLiteral("Client history")),
                           t.strongText, 18, QFont::Black, QStringLiteral("historyTitle")));
    auto *name = text(m_name, t.mutedText, 13, QFont::Normal, QStringLiteral("historyClientName"));
    name->setMaximumWidth(520);
    titles->addWidget(name);
    hh->addLayout(titles, 1);
    auto *badge = new platform::Icon(QStringLiteral("history"), 26);
    badge->setColor(t.accent);
    hh->addWidget(badge);
    v->addWidget(header);

    // An empty history ends the constructor early, with the header already in place and no scroll
    // area made.
    if (history.isEmpty()) {
        using T = l10n::AppLocalizations::Texts;
        const QString message =
            l10n->text(T{QString::fromUtf8("Za ovog klijenta još nema zabilježenih posjeta ili usluga."),
                         QStringLiteral("There are no recorded visits or services for this client yet."),
                         QString::fromUtf8("Za ovog klijenta još nema zabilježenih poseta ili usluga."),
                         {}});
        auto *empty = detail::sectionEmptyState(
            QStringLiteral("history"), l10n->text(QStringLiteral("Nema istorije"), QStringLiteral("No history")),
            message);
        empty->setObjectName(QStringLiteral("historyEmpty"));
        auto *wrap = new QWidget;
        auto *wv = new QVBoxLayout(wrap);
        wv->setContentsMargins(16, 16, 16, 16);
        wv->addWidget(empty);
        wv->addStretch();
        v->addWidget(wrap, 1);
        return;
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("historyScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *lv = new QVBoxLayout(list);
    lv->setContentsMargins(16, 8, 16, 16);
    lv->setSpacing(12);
    // All the cards are built at once, so opening the page takes longer as the history grows. The
    // list's layout makes them its children, and they are deleted with it.
    for (const QVariantMap &entry : history) lv->addWidget(new detail::HistoryCard(entry, context));
    // With few cards the stretch takes the free height, which would otherwise be shared out among
    // them.
    lv->addStretch();
    scroll->setWidget(list);
    v->addWidget(scroll, 1);
}

}  // namespace clients
