#pragma once
// Control arrays of a form model by name. The forms spell a few array names with different case
// ("Kn1Com"/"Kn1COM", "Kn3TxT"/"KN3TxT"); an exact match wins, otherwise the case is ignored.
#include <QString>
#include <QVector>

class FormModel;

// Slots of the array's elements in index order; empty when the form has no such array.
QVector<int> ArraySlots(const FormModel& model, const QString& array);
// The slot of one element, or -1.
int ArraySlot(const FormModel& model, const QString& array, int index);
// The text of one element; "" when the form has no such control.
QString ArrayText(const FormModel& model, const QString& array, int index);
