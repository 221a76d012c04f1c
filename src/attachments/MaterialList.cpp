#include "attachments/MaterialList.h"

#include "attachments/Manifest.h"
#include "attachments/MaterialListDesign.h"
#include "attachments/XmlTree.h"
#include "core/LeadingNumber.h"
#include "core/Prompter.h"
#include "forms/FormModel.h"
#include "shell/AppState.h"
#include "shell/PathUtilities.h"

namespace attachments {

namespace {

// The page-to-paper scales of the list, put back whatever happens.
class ScaleScope {
public:
    explicit ScaleScope(AppState& state) : m_state(state), m_x(state.PrintScaleX), m_y(state.PrintScaleY)
    {
        m_state.PrintScaleX = 1.2f;
        m_state.PrintScaleY = 1.45f;
    }
    ~ScaleScope()
    {
        m_state.PrintScaleX = m_x;
        m_state.PrintScaleY = m_y;
    }

private:
    AppState& m_state;
    float m_x, m_y;
};

}  // namespace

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
    rows.clear();
    const QString working = m_manifest.workingPath();
    if (!FileExists(working))
        m_manifest.EnsureManifest();
    XmlDocument doc;
    if (!doc.load(working) || doc.root()->name() != QLatin1String("offer")) {
        m_prompter.message(QStringLiteral("XML文件不存在-") + working, QStringLiteral("提示"), core::MsgIcon::Exclamation);
        return;
    }
    for (XmlNode* m : MaterialsOf(doc)) {
        if (core::leadingNumber(ChildText(*m, QStringLiteral("dzjs"))) <= 0)
            continue;
        for (XmlNode* e : EntriesOf(*m))
            if (!ChildText(*e, QStringLiteral("fileUrl")).isEmpty())
                rows.append({QString::number(rows.size() + 1), ChildText(*e, QStringLiteral("fileTitle"))});
    }
}

int MaterialList::pageCount() const
{
    return qMax<int>(1, int((rows.size() + RowsPerPage - 1) / RowsPerPage));
}

void MaterialList::fillModel(FormModel& model, int page) const
{
    for (int i = 0; i < 4; ++i)
        model.setText(QStringLiteral("T1LAB"), i, header[i]);
    for (int j = 0; j < RowsPerPage; ++j) {
        const int at = page * RowsPerPage + j;
        const bool filled = at >= 0 && at < rows.size();
        model.setText(QStringLiteral("XHLab"), j, filled ? rows[at].number : QString());
        model.setText(QStringLiteral("FJLab"), j, filled ? rows[at].title : QString());
    }
}

bool MaterialList::print(MaterialListPrinter& printer)
{
    if (printer.printerCount() == 0) {
        m_prompter.message(QStringLiteral("你的 Windows 系统没有安装打印机，因此无法运行打印操作，请首先安装打印机。"),
                           applicationTitle, core::MsgIcon::None);
        return false;
    }
    printer.setPaper(9, 1);
    if (printer.pageWidthTwips() < 1440.0 / 25.4 * 209 || printer.pageHeightTwips() < 1440.0 / 25.4 * 296) {
        m_prompter.message(QStringLiteral("打印机页面设置不正确(应设置为A4[纵向]大小)..."), QStringLiteral("错误"),
                           core::MsgIcon::Exclamation);
        return false;
    }
    printer.setBusy(true);
    {
        ScaleScope scales(m_state);
        FormModel model(MaterialListDesign());
        for (int page = 0; page < pageCount(); ++page) {
            fillModel(model, page);
            printer.printPage(model);
        }
        printer.endDoc();
    }
    printer.setBusy(false);
    return true;
}

}  // namespace attachments
