#pragma once
// The design table of the new-grant form NewTab (kind 1), generated into NewTabDesign.cpp by
// tools/forms/gen_design.py from tools/forms/newtab_design.txt.
#include "forms/FormDesign.h"

const FormDesign& NewTabDesign();
