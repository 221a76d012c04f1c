#pragma once
// The block counts on a form's first page, in the boxes its rules name (basic, quarter and small
// blocks, FormRules::blockCountBoxes).
#include "forms/FormRules.h"
#include "shell/AppState.h"

#include <optional>

class FormModel;

// Counts write the three numbers in plain decimal; no counts (the grid failed its check, or the area
// lies beyond the calculation's limits) empty the boxes, so that the counts of an earlier area are
// never saved beside a new one.
void WriteBlockCountBoxes(FormModel& model, const FormRules& rules, const std::optional<BlockCounts>& counts);
