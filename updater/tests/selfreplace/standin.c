/* Stands in for a running updater under Wine: writes its Windows process id
   to the file named by its argument, then waits until it is ended. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    char partial[MAX_PATH + 8];
    snprintf(partial, sizeof partial, "%s.part", argv[1]);
    FILE *file = fopen(partial, "w");
    if (!file)
        return 1;
    fprintf(file, "%lu", (unsigned long)GetCurrentProcessId());
    fclose(file);
    /* Renamed once complete, so that a reader never sees half a number. */
    MoveFileA(partial, argv[1]);
    Sleep(INFINITE);
    return 0;
}
