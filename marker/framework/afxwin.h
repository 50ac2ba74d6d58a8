// The whole framework layer in one include.
#pragma once

#include "framework/dc.h"
#include "framework/dialog.h"
#include "framework/gdiobjects.h"
#include "framework/winapp.h"
#include "framework/wnd.h"
