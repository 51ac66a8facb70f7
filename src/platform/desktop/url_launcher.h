#pragma once

#include <QtCore/QUrl>

#include <memory>

namespace platform {

// Opens web addresses in the user's browser, and prepared e-mails in the user's mail program.
// Only http and https addresses with a host, and "mailto:" addresses naming exactly one
// recipient with nothing but a "subject" and a "body", are opened: anything else (a file, a
// script, another program's scheme, a mail with further recipients or headers) is refused,
// since the addresses come from documents and settings that other people write.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    static bool isLaunchable(const QUrl &url);
    // True when the address was handed to the browser or the mail program.
    bool launch(const QUrl &url);

    // One per process: the user's one browser (tests set their own).
    static UrlLauncher &instance();
    static void setInstance(std::unique_ptr<UrlLauncher> launcher);

protected:
    // Opens an address that passed the check.
    virtual bool open(const QUrl &url);
};

}  // namespace platform
