/*
 * Builds the material list's printable contents from the application state and the working
 * manifest, and lays them out one page at a time into a form model. The header's `load` calls
 * FillListHeader and then FillListRows to fill `header` and `rows`. After that, pageCount and
 * fillModel only read those two members, so a page can be filled any number of times without
 * reloading.
 */
#include "attachments/MaterialList.h"

#include "attachments/Manifest.h"
#include "attachments/XmlTree.h"
#include "core/LeadingNumber.h"
#include "core/Prompter.h"
#include "forms/FormModel.h"
#include "shell/AppState.h"
#include "shell/PathUtilities.h"

namespace attachments {

MaterialList::MaterialList(AppState& state, core::Prompter& prompter, Manifest& manifest)
    : m_state(state), m_prompter(prompter), m_manifest(manifest)
{
}

void MaterialList::FillListHeader()
{
    header[0] = m_state.AnnexProject;
    header[1] = m_state.AnnexApplicant;
    header[2] = QStringLiteral("探矿权") + m_state.AnnexKindWord + QStringLiteral("申请");
    header[3] = m_state.AnnexDate;
}

void MaterialList::FillListRows()
{
    // Cleared first so that a second load renumbers from 1 instead of appending after the old
    // rows.
    rows.clear();
    const QString working = m_manifest.workingPath();
    // A missing working manifest is created first. If it still cannot be loaded, the user is told
    // and `rows` stays empty.
    if (!FileExists(working))
        m_manifest.EnsureManifest();
    XmlDocument doc;
    if (!LoadManifest(doc, working)) {
        m_prompter.message(QStringLiteral("XML文件不存在-") + working, QStringLiteral("提示"), core::MsgIcon::Exclamation);
        return;
    }
    for (XmlNode* m : MaterialsOf(doc)) {
        // A material whose dzjs text does not start with a number above 0 adds no rows, even if
        // its entries link files.
        if (core::leadingNumber(ChildText(*m, QStringLiteral("dzjs"))) <= 0)
            continue;
        // Numbers come from rows.size() + 1, so they run on across materials: two materials with 2
        // and 3 linked entries give rows 1 to 5.
        for (XmlNode* e : EntriesOf(*m))
            if (!ChildText(*e, QStringLiteral("fileUrl")).isEmpty())
                rows.append({QString::number(rows.size() + 1), ChildText(*e, QStringLiteral("fileTitle"))});
    }
}

int MaterialList::pageCount() const
{
    // This is ceiling division with a floor of one page: 0 rows gives 1 page, 28 gives 1 and 29
    // gives 2.
    return qMax<int>(1, int((rows.size() + RowsPerPage - 1) / RowsPerPage));
}

void MaterialList::fillModel(FormModel& model, int page) const
{
    for (int i = 0; i < 4; ++i)
        model.setText(QStringLiteral("T1LAB"), i, header[i]);
    for (int j = 0; j < RowsPerPage; ++j) {
        const int at = page * RowsPerPage + j;
        // Slots past the last row are set to empty text, so a reused model keeps no rows from an
        // earlier page.
        const bool filled = at >= 0 && at < rows.size();
        model.setText(QStringLiteral("XHLab"), j, filled ? rows[at].number : QString());
        model.setText(QStringLiteral("FJLab"), j, filled ? rows[at].title : QString());
    }
    const int pages = pageCount();
    // A single page shows no page number. Page index 1 of 3 shows "第2页/共3页".
    model.setText(QStringLiteral("PageLab"), 0,
                  pages > 1 ? QStringLiteral("第%1页/共%2页").arg(page + 1).arg(pages) : QString());
}

}  // namespace attachments
