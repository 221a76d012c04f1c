#pragma once
// The rules of the change, extension and retention forms ChangTab (kind 2), ChangTab1 (kind 3) and
// ChangTab2 (kind 4).
#include "forms/FormRules.h"

const FormRules& ChangTabRules();
const FormRules& ChangTab1Rules();
const FormRules& ChangTab2Rules();
