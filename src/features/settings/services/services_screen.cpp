/*
 * Shows a location's categories and services as nested drag lists and passes edits and reorders on
 * to others. The screen reads everything from its controller: a change there or in the session
 * queues refresh(), which picks the loading, state or list page and, for the list, builds new
 * widgets through buildCategoryBlock() and buildServiceRow(). Clicks on buttons and rows look the
 * item up again by id and call the opener. A drop turns row indexes into ids through the lists
 * saved at the last build, then starts a detached coroutine that asks the controller to store the
 * order.
 */
#include "features/settings/services/services_screen.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/settings/services/services_controller.h"
#include "features/settings/services/services_screen_rules.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/theme_tokens.h"

#include <QCoro/QCoroTask>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

namespace detail {

// Accepting the press makes this frame the mouse grabber, so the release arrives here even when
// the pointer has left, and the press does not travel on to a parent. Pressing a second button
// while the left one is down sets m_pressed to false, so that click is dropped.
void ClickableFrame::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

// A click needs a left press here, a left release and the pointer still within the frame. The flag
// is cleared on any release, so releasing another button first also cancels the click. The signal
// comes last because its receiver may rebuild the screen around this frame.
void ClickableFrame::mouseReleaseEvent(QMouseEvent *event) {
    const bool inside = rect().contains(event->position().toPoint());
    const bool was = std::exchange(m_pressed, false);
    event->accept();
    if (was && inside && event->button() == Qt::LeftButton) emit clicked();
}

// Copies the theme values at the moment of the call, so widgets that took their colours from an
// earlier copy keep them until they are built again. The radius first gets panelRadius from the
// member initializer and is then replaced by cardRadius.
ServicesUi ServicesUi::current() {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    ServicesUi ui;
    ui.card = t.cardColor;
    ui.outline = t.outlineVariant;
    ui.row = t.surfaceContainerLow;
    ui.chip = t.surfaceContainerHigh;
    ui.chipText = t.onSurfaceVariant;
    ui.radius = t.cardRadius;
    return ui;
}

namespace {

// The text lets mouse events through, so a press on the number lands on the badge itself, the
// widget that is handed to the list as the drag handle.
QLabel *handleText(const QString &text, const QString &objectName) {
    auto *l = new QLabel(text);
    l->setObjectName(objectName);
    l->setAlignment(Qt::AlignCenter);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void fillBadge(QWidget *badge, const QString &text, const QString &objectName) {
    auto *layout = new QVBoxLayout(badge);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(handleText(text, objectName), 0, Qt::AlignHCenter);
    // Transparent to the mouse for the same reason as the number above it: both parts must leave
    // the press to the badge.
    auto *icon = new platform::Icon(QStringLiteral("drag_indicator"), 20);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
}
}  // namespace

StateBox::StateBox(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("servicesStateBox"));
    platform::setRole(this, QStringLiteral("outlinedCard"));
    setMaximumWidth(520);
    setMinimumWidth(280);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("servicesStateTitle"));
    // Plain text keeps QLabel from detecting markup. It matters most for the message, which can
    // carry an error text that may hold angle brackets.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    QFont f = m_title->font();
    f.setBold(true);
    f.setPixelSize(platform::ThemeTokens::current().sheetTitlePixelSize);
    m_title->setFont(f);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("servicesStateMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
}

void StateBox::setTexts(const QString &title, const QString &message) {
    m_title->setText(title);
    m_message->setText(message);
}

InfoChip::InfoChip(const QString &text, QWidget *parent) : platform::Pill(text, parent) {
    setObjectName(QStringLiteral("serviceChip"));
    const ServicesUi ui = ServicesUi::current();
    setColors(ui.chip, ui.chipText);
    // A chip covers part of the service row; letting the mouse through makes a click on it count
    // as a click on the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The place counts from 1, so callers pass index + 1. The object name is the same on each category
// badge, since refresh() finds it by that name inside a single block; the label within carries the
// id instead.
CategoryIndexBadge::CategoryIndexBadge(int place, const QString &categoryId, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("categoryHandle"));
    setFixedWidth(48);
    fillBadge(this, toRoman(place), QStringLiteral("categoryBadge:") + categoryId);
}

ServiceIndexBadge::ServiceIndexBadge(int place, const QString &serviceId, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("serviceHandle"));
    // A fixed width keeps the names of the rows starting at the same x, whether the place reads
    // "1." or "12.".
    setFixedWidth(36);
    fillBadge(this, QString::number(place) + QLatin1Char('.'), QStringLiteral("serviceBadge:") + serviceId);
}

CategoryBlock::CategoryBlock(const QString &categoryId, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("categoryBlock_") + categoryId);
    platform::setRole(this, QStringLiteral("outlinedCard"));
}

ServiceRow::ServiceRow(const QString &serviceId, QWidget *parent) : ClickableFrame(parent) {
    setObjectName(QStringLiteral("serviceRow_") + serviceId);
    platform::setRole(this, QStringLiteral("rowTile"));
    setCursor(Qt::PointingHandCursor);
}

}  // namespace detail

namespace {

// For names and descriptions typed by people, hence plain text. An empty object name leaves the
// label unnamed, and a pixel size of 0 keeps the default font size. The label has no parent until
// a layout takes it.
QLabel *label(const QString &text, const QString &objectName = {}, bool bold = false, int pixelSize = 0) {
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    QFont f = l->font();
    if (bold) f.setBold(true);
    if (pixelSize > 0) f.setPixelSize(pixelSize);
    l->setFont(f);
    return l;
}

QToolButton *iconButton(const QString &icon, const QString &objectName, const QString &tooltip) {
    auto *b = new QToolButton;
    b->setObjectName(objectName);
    b->setIcon(platform::materialIcon(icon));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The parameters are taken by value because the coroutine can outlive the call that started it; a
// reference to the caller's id list would dangle after the first suspension. The screen comes as a
// QPointer and is checked before use, and it is not touched after the await.
QCoro::Task<> reorderCategoriesQuietly(QPointer<ServicesScreen> screen, QStringList ids) {
    if (!screen) co_return;
    try {
        co_await screen->controller().reorderCategories(std::move(ids));
    } catch (const std::exception &) {
        // The list keeps the stored order; nothing to tell.
    }
}

// Works like reorderCategoriesQuietly(), with the category id also held by value for the whole
// run. Exceptions derived from std::exception end here and do not reach the detached task's
// caller.
QCoro::Task<> reorderServicesQuietly(QPointer<ServicesScreen> screen, QString categoryId, QStringList ids) {
    if (!screen) co_return;
    try {
        co_await screen->controller().reorderServicesInCategory(std::move(categoryId), std::move(ids));
    } catch (const std::exception &) {
    }
}

}  // namespace

ServicesScreen::ServicesScreen(core::AppContext &context, std::unique_ptr<ServicesController> controller,
                               QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(std::move(controller)) {
    setObjectName(QStringLiteral("servicesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new platform::AppBar(tr2(QStringLiteral("Usluge i cjenovnik"), QStringLiteral("Services and pricing"))));

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 12);
    bodyLayout->setSpacing(10);
    QLabel *hint = label(QString::fromUtf8("Klik na kategoriju otvara ili zatvara njene usluge. Klik na uslugu otvara "
                                           "uređivanje, a + dodaje novu uslugu u tu kategoriju."),
                         QStringLiteral("servicesHint"));
    hint->setWordWrap(true);
    bodyLayout->addWidget(hint);

    // The three pages are created once and live as long as the screen; refresh() only switches
    // between them and replaces the content of the scroll area.
    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("servicesBody"));
    m_loadingPage = new QWidget;
    auto *loadingLayout = new QVBoxLayout(m_loadingPage);
    auto *spinner = new platform::CircularProgress(32);
    spinner->setObjectName(QStringLiteral("servicesLoading"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loadingPage);

    m_statePage = new QWidget;
    auto *stateLayout = new QVBoxLayout(m_statePage);
    m_stateBox = new detail::StateBox;
    stateLayout->addStretch(1);
    // Centred by stretches, not by alignment: an aligned box is given the height its wrapped
    // message needs at the page's width, and the message was cut at the box's own narrower one.
    auto *stateRow = new QHBoxLayout;
    stateRow->addStretch(1);
    // The factor 100 against 1 on either side gives the box nearly the whole width until it
    // reaches its maximum of 520. In a row of 600 it stops there, and the two stretches share the
    // remaining 80 or so.
    stateRow->addWidget(m_stateBox, 100);
    stateRow->addStretch(1);
    stateLayout->addLayout(stateRow);
    // Stretches of 1 above and 2 below put a third of the spare height over the box, so it sits
    // somewhat above the middle.
    stateLayout->addStretch(2);
    m_stack->addWidget(m_statePage);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("servicesScroll"));
    // The content follows the viewport's width, which lets the rows stretch and the descriptions
    // wrap instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);
    bodyLayout->addWidget(m_stack, 1);

    // The button sits outside the stack, so it stays on screen on each page, including the empty
    // one, where it is the way to a first category.
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_addCategory = new QPushButton(platform::materialIcon(QStringLiteral("add")),
                                    tr2(QStringLiteral("Dodaj kategoriju"), QStringLiteral("Add category")));
    m_addCategory->setObjectName(QStringLiteral("addCategoryButton"));
    // The opener is read at the click, not captured here, because it is still null while the
    // constructor runs and is set later by setSheetOpener().
    connect(m_addCategory, &QPushButton::clicked, this, [this] {
        if (m_opener) m_opener->openAddCategory(this, *m_controller);
    });
    bottom->addWidget(m_addCategory);
    bodyLayout->addLayout(bottom);
    layout->addWidget(body, 1);

    // Rebuilt after the event that told of the change is through: a change told inside a drop
    // must not take away the list that is still handling it.
    connect(m_controller.get(), &ServicesController::changed, this, &ServicesScreen::refresh, Qt::QueuedConnection);
    connect(&m_context.session(), &core::OwnerSession::changed, this, &ServicesScreen::refresh, Qt::QueuedConnection);
    // The first fill is a direct call, so the right page is up without waiting for a signal. It
    // has to come after the stack, its pages and the add button exist, since refresh() uses them
    // all.
    refresh();
}

// The body runs before the members are destroyed, so the controller is disposed while it is still
// whole. The child widgets go later, in the QWidget base, when the controller no longer exists.
ServicesScreen::~ServicesScreen() {
    if (m_controller) m_controller->dispose();
}

QString ServicesScreen::tr2(const QString &bs, const QString &en) const {
    return m_context.localizations()->text(bs, en);
}

// The screen keeps only a raw pointer, so the opener must outlive it or be replaced by null first.
// The refresh is needed because the edit buttons take their enabled state when they are built.
void ServicesScreen::setSheetOpener(ServicesSheetOpener *opener) {
    m_opener = opener;
    refresh();
}

// The order of the checks decides what wins: loading hides an error, and an error hides any
// categories the controller holds. On those early returns the previous list stays in the hidden
// scroll area, together with its scroll position and the saved ids that match its rows.
void ServicesScreen::refresh() {
    // Set before the early returns, so the add button is right on each page and not only above a
    // list.
    m_addCategory->setEnabled(m_opener != nullptr);
    const ServicesController &c = *m_controller;
    if (c.loading()) {
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    if (c.error()) {
        // The error and empty states share one page and differ by object name and texts, so a
        // lookup by name finds only the state shown last.
        m_statePage->setObjectName(QStringLiteral("servicesErrorState"));
        m_stateBox->setTexts(tr2(QString::fromUtf8("Došlo je do greške"), QStringLiteral("Something went wrong")),
                             tr2(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *c.error());
        m_stack->setCurrentWidget(m_statePage);
        return;
    }
    const QList<ServiceCategory> categories = detail::sortedCategories(c.listDoc());
    if (categories.isEmpty()) {
        m_statePage->setObjectName(QStringLiteral("servicesEmptyState"));
        m_stateBox->setTexts(tr2(QStringLiteral("Nema kategorija"), QStringLiteral("No categories")),
                             tr2(QString::fromUtf8("Dodaj prvu kategoriju da organizuješ usluge."),
                                 QStringLiteral("Add your first category to organize services.")));
        m_stack->setCurrentWidget(m_statePage);
        return;
    }
    // A snapshot that comes while a row is being dragged waits for the drop, so the drag is not
    // lost under the user's hand.
    if (QWidget *content = m_scroll->widget()) {
        // findChildren() searches the whole tree, so this covers the category list and the service
        // lists nested in its blocks.
        for (const auto *list : content->findChildren<platform::ReorderableList *>()) {
            if (list->isDragging()) {
                // Tries again every 100 ms until the drag is over. The retry reads the controller
                // afresh, so it draws the newest state and not the one that was put off; with this
                // screen as context, the timer does not fire once the screen is gone.
                QTimer::singleShot(100, this, &ServicesScreen::refresh);
                return;
            }
        }
    }
    // Must come before the blocks are built, because each one is drawn open or closed from
    // m_expanded.
    detail::expandAllWhenNoneOpen(m_expanded, categories);

    // Read before the old content is taken out, since the scroll bar's range depends on the widget
    // inside.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("servicesContent"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *list = new platform::ReorderableList;
    list->setObjectName(QStringLiteral("categoriesList"));
    list->setSpacing(10);
    // Both id lists are refilled in exactly the order the rows are added, because a drop reports
    // only row indexes. Filling them in another order would make a drop move the wrong item.
    m_shownCategoryIds.clear();
    m_shownServiceIds.clear();
    for (int i = 0; i < categories.size(); ++i) {
        const ServiceCategory &category = categories[i];
        m_shownCategoryIds.append(category.id);
        QWidget *block = buildCategoryBlock(category, i, m_expanded.contains(category.id));
        // The handle's name repeats in each block, so the search starts at this block; a search
        // from the content would return the first category's handle for all rows.
        list->addRow(QStringLiteral("category_") + category.id, block,
                     block->findChild<QWidget *>(QStringLiteral("categoryHandle")));
    }
    // Queued so that the list finishes handling its drop before the reorder starts, which may lead
    // to a rebuild.
    connect(list, &platform::ReorderableList::rowMoved, this, &ServicesScreen::dropCategory, Qt::QueuedConnection);
    contentLayout->addWidget(list);
    contentLayout->addStretch(1);
    // setWidget() would delete the previous content at once. Taking it out first and using
    // deleteLater() keeps it alive until control returns to the event loop, which is needed when a
    // click on a category header led here: that header is still inside its mouseReleaseEvent().
    QWidget *old = m_scroll->takeWidget();
    if (old) old->deleteLater();
    m_scroll->setWidget(content);
    // The scroll bar clamps the value to its range: a position of 400 becomes 250 if the new
    // content allows no more than 250.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_stack->setCurrentWidget(m_scroll);
}

// Returns a block without a parent; the caller hands it to the list. The index counts from 0 and
// is shown as index + 1. For an open category with services it also records their order in
// m_shownServiceIds.
QWidget *ServicesScreen::buildCategoryBlock(const ServiceCategory &category, int index, bool expanded) {
    const QString id = category.id;
    auto *block = new detail::CategoryBlock(id);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    // Only the header is clickable, not the whole block, so clicks among the services below do not
    // close the category.
    auto *header = new detail::ClickableFrame;
    header->setObjectName(QStringLiteral("categoryHeader:") + id);
    header->setCursor(Qt::PointingHandCursor);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(10);
    auto *handle = new detail::CategoryIndexBadge(index + 1, id);
    headerLayout->addWidget(handle);
    auto *arrow = new platform::Icon(expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"), 22);
    arrow->setObjectName(QStringLiteral("categoryArrow:") + id);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerLayout->addWidget(arrow);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *name = label(category.name, QStringLiteral("categoryName:") + id, true, 16);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The count and the rows come from this one list, so they agree, and the count is shown for
    // closed categories too.
    const QList<ServiceItem> services = detail::servicesForCategory(m_controller->listDoc(), id);
    QLabel *count =
        label(QString::number(services.size()) + QStringLiteral(" usluga"), QStringLiteral("categoryCount:") + id);
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    titles->addWidget(name);
    titles->addWidget(count);
    headerLayout->addLayout(titles, 1);
    QToolButton *edit =
        iconButton(QStringLiteral("edit"), QStringLiteral("editCategory:") + id, QStringLiteral("Uredi kategoriju"));
    QToolButton *add = iconButton(QStringLiteral("add"), QStringLiteral("addService:") + id,
                                  tr2(QStringLiteral("Dodaj uslugu"), QStringLiteral("Add service")));
    edit->setEnabled(m_opener != nullptr);
    add->setEnabled(m_opener != nullptr);
    const QPointer<ServicesScreen> self(this);
    // Captures the id and not the category, so the sheet opens with what the controller holds at
    // the click. If the category has been removed since the block was drawn, the click does
    // nothing.
    connect(edit, &QToolButton::clicked, this, [self, id] {
        if (!self || !self->m_opener || !self->m_controller->listDoc().categories.contains(id)) return;
        self->m_opener->openEditCategory(self, *self->m_controller, self->m_controller->listDoc().categories.value(id));
    });
    connect(add, &QToolButton::clicked, this, [self, id] {
        if (!self || !self->m_opener || !self->m_controller->listDoc().categories.contains(id)) return;
        self->m_opener->openAddService(self, *self->m_controller, self->m_controller->listDoc().categories.value(id));
    });
    headerLayout->addWidget(edit);
    headerLayout->addWidget(add);
    connect(header, &detail::ClickableFrame::clicked, this, [self, id] {
        if (self) self->toggleCategory(id);
    });
    layout->addWidget(header);

    if (expanded) {
        if (services.isEmpty()) {
            QLabel *none = label(QStringLiteral("Nema usluga u ovoj kategoriji."), QStringLiteral("noServices:") + id);
            layout->addWidget(none);
        } else {
            // Each open category has a list of its own, and its rowMoved indexes count within that
            // category alone.
            auto *list = new platform::ReorderableList;
            list->setObjectName(QStringLiteral("servicesList:") + id);
            list->setSpacing(6);
            QStringList shown;
            for (int i = 0; i < services.size(); ++i) {
                shown.append(services[i].id);
                QWidget *row = buildServiceRow(services[i], i);
                list->addRow(QStringLiteral("service_") + services[i].id, row,
                             row->findChild<QWidget *>(QStringLiteral("serviceHandle")));
            }
            m_shownServiceIds.insert(id, shown);
            // The signal carries two indexes and no category, so the lambda adds the id. It is
            // queued for the same reason as the category drop.
            connect(
                list, &platform::ReorderableList::rowMoved, this,
                [self, id](int oldIndex, int newIndex) {
                    if (self) self->dropService(id, oldIndex, newIndex);
                },
                Qt::QueuedConnection);
            layout->addWidget(list);
        }
    }
    return block;
}

// Builds one row without a parent; the caller adds it to the category's list. Labels and chips let
// the mouse through so that nearly the whole row acts as one click target, while the buttons
// handle their own clicks.
QWidget *ServicesScreen::buildServiceRow(const ServiceItem &service, int index) {
    const QString id = service.id;
    const auto l10n = m_context.localizations();
    auto *row = new detail::ServiceRow(id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    auto *handle = new detail::ServiceIndexBadge(index + 1, id);
    layout->addWidget(handle, 0, Qt::AlignTop);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    QLabel *name = label(service.name, QStringLiteral("serviceName:") + id, true);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    middle->addWidget(name);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    QStringList chipTexts;
    // Duration and price are tested for presence, not for being above zero: a stored 0 gives "0
    // min", and only a missing value gives the "No duration" text.
    chipTexts << (service.durationMin ? QString::number(*service.durationMin) + QStringLiteral(" min")
                                      : l10n->text(QStringLiteral("Bez trajanja"), QStringLiteral("No duration")));
    chipTexts << (service.price ? detail::formatPrice(*service.price) + QStringLiteral(" BAM")
                                : l10n->text({QStringLiteral("Bez cijene"), QStringLiteral("No price"),
                                              QStringLiteral("Bez cene"), QString()}));
    if (service.questionnaireEnabled)
        chipTexts << l10n->text(QStringLiteral("Upitnik"), QStringLiteral("Questionnaire"));
    const auto tpl = m_controller->templateForService(id);
    // A template without fields gets no chip. A service with 30 minutes, a price, the
    // questionnaire on, no template and a hidden price ends up with four chips: duration, price,
    // questionnaire and hidden price.
    if (tpl && !tpl->fields.isEmpty()) chipTexts << QStringLiteral("Sablon ") + QString::number(tpl->fields.size());
    // The hidden marks are added to the duration and price chips and do not replace them, so the
    // values stay visible on this screen.
    if (!service.showDuration)
        chipTexts << l10n->text(QStringLiteral("Sakriveno trajanje"), QStringLiteral("Hidden duration"));
    if (!service.showPrice)
        chipTexts << l10n->text({QStringLiteral("Sakrivena cijena"), QStringLiteral("Hidden price"),
                                 QStringLiteral("Sakrivena cena"), QString()});
    for (const QString &text : chipTexts) {
        chips->addWidget(new detail::InfoChip(text));
    }
    chips->addStretch(1);
    middle->addLayout(chips);
    const QPointer<ServicesScreen> self(this);
    if (service.questionnaireEnabled) {
        // The argument is applied to the second text only: an empty questionnaire gives the plain
        // word, and one with 3 entries gives "Edit questionnaire (3)".
        const QString text =
            service.questionnaire.isEmpty()
                ? l10n->text(QStringLiteral("Upitnik"), QStringLiteral("Questionnaire"))
                : l10n->text(QStringLiteral("Uredi upitnik (%1)"), QStringLiteral("Edit questionnaire (%1)"))
                      .arg(service.questionnaire.size());
        auto *quiz = new QPushButton(platform::materialIcon(QStringLiteral("quiz")), text);
        quiz->setObjectName(QStringLiteral("questionnaire:") + id);
        platform::setButtonVariant(quiz, QStringLiteral("text"));
        quiz->setEnabled(m_opener != nullptr);
        connect(quiz, &QPushButton::clicked, this, [self, id] {
            if (!self || !self->m_opener || !self->m_controller->listDoc().services.contains(id)) return;
            self->m_opener->openEditQuestionnaire(self, *self->m_controller,
                                                  self->m_controller->listDoc().services.value(id));
        });
        auto *quizRow = new QHBoxLayout;
        quizRow->addWidget(quiz);
        quizRow->addStretch(1);
        middle->addLayout(quizRow);
    }
    // Trimmed first, so a description of nothing but spaces or line breaks adds no label and no
    // gap.
    const QString description = service.description.trimmed();
    if (!description.isEmpty()) {
        QLabel *desc = label(description, QStringLiteral("serviceDescription:") + id);
        desc->setWordWrap(true);
        desc->setAttribute(Qt::WA_TransparentForMouseEvents);
        // At most two lines, cut with an ellipsis.
        const QFontMetrics fm(desc->font());
        // With a line spacing of 17 the limit is 17 * 2 + 2 = 36 pixels.
        desc->setMaximumHeight(fm.lineSpacing() * 2 + 2);
        // The text is measured as one line against 840 pixels, room for two lines of 420, and the
        // label then wraps what is left.
        desc->setText(fm.elidedText(description, Qt::ElideRight, 2 * 420));
        middle->addWidget(desc);
    }
    layout->addLayout(middle, 1);
    QToolButton *edit =
        iconButton(QStringLiteral("edit"), QStringLiteral("editService:") + id, QStringLiteral("Uredi uslugu"));
    edit->setEnabled(m_opener != nullptr);
    // Shared by the pencil button and a click on the row. The row stays clickable without an
    // opener, so the check in here is what makes such a click do nothing.
    auto openEdit = [self, id] {
        if (!self || !self->m_opener || !self->m_controller->listDoc().services.contains(id)) return;
        self->m_opener->openEditService(self, *self->m_controller, self->m_controller->listDoc().services.value(id));
    };
    connect(edit, &QToolButton::clicked, this, openEdit);
    connect(row, &detail::ClickableFrame::clicked, this, openEdit);
    layout->addWidget(edit, 0, Qt::AlignTop);
    return row;
}

// Changes only the screen's own set of open categories; the controller is not told. The refresh
// runs at once, inside the header's click.
void ServicesScreen::toggleCategory(const QString &categoryId) {
    detail::toggleExpanded(m_expanded, categoryId);
    refresh();
}

// The indexes are places in the list as drawn, so they are applied to the saved ids and not to the
// controller's current list. The saved ids are left as they are; the next build writes them anew.
void ServicesScreen::dropCategory(int oldIndex, int newIndex) {
    const QStringList ids = detail::reorderedIds(m_shownCategoryIds, oldIndex, newIndex);
    platform::startDetached(reorderCategoriesQuietly(this, ids), QStringLiteral("Reorder categories quietly"));
}

// The saved order is looked up by category; value() gives an empty list for a category that has no
// entry, such as one drawn closed.
void ServicesScreen::dropService(const QString &categoryId, int oldIndex, int newIndex) {
    const QStringList ids = detail::reorderedIds(m_shownServiceIds.value(categoryId), oldIndex, newIndex);
    platform::startDetached(reorderServicesQuietly(this, categoryId, ids), QStringLiteral("Reorder services quietly"));
}

}  // namespace settings
