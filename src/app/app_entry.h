#pragma once

#include <QCoro/QCoroTask>

namespace app {

class ZentavoDeskBootstrap;

// The application's entry, each step awaited before the next: checks that the screen library
// runs, sets up the backend clients, makes and loads the notifications store and its service,
// sets up desktop notifications ("Zentavo Desk"), runs the notifications start-up step and
// makes the bootstrap view (the caller places it in the window). A failing step ends the entry
// with its error before any view is made.
QCoro::Task<ZentavoDeskBootstrap *> appMain();

}  // namespace app
