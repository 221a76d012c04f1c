#pragma once
// The design table of the geological-survey form DrawArea (kind 5), generated into DrawAreaDesign.cpp by
// tools/forms/gen_design.py from tools/forms/drawarea_design.txt.
#include "forms/FormDesign.h"

const FormDesign& DrawAreaDesign();
