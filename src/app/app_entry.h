#pragma once

namespace app {

class ZentavoDeskBootstrap;

// The application's entry, each step before the next: checks that the screen library runs,
// connects the backend's clients, makes and loads the notifications store and its service, sets
// up desktop notifications ("Zentavo Desk"), runs the notifications start-up step and makes the
// bootstrap view (the caller places it in the window and owns it). A failing step throws its
// error before any view is made.
ZentavoDeskBootstrap *appMain();

}  // namespace app
