#pragma once

// The page a tab shows for a business whose flow this desk does not offer yet: the app bar with
// the title, an info icon, the message ("flowMessage") and, smaller, what was asked for
// ("flowDetails"). The tabs that need it (calendar, clients, settings) lay it out in their own
// page classes through this one builder. Texts are shown as plain text.

class QString;
class QWidget;

namespace platform {

// Lays the page out in `page`, which must not have a layout yet. `messagePixelSize` 0 keeps the
// label's own size.
void layOutFlowNotImplemented(QWidget *page, const QString &title, const QString &message, const QString &details,
                              int messagePixelSize = 0);

}  // namespace platform
