/*
 * Passes the command line to RunProgram, whose result is the exit status.
 */
#include "Korimo.h"

int main(int argc, char** argv) {
    return korimo::RunProgram(argc, argv);
}
