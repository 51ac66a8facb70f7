#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QTextStream;

namespace cloud {

// One command of the zentavo-cloud program.
struct CliCommand {
    QString name;
    QString usage;    // arguments after the name, e.g. "EMAIL BUSINESS_PATH ROLE"
    QString summary;  // one line for --help
    // Gets the arguments after the command name; returns the exit code.
    std::function<int(const QStringList &args)> run;
};

// The zentavo-cloud command line: "zentavo-cloud COMMAND [ARGS] [--data DIR]".
class CloudCli {
public:
    static const QList<CliCommand> &commands();
    // argv-style arguments (the program name first). Needs a QCoreApplication.
    static int run(const QStringList &arguments);
    static QString helpText();
};

}  // namespace cloud
