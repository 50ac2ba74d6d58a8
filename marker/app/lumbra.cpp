// The one application object of lumbra.exe.
#include "app/markerapp.h"

MarkerApp theApp;
