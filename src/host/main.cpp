/*
 * Hands the command line to runHost and returns its exit code.
 */
#include "host/host_app.h"

int main(int argc, char **argv) { return host::runHost(argc, argv); }
