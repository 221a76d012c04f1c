#pragma once
// The design tables of the change, extension and retention forms ChangTab (kind 2), ChangTab1
// (kind 3) and ChangTab2 (kind 4): one layout, tools/forms/change_design.txt, generated three times
// by tools/forms/gen_design.py into ChangTabDesign.cpp, ChangTab1Design.cpp and ChangTab2Design.cpp.
#include "forms/FormDesign.h"

const FormDesign& ChangTabDesign();
const FormDesign& ChangTab1Design();
const FormDesign& ChangTab2Design();
