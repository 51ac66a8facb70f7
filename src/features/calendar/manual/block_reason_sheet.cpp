/*
 * Collects the details of a blocked stretch of time and hands them to an awaiting caller. Each
 * input handler writes into one state object; refresh then redraws chips, counter and swatches
 * from that state, so the widgets hold no selection of their own. Confirming turns the state into
 * a draft and closes the overlay with it as the result. The coroutine at the end opens the sheet,
 * waits for that result and unpacks it, or returns nothing when the sheet closed without a draft.
 */
#include "features/calendar/manual/block_reason_sheet.h"

#include "l10n/app_localizations.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace detail {

namespace {

// HexRgb leaves the alpha out, so a swatch is painted opaque: 0xFF336699 becomes "#336699".
QString hex(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexRgb); }

QLabel *caption(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    platform::setRole(l, QStringLiteral("bodyHeavy"));
    return l;
}

}  // namespace

// The list of reasons is kept next to the state because chips know their reason only by index:
// chip i stands for m_reasons[i], both here and in refresh.
BlockReasonSheet::BlockReasonSheet(const QString &title, const QStringList &reasons, bool english, QWidget *parent)
    : QFrame(parent), m_reasons(reasons), m_state(reasons) {
    setObjectName(QStringLiteral("blockReasonSheet"));
    setMinimumWidth(520);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 8, 24, 20);
    col->setSpacing(10);
    auto *handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedSize(40, 4);
    platform::setRole(handle, QStringLiteral("sheetHandleMuted"));
    col->addWidget(handle, 0, Qt::AlignHCenter);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("blockTitle"));
    platform::setRole(titleLabel, QStringLiteral("largeHeadline"));
    col->addWidget(titleLabel);

    col->addWidget(caption(english ? QStringLiteral("Reason") : QStringLiteral("Razlog"), this));
    auto *chips = new QGridLayout;
    chips->setSpacing(6);
    // Chips fill a grid three to a row: chip 4 lands in row 1, column 1.
    for (int i = 0; i < reasons.size(); ++i) {
        auto *chip = new QPushButton(reasons[i], this);
        chip->setObjectName(QStringLiteral("blockReason_%1").arg(i));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("zdVariant", QStringLiteral("outlined"));
        // A checkable button has already toggled itself when clicked arrives. The refresh sets the
        // check marks from the state again, so a second click on the chosen chip leaves it chosen
        // and the other chips are released.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            m_state.m_reason = m_reasons.at(i);
            refresh();
        });
        chips->addWidget(chip, i / 3, i % 3);
        m_reasonChips << chip;
    }
    col->addLayout(chips);

    col->addWidget(caption(QStringLiteral("Tekst na kalendaru"), this));
    auto *textRow = new QHBoxLayout;
    m_displayTextCtrl = new QLineEdit(this);
    m_displayTextCtrl->setObjectName(QStringLiteral("blockDisplayText"));
    m_displayTextCtrl->setPlaceholderText(QString::fromUtf8("Npr. Ručak, sastanak ili obuka"));
    // The same limit is the right-hand number of the counter in refresh, so the two cannot
    // disagree.
    m_displayTextCtrl->setMaxLength(kBlockDisplayTextMax);
    textRow->addWidget(m_displayTextCtrl, 1);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("blockDisplayCounter"));
    textRow->addWidget(m_counter);
    col->addLayout(textRow);
    // textChanged also fires when code sets the text, so the state and the counter follow such
    // changes too.
    connect(m_displayTextCtrl, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.displayText = text;
        refresh();
    });

    col->addWidget(caption(QStringLiteral("Boja bloka"), this));
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(8);
    // refresh asks for this list again and matches it to the buttons by position, so blockSwatches
    // must return the same colours in the same order on every call.
    const QList<quint32> colors = blockSwatches();
    for (int i = 0; i < colors.size(); ++i) {
        auto *s = new QToolButton(this);
        s->setObjectName(QStringLiteral("blockSwatch_%1").arg(i));
        s->setFixedSize(34, 34);
        s->setCheckable(true);
        s->setCursor(Qt::PointingHandCursor);
        s->setAccessibleName(QStringLiteral("Izaberi boju bloka"));
        s->setIconSize(QSize(18, 18));
        // The colour is copied into the handler, because the local list is gone by the time a
        // swatch is clicked.
        const quint32 c = colors[i];
        connect(s, &QToolButton::clicked, this, [this, c] {
            m_state.color = c;
            refresh();
        });
        swatches->addWidget(s);
        m_swatches << s;
    }
    swatches->addStretch(1);
    col->addLayout(swatches);

    col->addWidget(caption(english ? QStringLiteral("Note (optional)") : QStringLiteral("Napomena (opciono)"), this));
    m_noteCtrl = new QPlainTextEdit(this);
    m_noteCtrl->setObjectName(QStringLiteral("blockNote"));
    m_noteCtrl->setPlaceholderText(english ? QString::fromUtf8("e.g. “lunch”, “private”, “travel”…")
                                           : QString::fromUtf8("npr. “ručak”, “privatno”, “putovanje”…"));
    // Room for two lines of text plus a fixed 22 pixels: with a line spacing of 17 the field is 56
    // pixels high.
    m_noteCtrl->setFixedHeight(m_noteCtrl->fontMetrics().lineSpacing() * 2 + 22);
    // Nothing drawn by refresh depends on the note, so only the state is updated.
    connect(m_noteCtrl, &QPlainTextEdit::textChanged, this, [this] { m_state.note = m_noteCtrl->toPlainText(); });
    col->addWidget(m_noteCtrl);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(english ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"), this);
    cancel->setObjectName(QStringLiteral("blockCancel"));
    cancel->setProperty("zdVariant", QStringLiteral("outlined"));
    // Closes without passing a draft, which showBlockReasonSheet reports as nullopt.
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    buttons->addWidget(cancel, 1);
    auto *confirm = new QPushButton(
        platform::materialIcon(QStringLiteral("block"), platform::ThemeTokens::current().buttonForeground),
        english ? QStringLiteral("Block time") : QStringLiteral("Blokiraj vrijeme"), this);
    confirm->setObjectName(QStringLiteral("blockConfirm"));
    connect(confirm, &QPushButton::clicked, this, [this] { done(); });
    buttons->addWidget(confirm, 1);
    col->addLayout(buttons);
    // Comes last because refresh reads the counter and the text field, whose pointers have no
    // value until they are created above. It also draws the initial selection.
    refresh();
}

// Brings all selection marks in line with m_state. setChecked does not emit clicked, so this can
// run from the click handlers without calling them again. A reason is compared by its text and a
// swatch by its colour value.
void BlockReasonSheet::refresh() {
    for (int i = 0; i < m_reasonChips.size(); ++i) m_reasonChips[i]->setChecked(m_reasons.at(i) == m_state.m_reason);
    m_counter->setText(QStringLiteral("%1/%2").arg(m_displayTextCtrl->text().size()).arg(kBlockDisplayTextMax));
    const QList<quint32> colors = blockSwatches();
    const QColor ring = platform::ThemeTokens::current().onSurface;
    for (int i = 0; i < m_swatches.size(); ++i) {
        const bool selected = colors[i] == m_state.color;
        QToolButton *s = m_swatches[i];
        s->setChecked(selected);
        // The check mark is black or white depending on the swatch colour, so that it stays
        // readable; an unselected swatch gets an empty icon, which removes an earlier mark. Half
        // of the fixed height of 34 gives a corner radius of 17, which makes the button round.
        s->setIcon(selected
                       ? platform::materialIcon(QStringLiteral("check"),
                                                checkMarkIsBlack(colors[i]) ? QColor(Qt::black) : QColor(Qt::white))
                       : QIcon());
        // Each swatch in its own colour, ringed while chosen: a look of its own.
        s->setStyleSheet(
            QStringLiteral("QToolButton{background:%1; border-radius:%3px; border:%2;}")
                .arg(hex(colors[i]), selected ? QStringLiteral("3px solid ") + ring.name() : QStringLiteral("none"))
                .arg(s->height() / 2));
    }
}

// The variant must hold a BlockDraft, since showBlockReasonSheet tests for exactly that type of
// content before it unpacks the result.
void BlockReasonSheet::done() { platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(m_state.done())); }

}  // namespace detail

// The localisation is a reference, so it is read only before the co_await; after the sheet closes
// nothing here touches it, and the caller need not keep it alive that long.
QCoro::Task<std::optional<BlockDraft>> showBlockReasonSheet(QWidget *context, const l10n::AppLocalizations &l10n) {
    const bool english = l10n.isEnglish();
    const QString title = english ? QStringLiteral("Block time") : QStringLiteral("Blokiraj vrijeme");
    auto *sheet = new detail::BlockReasonSheet(title, detail::blockReasons(english), english);
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("blockReasonSheetOverlay");
    const QVariant result = co_await platform::showSheet(context, sheet, options);
    // A close without a draft ends here, as does a result of another type; value() alone would
    // turn both into a default-made draft that looks confirmed.
    if (!result.isValid() || !result.canConvert<BlockDraft>()) co_return std::nullopt;
    co_return result.value<BlockDraft>();
}

}  // namespace calendar
