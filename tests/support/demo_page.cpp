/*
 * Builds a sample page of the UI kit's widgets and saves a picture of it, with a toast, a sheet
 * and a snackbar on top. The picture run applies the fixed demo theme first, because the page, its
 * rail entries and the sheet read the current theme's colours while they are being built. It then
 * shows the window, adds the overlays, lets queued calls run, saves the picture and closes the
 * overlays again. The page holds sample text and no behaviour of its own.
 */
#include "support/demo_page.h"

#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme.h"
#include "platform/ui/toast.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace testsupport {

namespace {

using platform::ThemeTokens;

// One entry of the demo's navigation rail: icon over label, the selected one tinted.
QWidget *railItem(const QString &icon, const QString &label, bool selected, int badge = 0) {
    const ThemeTokens &t = ThemeTokens::current();
    auto *box = new QFrame;
    // setFixedSize also resizes the box at once, so box->width() is already 72 when the badge is
    // placed below, before any layout has run.
    box->setFixedSize(72, 60);
    QColor tint = t.primary;
    tint.setAlphaF(0.10f);
    // HexArgb keeps the alpha in the colour text; the default name() would drop it and paint the
    // tint solid.
    if (selected)
        box->setStyleSheet(
            QStringLiteral("QFrame { background-color: %1; border-radius: 18px; }").arg(tint.name(QColor::HexArgb)));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(2, 6, 2, 4);
    l->setSpacing(2);
    // The selected entry is drawn in full primary and bold, the others in the surface text colour
    // at 78 % opacity.
    QColor fg = selected ? t.primary : t.onSurface;
    if (!selected) fg.setAlphaF(0.78f);
    auto *i = new platform::Icon(icon, 26);
    i->setColor(fg);
    l->addWidget(i, 0, Qt::AlignHCenter);
    auto *text = new QLabel(label);
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    f.setPixelSize(12);
    f.setBold(selected);
    text->setFont(f);
    // A QLabel is a QFrame, so the box's "QFrame" rule reaches it as well. Without the transparent
    // background the label of a selected entry would paint the tint a second time.
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(fg.name(QColor::HexArgb)));
    l->addWidget(text);
    if (badge > 0) {
        // The badge is a child of the box but not in its layout, so it has to be sized and placed
        // by hand. The count goes in before adjustSize, since the width depends on it; a badge 20
        // wide would land at x = 72 - 20 - 4 = 48. Being created last, it is stacked above the
        // icon and label.
        auto *b = new platform::Badge(box);
        b->setCount(badge);
        b->adjustSize();
        b->move(box->width() - b->width() - 4, 2);
    }
    return box;
}

// Builds the sheet's content without a parent; the caller has to hand it to something that shows
// it. Both the title and the second button carry the same text, as in an "add" form.
QWidget *sheetBody() {
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("demoSheet"));
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(24, 12, 24, 24);
    l->setSpacing(14);
    auto *handle = new QFrame;
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 2px;")
                              .arg(ThemeTokens::current().onSurfaceVariant.name()));
    l->addWidget(handle, 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    auto *icon = new platform::Icon(QStringLiteral("category"), 28);
    icon->setColor(ThemeTokens::current().primary);
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Dodaj kategoriju"));
    title->setProperty("zdRole", QStringLiteral("title"));
    auto *subtitle = new QLabel(QStringLiteral("Kategorije služe za pregledniju organizaciju usluga."));
    subtitle->setProperty("zdRole", QStringLiteral("subtitle"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    l->addLayout(header);
    auto *name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("npr. Kosa"));
    l->addWidget(name);
    auto *activeRow = new QHBoxLayout;
    auto *activeText = new QLabel(QStringLiteral("Aktivna usluga"));
    auto *active = new platform::Switch;
    active->setChecked(true);
    activeRow->addWidget(activeText, 1);
    activeRow->addWidget(active);
    l->addLayout(activeRow);
    auto *check = new QCheckBox(QStringLiteral("Prihvatam ove obaveze u ime salona."));
    check->setChecked(true);
    l->addWidget(check);
    auto *buttons = new QHBoxLayout;
    auto *busy = new QPushButton(QStringLiteral("Sačuvaj izmjene"));
    auto *save = new QPushButton(QStringLiteral("Dodaj kategoriju"));
    buttons->addWidget(busy);
    buttons->addWidget(save);
    l->addLayout(buttons);
    // The busy state is set from the event loop, after this function has returned, so a picture
    // taken before events are processed would show a plain button. With the button as context
    // object, the call is dropped if the button is destroyed first.
    QTimer::singleShot(0, busy, [busy] { platform::setButtonBusy(busy, true); });
    return body;
}

}  // namespace

// Lays out two columns: the rail with its fixed width, and the content card, whose stretch of 1
// takes the remaining width.
DemoPage::DemoPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("demoPage"));
    const ThemeTokens &t = ThemeTokens::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The rail.
    auto *rail = new platform::Card(nullptr, true);
    rail->setFixedWidth(112);
    auto *railLayout = new QVBoxLayout(rail);
    railLayout->setContentsMargins(8, 12, 8, 12);
    railLayout->setSpacing(6);
    auto *store = new platform::PopupMenuButton;
    auto *face = new QWidget;
    auto *faceLayout = new QVBoxLayout(face);
    faceLayout->setContentsMargins(0, 0, 0, 0);
    faceLayout->setSpacing(2);
    auto *storeIcon = new platform::Icon(QStringLiteral("storefront"), 22);
    storeIcon->setColor(t.primary);
    faceLayout->addWidget(storeIcon, 0, Qt::AlignHCenter);
    auto *storeName = new QLabel(QStringLiteral("Salon Ana\nSarajevo"));
    storeName->setAlignment(Qt::AlignCenter);
    faceLayout->addWidget(storeName);
    auto *arrow = new platform::Icon(QStringLiteral("arrow_drop_down"), 18);
    faceLayout->addWidget(arrow, 0, Qt::AlignHCenter);
    store->setFace(face);
    railLayout->addWidget(store);
    railLayout->addSpacing(8);
    railLayout->addWidget(railItem(QStringLiteral("home"), QStringLiteral("Početna"), false), 0, Qt::AlignHCenter);
    railLayout->addWidget(railItem(QStringLiteral("bar_chart"), QStringLiteral("Izvještaji"), false), 0,
                          Qt::AlignHCenter);
    railLayout->addWidget(railItem(QStringLiteral("calendar_month"), QStringLiteral("Kalendar"), true), 0,
                          Qt::AlignHCenter);
    railLayout->addWidget(railItem(QStringLiteral("people"), QStringLiteral("Klijenti"), false), 0, Qt::AlignHCenter);
    railLayout->addWidget(railItem(QStringLiteral("settings"), QStringLiteral("Postavke"), false), 0, Qt::AlignHCenter);
    // A count of 120 gives the badge three digits, which tests its placing against the right edge
    // in railItem.
    railLayout->addWidget(railItem(QStringLiteral("notifications"), QStringLiteral("Notifikacije"), false, 120), 0,
                          Qt::AlignHCenter);
    railLayout->addStretch(1);
    auto *railHolder = new QVBoxLayout;
    railHolder->setContentsMargins(12, 12, 12, 12);
    railHolder->addWidget(rail);
    // The holder layout has no widget until this call; adding it to the row is what makes the page
    // the parent of the rail. The content card gets its parent the same way at the end.
    row->addLayout(railHolder);

    // The content card.
    auto *content = new platform::Card(nullptr, true);
    content->setProperty("zdRole", QStringLiteral("outlinedCard"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    auto *title = new QLabel(QStringLiteral("Pregled kompleta"));
    title->setProperty("zdRole", QStringLiteral("title"));
    // The grid has four columns, set by the row of fields below; headings, buttons and pills span
    // all of them.
    grid->addWidget(title, 0, 0, 1, 4);
    auto *subtitle = new QLabel(QStringLiteral("Dugmad, polja, kartice, oznake i ikone iz jednog skupa boja."));
    subtitle->setProperty("zdRole", QStringLiteral("subtitle"));
    grid->addWidget(subtitle, 1, 0, 1, 4);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // No variant is set here or on the disabled button, so both show the default look.
    auto *filled = new QPushButton(QStringLiteral("Sačuvaj izmjene"));
    auto *tonal = new QPushButton(QStringLiteral("Tonalno"));
    platform::setButtonVariant(tonal, QStringLiteral("tonal"));
    auto *outlined = new QPushButton(QStringLiteral("Obris"));
    platform::setButtonVariant(outlined, QStringLiteral("outlined"));
    auto *text = new QPushButton(QStringLiteral("Odustani"));
    platform::setButtonVariant(text, QStringLiteral("text"));
    auto *danger = new QPushButton(QStringLiteral("Obriši kategoriju"));
    platform::setButtonVariant(danger, QStringLiteral("danger"));
    auto *disabled = new QPushButton(QStringLiteral("Isključeno"));
    disabled->setEnabled(false);
    for (QPushButton *b : {filled, tonal, outlined, text, danger, disabled}) buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 4);

    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Naziv kategorije"));
    grid->addWidget(field, 3, 0);
    auto *focused = new QLineEdit(QStringLiteral("Kosa"));
    // saveDemoPictures finds the field by this name to give it the focus; renaming it here alone
    // would silently lose the focused look from the picture.
    focused->setObjectName(QStringLiteral("demoFocused"));
    grid->addWidget(focused, 3, 1);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Lista"), QStringLiteral("Tekst"), QStringLiteral("Podkategorija")});
    grid->addWidget(combo, 3, 2);
    auto *spin = new QSpinBox;
    // 30 fits QSpinBox's default range of 0 to 99; a larger sample value would need setMaximum
    // first or be clamped.
    spin->setValue(30);
    spin->setSuffix(QStringLiteral(" min"));
    grid->addWidget(spin, 3, 3);

    auto *pills = new QHBoxLayout;
    // Keeps the Pill's own colours, next to two pills that set theirs from the theme.
    auto *pending = new platform::Pill(QStringLiteral("Na čekanju"));
    auto *confirmed = new platform::Pill(QStringLiteral("Potvrđeno"));
    confirmed->setColors(t.tertiaryContainer, t.onTertiaryContainer);
    auto *cancelled = new platform::Pill(QStringLiteral("Otkazano"));
    cancelled->setColors(t.errorContainer, t.onErrorContainer);
    pills->addWidget(pending);
    pills->addWidget(confirmed);
    pills->addWidget(cancelled);
    pills->addSpacing(12);
    for (const QString &name :
         {QStringLiteral("home"), QStringLiteral("bar_chart"), QStringLiteral("calendar_month"),
          QStringLiteral("storefront"), QStringLiteral("content_cut"), QStringLiteral("notifications_active")})
        pills->addWidget(new platform::Icon(name, 24));
    pills->addStretch(1);
    grid->addLayout(pills, 4, 0, 1, 4);

    // The loop count must match the two text lists indexed by i: i = 2 pairs "Prihod" with "840
    // KM", and a fourth round would read past their end. The cards fill columns 0 to 2 and leave
    // the last one empty.
    for (int i = 0; i < 3; ++i) {
        auto *card = new platform::Card(nullptr, true);
        card->setMinimumHeight(120);
        auto *cl = new QVBoxLayout(card);
        cl->setContentsMargins(16, 14, 16, 14);
        auto *k =
            new QLabel(QStringList{QStringLiteral("Danas"), QStringLiteral("Na čekanju"), QStringLiteral("Prihod")}[i]);
        k->setProperty("zdRole", QStringLiteral("subtitle"));
        auto *v = new QLabel(QStringList{QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("840 KM")}[i]);
        QFont f = v->font();
        f.setPixelSize(28);
        f.setBold(true);
        v->setFont(f);
        cl->addWidget(k);
        cl->addWidget(v);
        cl->addStretch(1);
        grid->addWidget(card, 5, i);
    }
    // Row 6 holds nothing and takes the spare height, so the rows above stay together at the top.
    grid->setRowStretch(6, 1);
    auto *contentHolder = new QVBoxLayout;
    contentHolder->setContentsMargins(0, 12, 12, 12);
    contentHolder->addWidget(content);
    row->addLayout(contentHolder, 1);
}

// Starts from a palette derived from the seed colour and overrides chosen tokens; a token not set
// here keeps its derived value for the given brightness.
platform::ThemeTokens demoTokens(platform::Brightness brightness) {
    // QColor built from a single RGB number ignores the alpha bits and is opaque, so 0xFF9800
    // needs no FF in front.
    platform::ThemeTokens t = platform::ThemeTokens::fromSeed(QColor(0xFF9800), brightness);
    const bool dark = brightness == platform::Brightness::Dark;
    t.primary = t.secondary = t.buttonBackground = t.focusBorder = QColor(0xFF9800);
    t.onPrimary = t.buttonForeground = QColor(0x1A, 0x10, 0x00);
    t.surface = dark ? QColor(0x121216) : QColor(Qt::white);
    t.background = t.appBarBackground = dark ? QColor(0x0F0F12) : QColor(0xF6F6F7);
    t.inputFill = dark ? QColor(0x16161A) : QColor(Qt::white);
    t.inputBorder = dark ? QColor(0x2A2A31) : QColor(0xE6E6E8);
    // In the light theme this copies the surface colour, so it must stay after the line that sets
    // t.surface.
    t.cardColor = dark ? QColor(0x16161A) : t.surface;
    t.divider = dark ? QColor(0x2A2A31) : QColor(0xEAEAEA);
    // The snackbar colours are the same in both brightnesses.
    t.snackbarBackground = QColor(0x1E1E1E);
    t.snackbarForeground = QColor(Qt::white);
    t.snackbarAction = QColor(0xFF9800);
    t.cardRadius = 18;
    t.inputRadius = 16;
    t.buttonRadius = 16;
    t.snackbarRadius = 14;
    t.buttonPaddingH = 16;
    t.buttonPaddingV = 14;
    t.buttonWeight = 800;
    t.titlePixelSize = 18;
    t.titleWeight = 800;
    return t;
}

// Needs a running QApplication. Returns the path from savePicture, or an empty string if the
// window never gets exposed. The demo theme stays applied afterwards, so a later test that depends
// on the theme has to set its own.
QString saveDemoPictures(platform::Brightness brightness) {
    // Must come before the page is built: colours already copied into icons and style sheets by
    // the constructor would not follow from this call alone.
    platform::applyTheme(demoTokens(brightness));
    QMainWindow window;
    window.setCentralWidget(new DemoPage);
    window.resize(testsupport::kWindowFirstSize);
    window.show();
    // Leaves before any overlay exists, so there is nothing to close on this path.
    if (!QTest::qWaitForWindowExposed(&window)) return {};
    if (auto *f = window.findChild<QWidget *>(QStringLiteral("demoFocused"))) f->setFocus();

    platform::Toast::show(
        &window, new platform::ToastCard(QStringLiteral("notifications_active"), QStringLiteral("Nova rezervacija"),
                                         QStringLiteral("Ana Kovač · Šišanje i feniranje · sutra u 10:00"),
                                         QStringLiteral("Zatvori")));
    QWidget *body = sheetBody();
    platform::showSheet(window.centralWidget(), body);
    // The snackbar below is shown on the sheet's body, so the body has to be visible first.
    waitFor([&] { return body->isVisible(); });
    platform::Snackbar::show(body, QStringLiteral("Greška: Naziv je prekratak"), 0, {QStringLiteral("Poništi"), [] {}});
    processQueued();  // the busy button's spinner and the overlays' placing are queued calls
    // One name for each brightness, so the dark and light pictures don't overwrite each other.
    const QString name =
        brightness == platform::Brightness::Dark ? QStringLiteral("demo_dark") : QStringLiteral("demo_light");
    const QString path = savePicture(&window, name);

    // The window lives on the stack, so the overlays are closed while it still exists. The toast
    // may already be gone, hence the null check.
    platform::Snackbar::clear(&window);
    if (platform::Toast *t = platform::Toast::current(&window)) t->dismiss();
    platform::ModalOverlay::dismissAll();
    processQueued();  // what closing queued (deleteLater) runs before the window goes
    return path;
}

}  // namespace testsupport
