#include "platform/ui/change_notifier.h"

// ChangeNotifier is header-only; this file lets moc see it as part of the logic library.
