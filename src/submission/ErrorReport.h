#pragma once
// The full check: every fault of the application in one list, one entry "【label】message" CR LF per
// fault, written to the error list file 错误信息.txt in the program folder.
#include <QString>

#include <functional>

struct AppState;
class FormModel;

// The name of the administrative region with a code ("" when there is none): the dictionary lookup.
using RegionNameLookup = std::function<QString(const QString& code)>;

// The error list of the form of one kind, read from `model` as it stands; "" when there is no fault.
QString ListFormErrors(int kind, const FormModel& model, const RegionNameLookup& regionName);

QString ListNewTabErrors(const FormModel& model, const RegionNameLookup& regionName);
QString ListChangTabErrors(const FormModel& model, const RegionNameLookup& regionName);
QString ListChangTab1Errors(const FormModel& model, const RegionNameLookup& regionName);
QString ListChangTab2Errors(const FormModel& model, const RegionNameLookup& regionName);
QString ListDrawAreaErrors(const FormModel& model);
QString ListCessTabErrors(const FormModel& model);
QString ListDelTabErrors(const FormModel& model);

// The error list file: program folder/错误信息.txt.
QString ErrorListPath(const AppState& state);

// Runs the list builder of state.CurrentKind (`model` is that form) and, when the list is not empty,
// replaces the error list file with the list and one more CR LF (GBK). Returns the list. When the
// file cannot be written the list is still returned and `fileError` (when given) says why; an
// earlier file is then left as it was.
QString WriteErrorReport(const AppState& state, const FormModel& model, const RegionNameLookup& regionName,
                         QString* fileError = nullptr);

// The same for an explicit kind.
QString WriteErrorReport(const AppState& state, int kind, const FormModel& model, const RegionNameLookup& regionName,
                         QString* fileError = nullptr);

// A region lookup over the in-memory region dictionary (state.RegionCodes): digits only, compared as
// a number. Used when no dictionary connection is at hand.
RegionNameLookup RegionLookupFromCodes(const AppState& state);
