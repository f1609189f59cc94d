/*
 * Picks the interface language from the system's preference list and installs the program's
 * translation with Qt's own beside it. The first language with a loadable file wins; English or
 * "C" reached earlier ends the search with nothing installed. The application object must exist
 * first, since it gives the folder and owns the translators.
 */
#include "core/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString Translations::folder()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../share/veltrix/translations"));
}

namespace {
QString g_loaded;
}

QString Translations::loadedLanguage()
{
    return g_loaded;
}

QString Translations::install()
{
    const QString ours = folder();
    const QString qts = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (QString language : QLocale::system().uiLanguages()) {
        // The system writes "fr-CA", while the file names are built with "fr_CA".
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (language == QLatin1String("C") || language.startsWith(QLatin1String("en")))
            return QString();
        // load() falls back from "fr_CA" to "fr" by itself.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QStringLiteral("veltrix_") + language, ours)) {
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        auto* qtTranslator = new QTranslator(QCoreApplication::instance());
        // Qt's file is optional: without it the program's own translation stays installed.
        if (qtTranslator->load(QStringLiteral("qtbase_") + language, qts))
            QCoreApplication::installTranslator(qtTranslator);
        else
            delete qtTranslator;
        // Taken from the loaded file, so it can differ from the language asked for after a
        // fallback.
        g_loaded = translator->language();
        return g_loaded;
    }
    return QString();
}
