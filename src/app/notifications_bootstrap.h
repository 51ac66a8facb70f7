#pragma once

namespace notifications {
class NotificationsStore;
}

namespace app {

// The notifications start-up step, one per run (the app's services hold it). The desk receives
// no push messages, so both steps only make sure the store is loaded.
class NotificationsBootstrap {
public:
    // Loads the store (which happens once; a second load returns at once).
    void init(notifications::NotificationsStore &store);
    // The refresh step after a return to the foreground: nothing to do on the desk.
    void refresh(notifications::NotificationsStore &store);
};

}  // namespace app
