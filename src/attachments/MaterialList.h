#pragma once
// The printable material list (Fj_List) without its window: the header (project, applicant, kind,
// date) and one numbered row per linked document of the working manifest, 28 rows to a page, and the
// print of those pages through the form-page renderer.
#include <QString>
#include <QVector>

struct AppState;
class FormModel;
namespace core {
class Prompter;
}

namespace attachments {

class Manifest;

// What the list's print needs of the printer: the paper, its size, one page drawn by the form-page
// renderer (PrintFormPage of the list page "Pic2" without the area sketch, which ends the page), and
// the end of the document. The printing subsystem implements it.
class MaterialListPrinter {
public:
    virtual ~MaterialListPrinter() = default;
    virtual int printerCount() const = 0;
    // SetPrinterPaper(paper size, orientation): 9 is A4, 1 portrait.
    virtual void setPaper(int paperSize, int orientation) = 0;
    // The printer's page in twips.
    virtual double pageWidthTwips() const = 0;
    virtual double pageHeightTwips() const = 0;
    virtual void printPage(FormModel& model) = 0;
    virtual bool endDoc() = 0;
    virtual void setBusy(bool) {}
};

// Stands in until the form-page renderer prints: it knows whether a printer is installed and takes an
// A4 page, but draws nothing.
class MaterialListPrinterStandIn : public MaterialListPrinter {
public:
    explicit MaterialListPrinterStandIn(const int& printerCount) : m_printerCount(printerCount) {}
    int printerCount() const override { return m_printerCount; }
    void setPaper(int, int) override {}
    double pageWidthTwips() const override { return 11906; }
    double pageHeightTwips() const override { return 16838; }
    void printPage(FormModel&) override {}
    bool endDoc() override { return true; }

private:
    const int& m_printerCount;
};

struct MaterialListRow {
    QString number;
    QString title;
};

class MaterialList {
public:
    static constexpr int RowsPerPage = 28;

    MaterialList(AppState& state, core::Prompter& prompter, Manifest& manifest);
    QString applicationTitle = QStringLiteral("Velmora");

    // T1LAB(0..3): project, applicant, "探矿权" & kind word & "申请", date.
    QString header[4];
    // Every linked document of the materials whose count is above 0, numbered from 1.
    QVector<MaterialListRow> rows;

    // The window's load.
    void load()
    {
        FillListHeader();
        FillListRows();
    }
    void FillListHeader();
    void FillListRows();

    int pageCount() const;
    // The page model: the header and the rows of page `page` (0-based) in XHLab/FJLab 0..27.
    void fillModel(FormModel& model, int page) const;

    // "打 印": every page on A4 portrait with the scales 1.2 and 1.45, which are put back afterwards.
    // False when nothing was printed (no printer, wrong paper).
    bool print(MaterialListPrinter& printer);

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    Manifest& m_manifest;
};

}  // namespace attachments
