#pragma once
// Any application form of the catalog (its real design table and rules) with its controller, a
// scripted prompter, recording service hooks and a small dictionary.
#include "FormFixture.h"
#include "forms/FormCatalog.h"

struct KindFixture {
    AppState state;
    testing::ScriptedPrompter prompter;
    Recorder rec;
    FormModel model;
    FormController ctl;

    // `adjust` changes the recording hooks before the controller gets them.
    explicit KindFixture(int kind, const std::function<void(FormServices&)>& adjust = {})
        : model(*FormDesignOfKind(kind)), ctl(model, state, prompter, adjusted(rec.services(state), adjust),
                                              *FormRulesOfKind(kind))
    {
        // Two entries in every general code list a form fills.
        for (qint16 category : {1, 2, 3, 6, 9, 12, 13, 16, 18})
            for (qint32 code : {1, 2})
                state.GeneralCodes.append({category, code, QStringLiteral("类%1项%2").arg(category).arg(code)});
        state.MineralClasses = {{1, QStringLiteral("能源矿产")}, {2, QStringLiteral("金属矿产")}};
        state.MineralCodes = {{1, 101, QStringLiteral("煤")}, {2, 201, QStringLiteral("铁")}, {2, 203, QStringLiteral("硫铁矿")}};
    }
    static FormServices adjusted(FormServices s, const std::function<void(FormServices&)>& adjust)
    {
        if (adjust)
            adjust(s);
        return s;
    }
    int kind() const { return model.design().kind; }
    int slot(const char* array, int index = -1) const { return model.slot(QString::fromUtf8(array), index); }
    QString text(const char* array, int index = -1) const { return model.text(slot(array, index)); }
    void type(const char* array, int index, const QString& t) { model.setText(slot(array, index), t); }
    bool changed() const { return state.DocChanged[kind()]; }
};
