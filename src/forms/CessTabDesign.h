#pragma once
// The design table of the transfer form CessTab (kind 6), generated into CessTabDesign.cpp by
// tools/forms/gen_design.py from tools/forms/cesstab_design.txt.
#include "forms/FormDesign.h"

const FormDesign& CessTabDesign();
