/*
 * Creates a form window for a kind: looks up the design and rules in the catalog, builds the
 * window with that kind's services, attaches the coordinate page, then places it in the area and
 * shows it.
 */
#include "forms/views/FormWindowFactory.h"

#include "forms/FormCatalog.h"
#include "forms/views/CoordinatePage.h"
#include "forms/views/FormWindow.h"

#include <QMdiSubWindow>

FormWindowFactory::FormWindowFactory(AppState& state, core::Prompter& prompter,
                                     std::function<FormServices(int kind)> services)
    : m_state(state), m_prompter(prompter), m_services(std::move(services))
{
}

ApplicationForm* FormWindowFactory::create(int kind, QMdiArea* area)
{
    const FormDesign* design = FormDesignOfKind(kind);
    const FormRules* rules = FormRulesOfKind(kind);
    if (!design || !rules)
        return nullptr;
    // Without a services function the form gets default, empty hooks.
    FormServices services = m_services ? m_services(kind) : FormServices{};
    auto* w = new FormWindow(*design, *rules, m_state, m_prompter, std::move(services));
    // The coordinate page pieces are attached before the window is placed in the area and shown.
    AttachCoordinatePage(*w, m_state, m_prompter);
    QMdiSubWindow* sub = w->attach(area);
    sub->show();
    return w;
}
