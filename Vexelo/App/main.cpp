/*
 * Hands the command line to runVexelo and returns its result as the exit code.
 */
#include "Vexelo/App/Program/KelvarProgram.h"

int main(int argc, char** argv) {
    return vexelo::runVexelo(argc, argv);
}
