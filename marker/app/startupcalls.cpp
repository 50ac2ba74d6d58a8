/*
 * Hands out one shared, constant table of the real platform calls.
 */
#include "app/startupcalls.h"

const StartupCalls& SystemStartupCalls()
{
    // The two monitor calls keep the defaults set in the struct.
    static const StartupCalls calls{&::GetVersionExA, &::SetWindowsHookExA, &::ExitProcess};
    return calls;
}
