#pragma once
// The design table of the cancellation form DelTab (kind 7), generated into DelTabDesign.cpp by
// tools/forms/gen_design.py from tools/forms/deltab_design.txt.
#include "forms/FormDesign.h"

const FormDesign& DelTabDesign();
