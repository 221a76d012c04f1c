/*
 * Sets the language and look of Qt's own widgets: a Chinese default locale and Qt's qtbase
 * translation, then the UI font family and a grey for disabled text across the application
 * palette.
 */
#include "app/ApplicationLook.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QTranslator>

QString uiFontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

QColor disabledTextColor()
{
    return QColor(0x66, 0x66, 0x66);
}

bool InstallQtTranslations(QCoreApplication& app)
{
    // Dates, numbers and sizes that Qt formats itself (the file dialogs' columns) follow the default
    // locale, not the translation.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    // Parented to the application so it lives as long as the app; when loading fails it is deleted
    // here instead, and the caller gets false.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void ApplyApplicationLook()
{
    QFont font = QApplication::font();
    font.setFamilies({uiFontFamily()});
    QApplication::setFont(font);

    QPalette palette = QApplication::palette();
    // Only the Disabled group of these three text roles changes; active and inactive text keep the
    // platform's colours.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledTextColor());
    QApplication::setPalette(palette);
}
