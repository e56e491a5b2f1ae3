/*
 * Runs the program as RevisionId::Current and exits with its result.
 */
#include "app/application.h"

int main(int argc, char** argv) { return app::runProgram(app::RevisionId::Current, argc, argv); }
