/*
 * Finds and loads the text and icon fonts once, then turns icon names into drawable text.
 * ensureLoaded fills one shared state: the family name, and whether the text engine joins a name
 * into a single glyph. glyphText relies on that to return either the name itself or a character
 * from the code point table, and remembers each answer. has and paint both go through glyphText,
 * so they agree on which names exist.
 */
#include "platform/ui/icon_font.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>

namespace platform {

namespace {

const QString kIconFile = QStringLiteral("MaterialIcons-Regular.ttf");
const QStringList kRobotoFiles = {QStringLiteral("Roboto-Regular.ttf"),   QStringLiteral("Roboto-Medium.ttf"),
                                  QStringLiteral("Roboto-Bold.ttf"),      QStringLiteral("Roboto-Black.ttf"),
                                  QStringLiteral("Roboto-Light.ttf"),     QStringLiteral("Roboto-Italic.ttf"),
                                  QStringLiteral("Roboto-BoldItalic.ttf")};

struct State {
    // Set as soon as loading starts, so a failed search isn't repeated, and its warning isn't
    // printed again, for every icon.
    bool loaded = false;
    bool iconOk = false;
    bool robotoOk = false;
    QString family;
    bool ligatures = false;
    QHash<QString, char32_t> codepoints;  // only read when ligatures do not form
    QHash<QString, QString> glyphs;       // name -> drawn text ("" = unknown)
};

// A function's static is built on first use, so the state is ready whenever the first icon asks
// for it.
State &state() {
    static State s;
    return s;
}

// The first folder that holds the file wins, so the order of searchFolders decides between several
// copies.
QString findFile(const QString &name) {
    for (const QString &folder : IconFont::searchFolders()) {
        const QString path = QDir(folder).filePath(name);
        if (QFile::exists(path)) return path;
    }
    return {};
}

// Lays the text out as one line and counts the glyphs over all runs, since the engine may split a
// line into several. A joined ligature counts as 1, while "home" drawn letter by letter counts as
// 4.
int glyphCount(const QString &text, const QFont &font, quint32 *first = nullptr) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int n = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        if (first && n == 0 && !run.glyphIndexes().isEmpty()) *first = run.glyphIndexes().first();
        n += int(run.glyphIndexes().size());
    }
    return n;
}

// The font's own table of names and code points: the "codepoints" file that comes with the font
// ("name hex" per line) or the Sass map of the Debian package ("name": hex,).
QHash<QString, char32_t> readCodepoints() {
    QHash<QString, char32_t> map;
    QStringList candidates;
    for (const QString &folder : IconFont::searchFolders())
        candidates << QDir(folder).filePath(QStringLiteral("codepoints"));
    candidates << QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
    // Matches a line such as "home e88a", giving the name "home" and the value 0xe88a; the second
    // pattern reads the same pair written as "home": e88a, in the Sass map.
    static const QRegularExpression plain(QStringLiteral("^([a-z0-9_]+)\\s+([0-9a-fA-F]{4,6})\\s*$"));
    static const QRegularExpression sass(QStringLiteral("^\\s*\"([a-z0-9_]+)\"\\s*:\\s*([0-9a-fA-F]{4,6})\\s*,?\\s*$"));
    for (const QString &path : candidates) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            QRegularExpressionMatch m = plain.match(line);
            if (!m.hasMatch()) m = sass.match(line);
            if (m.hasMatch()) map.insert(m.captured(1), char32_t(m.captured(2).toUInt(nullptr, 16)));
        }
        // The first file that yields an entry is used alone; tables are not merged, as their code
        // points may belong to different releases of the font.
        if (!map.isEmpty()) break;
    }
    return map;
}

}  // namespace

QStringList IconFont::searchFolders() {
    QStringList folders;
    const QString env = qEnvironmentVariable("ZENTAVO_FONTS_DIR");
    if (!env.isEmpty()) folders << env;
    // applicationDirPath needs an application object, so without one the folder beside the program
    // is left out.
    if (QCoreApplication::instance())
        folders << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts"));
    folders << QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF")
            << QStringLiteral("/usr/share/fonts/truetype/roboto/hinted")
            << QStringLiteral("/usr/share/fonts/truetype/roboto")
            << QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont");
    return folders;
}

bool IconFont::ensureLoaded() {
    State &s = state();
    if (s.loaded) return s.iconOk;
    s.loaded = true;

    for (const QString &file : kRobotoFiles) {
        const QString path = findFile(file);
        // One loaded file is enough to count Roboto as present; the other weights may be missing.
        if (!path.isEmpty() && QFontDatabase::addApplicationFont(path) >= 0) s.robotoOk = true;
    }
    // With no file loaded, a Roboto installed on the system counts too.
    if (!s.robotoOk) s.robotoOk = QFontDatabase::families().contains(QStringLiteral("Roboto"));

    const QString iconPath = findFile(kIconFile);
    if (!iconPath.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(iconPath);
        // value(0) gives an empty string for an empty list, so a file without a usable family
        // falls through to the installed font below.
        if (id >= 0) s.family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    if (s.family.isEmpty() && QFontDatabase::families().contains(QStringLiteral("Material Icons")))
        s.family = QStringLiteral("Material Icons");
    s.iconOk = !s.family.isEmpty();
    if (!s.iconOk) {
        qWarning(
            "The Material icon font was not found; icons are not drawn (install "
            "fonts-material-design-icons-iconfont or set ZENTAVO_FONTS_DIR)");
        return false;
    }
    // Some text engines draw the letters of a ligature name one by one; then the icons are
    // drawn by code point instead.
    s.ligatures = glyphCount(QStringLiteral("home"), font(24)) == 1;
    if (!s.ligatures) s.codepoints = readCodepoints();
    return true;
}

bool IconFont::robotoLoaded() {
    ensureLoaded();
    return state().robotoOk;
}

QString IconFont::family() {
    ensureLoaded();
    return state().family;
}

// Reads the family without loading anything, which lets ensureLoaded call it midway; other callers
// need ensureLoaded to have run first, as glyphText does.
QFont IconFont::font(int pixelSize) {
    QFont f(state().family);
    // QFont rejects pixel sizes of 0 or less, so the smallest is 1.
    f.setPixelSize(std::max(1, pixelSize));
    // Without this, Qt could fill in characters the icon font lacks from another font and draw
    // them as ordinary letters.
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString IconFont::glyphText(const QString &name) {
    // A single letter forms one glyph by itself and would pass the ligature test as a known icon,
    // so names shorter than two characters are turned away.
    if (!ensureLoaded() || name.size() < 2) return {};
    State &s = state();
    auto it = s.glyphs.constFind(name);
    // Unknown names are remembered too, as an empty text, so they are not laid out again at every
    // repaint.
    if (it != s.glyphs.constEnd()) return *it;
    QString text;
    if (s.ligatures) {
        // A known name forms one glyph; an unknown one stays a row of letter glyphs.
        if (glyphCount(name, font(24)) == 1) text = name;
    } else if (s.codepoints.contains(name)) {
        const char32_t cp = s.codepoints.value(name);
        // Goes through UCS-4 because the table accepts up to six hex digits, and a code point
        // above FFFF takes two QChars.
        text = QString::fromUcs4(&cp, 1);
    }
    s.glyphs.insert(name, text);
    return text;
}

bool IconFont::has(const QString &name) { return !glyphText(name).isEmpty(); }

void IconFont::paint(QPainter &painter, const QRectF &rect, const QString &name, int pixelSize, const QColor &color) {
    const QString text = glyphText(name);
    if (text.isEmpty()) return;
    // The caller's painter gets its own font and pen back after the icon is drawn.
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

}  // namespace platform
