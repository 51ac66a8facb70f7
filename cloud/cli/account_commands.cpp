/*
 * Turns the add-user and verify-email command lines into one change each in the accounts. Both
 * handlers go the same way: parse() yields the options or an exit code, AdminSession::open() gets
 * hold of the accounts, the change runs, and an AuthError becomes one line on standard error. Exit
 * code 0 means done or help shown, 1 that the session or the accounts refused, 2 a wrong command
 * line or address. Standard input is read by add-user alone, once its session is open.
 */
#include "cloud/cli/account_commands.h"

#include "cloud/auth/email_address.h"
#include "cloud/auth/random_token.h"
#include "cloud/cli/admin_session.h"
#include "cloud/cli/serve_command.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
// Both branches define the same two names, so passwordFromInput() needs no platform code of its
// own.
#define ZD_ISATTY _isatty
#define ZD_FILENO _fileno
#else
#include <unistd.h>
#define ZD_ISATTY isatty
#define ZD_FILENO fileno
#endif

namespace cloud {

namespace {

struct Parsed {
    QString email;
    QString dataDir;
    QString storeUrl;
    bool verified = false;
};

// Parses "NAME EMAIL [--data DIR]" (and --verified where offered); nullopt after printing help
// (`code` 0) or an error (`code` 2).
std::optional<Parsed> parse(const QString &name, const QString &description, const QStringList &args,
                            bool offerVerified, int *code) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data folder (default: %1).").arg(defaultDataDir()),
                                        QStringLiteral("DIR"));
    const QCommandLineOption verifiedOption(QStringLiteral("verified"),
                                            QStringLiteral("Mark the address verified at once."));
    parser.addOption(dataOption);
    parser.addOption(AdminSession::storeOption());
    // Registered only where it is offered, so verify-email rejects --verified as an unknown option
    // with code 2.
    if (offerVerified) parser.addOption(verifiedOption);
    parser.addPositionalArgument(QStringLiteral("EMAIL"), QStringLiteral("The account's e-mail address."));
    parser.addHelpOption();
    // The parser skips the first list entry as the program name, so one is put in front of the
    // arguments. Unlike process(), parse() returns on an error, which lets the command choose code
    // 2 itself.
    if (!parser.parse(QStringList{QStringLiteral("zentavo-cloud ") + name} + args)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        *code = 2;
        return std::nullopt;
    }
    // Tested before the positional arguments are counted, so "add-user --help" without an EMAIL
    // ends with 0, not 2.
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        *code = 0;
        return std::nullopt;
    }
    if (parser.positionalArguments().size() != 1) {
        err << "Usage: zentavo-cloud " << name << " EMAIL [--data DIR]\n";
        *code = 2;
        return std::nullopt;
    }
    Parsed p;
    p.email = EmailAddress::normalize(parser.positionalArguments().first());
    p.dataDir = parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataDir();
    // Empty when --store is absent, which AdminSession::open() takes as the data folder alone.
    p.storeUrl = parser.value(QStringLiteral("store"));
    p.verified = offerVerified && parser.isSet(verifiedOption);
    return p;
}

// The first line of standard input, when that is not a terminal.
std::optional<QString> passwordFromInput() {
    if (ZD_ISATTY(ZD_FILENO(stdin))) return std::nullopt;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return std::nullopt;
    // Blocks until a line or the end of the input arrives. The line ending is cut in either style,
    // so "secret\r\n" gives "secret"; spaces stay part of the password.
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (line.isEmpty()) return std::nullopt;
    return QString::fromUtf8(line);
}

int runAddUser(const QStringList &args) {
    int code = 0;
    const auto p = parse(QStringLiteral("add-user"),
                         QStringLiteral("Creates an account. The password is read from standard input when "
                                        "that is not a terminal; otherwise one is generated and printed once."),
                         args, true, &code);
    if (!p) return code;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!EmailAddress::isValid(p->email)) {
        err << "Not a valid e-mail address: \"" << p->email << "\".\n";
        return 2;
    }
    // Opened before standard input is read, so a folder in use is reported without waiting for a
    // password.
    auto session = AdminSession::open(p->dataDir, err, p->storeUrl);
    if (!session) return 1;
    const std::optional<QString> given = passwordFromInput();
    // value_or() evaluates its argument first, so a password is generated in either case and
    // dropped when one was given.
    const QString password = given.value_or(RandomToken::password(16));
    try {
        const Account a = session->accounts().createAccount(p->email, password, p->verified);
        out << "Account created: " << a.email << (a.emailVerified ? " (address verified)" : "") << "\n";
        // Reached only once createAccount() has succeeded, so a refused account shows no password.
        // One read from standard input is not echoed.
        if (!given) out << "Password (shown only now): " << password << "\n";
        if (!a.emailVerified) out << "Verify the address with: zentavo-cloud verify-email " << a.email << "\n";
        return 0;
    } catch (const AuthError &e) {
        err << AdminSession::describe(e, p->email) << "\n";
        return 1;
    }
}

int runVerifyEmail(const QStringList &args) {
    int code = 0;
    const auto p = parse(QStringLiteral("verify-email"), QStringLiteral("Marks an account's address verified."), args,
                         false, &code);
    if (!p) return code;
    QTextStream out(stdout);
    QTextStream err(stderr);
    auto session = AdminSession::open(p->dataDir, err, p->storeUrl);
    if (!session) return 1;
    try {
        const Account a = session->accounts().setEmailVerified(p->email);
        out << "Address verified: " << a.email << "\n";
        return 0;
    } catch (const AuthError &e) {
        err << AdminSession::describe(e, p->email) << "\n";
        return 1;
    }
}

}  // namespace

// The name here is what CloudCli::run() matches; runAddUser() passes the same text to parse() for
// its usage line, so change both together.
CliCommand addUserCommand() {
    return CliCommand{QStringLiteral("add-user"), QStringLiteral("EMAIL [--verified] [--data DIR]"),
                      QStringLiteral("create an account (password from standard input, else generated)"), runAddUser};
}

CliCommand verifyEmailCommand() {
    return CliCommand{QStringLiteral("verify-email"), QStringLiteral("EMAIL [--data DIR]"),
                      QStringLiteral("mark an account's e-mail address verified"), runVerifyEmail};
}

}  // namespace cloud
