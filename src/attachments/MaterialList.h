#pragma once
// The printable material list (Fj_List) without its window: the header (project, applicant, kind,
// date) and one numbered row per linked document of the working manifest, 28 rows to a page.
#include <QString>
#include <QVector>

struct AppState;
class FormModel;
namespace core {
class Prompter;
}

namespace attachments {

class Manifest;

struct MaterialListRow {
    QString number;
    QString title;
};

class MaterialList {
public:
    static constexpr int RowsPerPage = 28;

    MaterialList(AppState& state, core::Prompter& prompter, Manifest& manifest);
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
    // The page model: the header, the rows of page `page` (0-based) in XHLab/FJLab 0..27 and, when
    // the list has several pages, "第n页/共m页" in PageLab.
    void fillModel(FormModel& model, int page) const;

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    Manifest& m_manifest;
};

}  // namespace attachments
