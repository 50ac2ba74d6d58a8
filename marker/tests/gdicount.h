// The number of GDI objects this process holds, measured the way Wine
// allows: GetGuiResources always answers 0 there, but a process's object
// table has a fixed size, so the number of regions that can still be
// created (then deleted again) tells how many entries are in use.
#pragma once

// Objects that can still be created before creation fails.
int GdiObjectHeadroom();
