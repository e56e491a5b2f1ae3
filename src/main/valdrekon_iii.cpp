/*
 * Runs the program as RevisionId::Earlier and exits with its result.
 */
#include "app/application.h"

int main(int argc, char** argv) { return app::runProgram(core::RevisionId::Earlier, argc, argv); }
