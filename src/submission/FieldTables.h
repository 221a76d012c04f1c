#pragma once
// The exchange field tables: per application kind, the exchange XML element name and the field label
// (the tooltip of the form control) of every field that travels in the exchange file. Filled once at
// start-up, read by the XML writer and the loaders. Every lookup takes the first matching row.
#include "shell/AppState.h"

#include <QString>

// Fills the tables of kinds 1, 2, 5, 6 and 7 and gives kinds 3 and 4 the rows of kind 2; the rows
// after the last filled row of a kind stay empty.
void InitFieldTables(AppState& state);

// The element of the first row (0..100) of the table of state.CurrentKind whose label equals `label`
// exactly; "" when no row matches or CurrentKind is not 1..7.
QString LabelToFieldCode(const AppState& state, const QString& label);

// The label of the first row of the table of state.CurrentKind whose element equals `element`
// exactly; "" when no row matches or CurrentKind is not 1..7.
QString FieldCodeToLabel(const AppState& state, const QString& element);

// The same lookups for an explicit kind (callers that work for a kind other than the current one).
QString LabelToFieldCode(const AppState& state, int kind, const QString& label);
QString FieldCodeToLabel(const AppState& state, int kind, const QString& element);
