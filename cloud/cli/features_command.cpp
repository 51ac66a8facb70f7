/*
 * Checks one business path and two lists of switch names, writes the named switches as true or
 * false into one map of the business document, and prints that map as it then stands. All
 * arguments are checked before the session is opened, so a typing mistake is answered without
 * touching the store. With neither list given, the write is skipped and the command just reports.
 * The exit code is 2 for refused arguments, 1 when the session, the business or the store fails,
 * and 0 otherwise.
 */
#include "cloud/cli/features_command.h"

#include "cloud/cli/admin_session.h"
#include "cloud/cli/serve_command.h"
#include "platform/docs/model/docs_error.h"
#include "shared/base/business_path.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

namespace cloud {

namespace {

// Key of the switch map in the business document. The mask, the write and the read back all use it
// and must agree.
const QString kFeatures = QStringLiteral("ft");

// "mg,py" -> {"mg", "py"}; a switch is a short name of letters (the business document's keys).
std::optional<QStringList> switchesOf(const QString &text, QString *bad) {
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z]{1,16}$"));
    QStringList out;
    // Empty parts are dropped, so "mg,,py" gives two names and an option that was not given gives
    // an empty list. A part made of blanks is not empty yet: it trims to "" and is refused.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!kName.match(name).hasMatch()) {
            *bad = name;
            return std::nullopt;
        }
        out << name;
    }
    return out;
}

int runFeatures(const QStringList &args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows a business's feature switches, and turns some on or off (for example mg: the warehouse and "
        "its sales tab; py: pay and payroll; ch: the reservation chat)."));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data folder (default: %1).").arg(defaultDataDir()),
                                        QStringLiteral("DIR"));
    const QCommandLineOption onOption(QStringLiteral("on"), QStringLiteral("Switches to turn on, e.g. mg,py."),
                                      QStringLiteral("LIST"));
    const QCommandLineOption offOption(QStringLiteral("off"), QStringLiteral("Switches to turn off."),
                                       QStringLiteral("LIST"));
    parser.addOptions({dataOption, onOption, offOption, AdminSession::storeOption()});
    parser.addPositionalArgument(QStringLiteral("business"), QStringLiteral("The business (business_CITY/ID)."));
    parser.addHelpOption();
    // parse() expects the program name first, which args does not hold. Unlike process(), it
    // neither exits on an error nor acts on --help, so both are handled here and end in a return
    // code.
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud features")} + args)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        err << "Usage: zentavo-cloud features business_CITY/ID [--on LIST] [--off LIST] [--data DIR]\n";
        return 2;
    }
    const base::BusinessPath business = base::BusinessPath::parse(positional[0].trimmed());
    if (!business.isValid()) {
        err << "Not a business path: \"" << positional[0] << "\" (give business_CITY/ID).\n";
        return 2;
    }
    QString bad;
    const auto on = switchesOf(parser.value(onOption), &bad);
    // The second list is not parsed once the first has failed, so bad still holds the name that
    // the message quotes.
    const auto off = on ? switchesOf(parser.value(offOption), &bad) : std::nullopt;
    if (!on || !off) {
        err << "Not a switch name: \"" << bad << "\" (letters only, e.g. mg).\n";
        return 2;
    }
    // A name in both lists would end up off, because the second insert below replaces the first.
    for (const QString &name : *on) {
        if (off->contains(name)) {
            err << "\"" << name << "\" is both in --on and in --off.\n";
            return 2;
        }
    }
    auto session = AdminSession::open(parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataDir(), err,
                                      parser.value(QStringLiteral("store")));
    if (!session) return 1;
    try {
        DocumentStore &store = session->store();
        if (!store.get(Caller::system(), business.path())) {
            err << "No business " << business.path() << " in " << session->dataDir() << ".\n";
            return 1;
        }
        if (!on->isEmpty() || !off->isEmpty()) {
            QVariantMap switches;
            QList<docs::FieldPath> mask;
            for (const QString &name : *on) switches.insert(name, true);
            for (const QString &name : *off) switches.insert(name, false);
            // One mask entry per switch, so "--on mg --off py" names ft/mg and ft/py and not the
            // whole ft map, of which fields holds just these two. Going through the map also folds
            // a repeated name into one entry.
            for (auto it = switches.cbegin(); it != switches.cend(); ++it) mask << docs::FieldPath{kFeatures, it.key()};
            docs::Write w;
            w.path = business.path();
            w.fields = {{kFeatures, switches}};
            w.mask = mask;
            // The business was found above, but the commit checks again, so that a write can't
            // create a document made of switches alone.
            w.precondition = docs::Precondition::mustExist(true);
            store.commit(Caller::system(), {w});
        }
        // Read back after the commit, so the line also shows switches this call did not name. The
        // map is sorted by key: mg true and py false print as "mg on, py off".
        const QVariantMap now = store.get(Caller::system(), business.path())->fields.value(kFeatures).toMap();
        QStringList shown;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            shown << it.key() + (it->toBool() ? QStringLiteral(" on") : QStringLiteral(" off"));
        out << business.path() << ": "
            << (shown.isEmpty() ? QStringLiteral("no switches") : shown.join(QStringLiteral(", "))) << "\n";
        return 0;
    } catch (const docs::DocsError &e) {
        err << "The switches could not be written: " << e.message() << "\n";
    } catch (const std::exception &e) {
        err << e.what() << "\n";
    }
    return 1;
}

}  // namespace

CliCommand featuresCommand() {
    return CliCommand{QStringLiteral("features"),
                      QStringLiteral("business_CITY/ID [--on LIST] [--off LIST] [--data DIR]"),
                      QStringLiteral("show a business's feature switches, turn some on or off"), runFeatures};
}

}  // namespace cloud
