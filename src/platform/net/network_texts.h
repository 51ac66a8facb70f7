#pragma once

// What the desk says when the backend is out of reach, in the language it runs in (the app makes
// that language QLocale's default). The technical cause goes to the log, not to the user.

#include <QtCore/QString>

namespace platform {

QString backendUnreachableText();
QString backendNoAnswerText();
// Said once where the user works when the live updates lost the backend.
QString liveUpdatesLostText();

}  // namespace platform
