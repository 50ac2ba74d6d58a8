// The whole framework layer in one include.
#pragma once

#include "framework/button.h"
#include "framework/controlmessages.h"
#include "framework/dataexchange.h"
#include "framework/dc.h"
#include "framework/dialog.h"
#include "framework/gdiobjects.h"
#include "framework/tooltipctrl.h"
#include "framework/winapp.h"
#include "framework/wnd.h"
