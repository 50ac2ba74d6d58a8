/*
 * Hands the command line to runUpdater, whose result becomes the exit code.
 */
#include "startup.h"

int main(int argc, char *argv[])
{
    return runUpdater(argc, argv);
}
