#pragma once
// The material list window (Fj_List): the list page drawn from its design and the list's texts, with
// "打 印" and "退 出". A list of more than 28 documents has further pages, shown one at a time.
#include <QDialog>

namespace attachments {

class MaterialList;
class MaterialListPrinter;

class FjList : public QDialog {
    Q_OBJECT
public:
    FjList(MaterialList& list, MaterialListPrinter* printer, QWidget* parent = nullptr);

    int page() const { return m_page; }
    void showPage(int page);

private:
    MaterialList& m_list;
    MaterialListPrinter* m_printer;
    QWidget* m_sheet = nullptr;
    int m_page = 0;
};

}  // namespace attachments
